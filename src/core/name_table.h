#pragma once
// Name tables: the fixed words a text format knows, each with what it stands for.
//
// Every keyword list of the engine (colour names, directions, type keywords, units, key
// names of input files, ...) is a constant array: of NamedValue where each word stands for
// a value, or of plain names where a word's position is its value. They are searched by the
// look-ups below and by nothing else. Words compare whole and with their length, so a word
// that only begins with a name, or carries an embedded terminator, names nothing.
#include <cstddef>
#include <span>
#include <string_view>

namespace qm {

template <class Value> struct NamedValue {
    const char* name;
    Value value;
};

// The value of the first entry named word, or null.
template <class Value, std::size_t N>
const Value* findNamed(const NamedValue<Value> (&table)[N], std::string_view word) {
    for (const NamedValue<Value>& entry : table)
        if (word == entry.name) return &entry.value;
    return nullptr;
}

// The name of the first entry with that value, or null.
template <class Value, std::size_t N>
const char* nameOfValue(const NamedValue<Value> (&table)[N], const Value& value) {
    for (const NamedValue<Value>& entry : table)
        if (entry.value == value) return entry.name;
    return nullptr;
}

// The position of word among names, or -1.
inline int wordIndex(std::string_view word, std::span<const char* const> names) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (word == names[i]) return static_cast<int>(i);
    return -1;
}

} // namespace qm
