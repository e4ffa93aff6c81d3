#pragma once
// Walking the whitespace-separated words of a value in place, without copying or cutting
// them, for the interpreters whose syntax is a sequence of words.
#include <cstddef>
#include <string_view>

#include "core/scan.h"

namespace qm {

struct Word {
    const char* begin = nullptr;
    const char* end = nullptr;

    std::size_t length() const { return static_cast<std::size_t>(end - begin); }
    std::string_view view() const { return {begin, length()}; }
    // Exact comparison with a name.
    bool is(const char* name) const { return view() == name; }
};

// The next word from *at up to end (or the terminator); *at moves past it. False when only
// whitespace remains.
inline bool nextWordIn(const char*& at, const char* end, Word& word) {
    while (at < end && *at && isWhitespace(*at))
        ++at;
    if (at >= end || !*at) return false;
    word.begin = at;
    while (at < end && *at && !isWhitespace(*at))
        ++at;
    word.end = at;
    return true;
}

} // namespace qm
