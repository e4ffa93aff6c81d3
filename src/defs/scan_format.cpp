#include "defs/scan_format.h"

#include <cstring>

#include "core/error.h"
#include "core/scan.h"
#include "core/text_buffer.h"
#include "defs/scalars.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "273D806A7112023";

bool isConversion(char c) {
    return c == 'i' || c == 'l' || c == 'd' || c == 's';
}

bool allWhitespace(const char* begin, const char* end) {
    for (; begin < end; ++begin) {
        if (!isWhitespace(*begin)) return false;
    }
    return true;
}

// The field without outer whitespace, appended to ScratchFormat; null for a blank field.
// The caller has made room for every string the text can yield.
const char* keepString(const char* begin, const char* end) {
    while (begin < end && isWhitespace(*begin))
        ++begin;
    while (end > begin && isWhitespace(end[-1]))
        --end;
    if (begin == end) return nullptr;
    ScratchBuffers& scratch = scratchBuffers();
    char* at = scratch.format.data + scratch.formatLength;
    std::size_t length = static_cast<std::size_t>(end - begin);
    std::memcpy(at, begin, length);
    at[length] = '\0';
    scratch.formatLength += length + 1;
    return at;
}

bool convertField(char letter, const char* begin, const char* end, const ScanTarget& target) {
    char type = letter == 'l' ? 'i' : letter;
    if (target.type != type) FATAL_BARE();
    switch (type) {
    case 'i':
        return convertInteger(begin, end, *static_cast<int32_t*>(target.where));
    case 'd':
        return convertDouble(begin, end, *static_cast<double*>(target.where));
    default:
        *static_cast<const char**>(target.where) = keepString(begin, end);
        return true;
    }
}

const char* findCharacter(const char* from, const char* end, char c) {
    return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(end - from)));
}

} // namespace

bool tryScanFormatTargets(const char* text, const char* format, const ScanTarget* targets,
                          std::size_t count) {
    std::size_t length = std::strlen(text);
    // Every string is a part of the text plus a terminator, and there are fewer strings
    // than format characters, so this much room never has to grow during the scan (growing
    // would throw the strings already kept away).
    std::size_t room = length + std::strlen(format) + 1;
    ScratchBuffers& scratch = scratchBuffers();
    if (!scratch.format.data || scratch.format.capacity < room) ensureScratchFormat(room);
    scratch.formatLength = 0;

    const char* at = text;
    const char* end = text + length;
    std::size_t next = 0;
    for (const char* f = format; *f;) {
        if (!isConversion(*f)) {
            const char* found = findCharacter(at, end, *f);
            if (!found || !allWhitespace(at, found)) return false;
            at = found + 1;
            ++f;
            continue;
        }
        if (next >= count) FATAL_BARE();
        char delimiter = f[1];
        const char* fieldEnd = end;
        if (delimiter) {
            if (isConversion(delimiter)) FATAL_BARE();
            fieldEnd = findCharacter(at, end, delimiter);
            if (!fieldEnd) return false;
        }
        if (!convertField(*f, at, fieldEnd, targets[next++])) return false;
        at = delimiter ? fieldEnd + 1 : end;
        f += delimiter ? 2 : 1;
    }
    if (next != count) FATAL_BARE();
    return allWhitespace(at, end);
}

void scanFormatTargets(const char* text, const char* format, const ScanTarget* targets,
                       std::size_t count) {
    if (!tryScanFormatTargets(text, format, targets, count))
        RAISE(ERROR_RECOVERABLE, "String \"%s\" failed to be interpreted in format \"%s\"", text,
              format);
}

} // namespace qm
