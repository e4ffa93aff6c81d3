/*
 * Scans byte ranges that are bounded both by an end index and by the string's terminator; every
 * index-based loop here goes through atEnd. nextWord and findAnyOf locate words and delimiters.
 * scanClosing matches brackets by counting depth, and findClosing and findClosingParenthesis add a
 * recoverable and a fatal report on top of it. copyRange and normalizeName produce new strings,
 * and convertInteger parses decimal integers over pointer ranges. Only normalizeName keeps a
 * result between calls: it lives in ScratchText until that buffer's next user.
 */
#include "core/scan.h"

#include <cstring>

#include "core/memory.h"
#include "core/text_buffer.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "7CC27DE996D888E";

bool atEnd(const char* text, std::size_t position, std::size_t end) {
    // The end index is tested first, so text is never read at or past end.
    return position >= end || text[position] == '\0';
}

std::size_t skipWhitespace(const char* text, std::size_t position, std::size_t end) {
    while (!atEnd(text, position, end) && isWhitespace(text[position]))
        ++position;
    return position;
}

// The delimiter's index, or -1; the terminator is never a delimiter.
int delimiterIndex(const char* delimiters, char c) {
    // strchr also finds the terminating null of its string, so without this test '\0' would be
    // reported as a delimiter.
    const char* hit = c == '\0' ? nullptr : std::strchr(delimiters, c);
    // The result is the character's position in delimiters: with "()", '(' gives 0 and ')' gives
    // 1.
    return hit ? static_cast<int>(hit - delimiters) : -1;
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// ---------------------------------------------------------------------------------------
// Words and tokens

bool nextWord(const char* text, std::size_t position, std::size_t end, char* output,
              std::size_t capacity, std::size_t* wordEnd) {
    // With room for the terminator only, a caller looping on *wordEnd would never advance.
    if (capacity < 2) FATAL_BARE();
    position = skipWhitespace(text, position, end);
    std::size_t copied = 0;
    // copied + 1 < capacity keeps one byte for the terminator. With capacity 4 and "hello", "hel"
    // is copied and position stops on the second 'l'.
    while (copied + 1 < capacity && !atEnd(text, position, end) && !isWhitespace(text[position]))
        output[copied++] = text[position++];
    output[copied] = '\0';
    if (wordEnd) *wordEnd = position;
    // On false, output still holds the empty string.
    return copied > 0;
}

int findAnyOf(const char* text, std::size_t start, std::size_t end, const char* characters,
              std::size_t* position) {
    for (std::size_t at = start; !atEnd(text, at, end); ++at) {
        // The first matching position in the text wins, and the returned index is that character's
        // place in characters.
        int which = delimiterIndex(characters, text[at]);
        if (which >= 0) {
            if (position) *position = at;
            return which;
        }
    }
    if (position) *position = kNoPosition;
    return -1;
}

// ---------------------------------------------------------------------------------------
// Brackets

std::size_t scanClosing(const char* text, std::size_t open, std::size_t end, char closing) {
    // The opening character is whatever stands at open; scanClosing does not check it.
    char opening = text[open];
    std::size_t depth = 1;
    // The closing character is tested first so that a pair of equal characters (quotes)
    // closes at its next occurrence instead of nesting.
    for (std::size_t at = open + 1; !atEnd(text, at, end); ++at) {
        if (text[at] == closing) {
            // For "(a(b)c)" from 0: depth rises to 2 at index 2, drops to 1 at 4, and reaches 0 at
            // 6, which is returned.
            if (--depth == 0) return at;
        } else if (text[at] == opening) {
            ++depth;
        }
    }
    return kNoPosition;
}

std::size_t findClosing(const char* text, std::size_t open, std::size_t end, char closing) {
    std::size_t at = scanClosing(text, open, end, closing);
    if (at != kNoPosition) return at;
    // Both characters go into the message, for example "()" for parentheses.
    const char pair[3] = {text[open], closing, '\0'};
    RAISE(ERROR_RECOVERABLE, "Range made of characters \"%s\" unterminated", pair);
    // This is reached only when the raised error returns to the caller.
    return kNoPosition;
}

std::size_t findClosingParenthesis(const char* text, std::size_t open, std::size_t end) {
    if (text[open] != '(') FATAL("Initial index did not have opening parenthesis");
    return findClosing(text, open, end, ')');
}

// ---------------------------------------------------------------------------------------
// Editing and copying

char* copyRange(const char* text, size_t start, size_t end) {
    if (!text) FATAL_BARE();
    if (start >= end) FATAL("Invalid range");
    // strnlen stops at a terminator inside the range, so the copy can be shorter than end - start:
    // "ab" with the range [0, 10) gives "ab".
    std::size_t length = strnlen(text + start, end - start);
    char* copy = static_cast<char*>(TRACKED_ALLOC(length + 1));
    std::memcpy(copy, text + start, length);
    copy[length] = '\0';
    return copy;
}

// ---------------------------------------------------------------------------------------
// Names

const char* normalizeName(const char* text) {
    std::size_t length = std::strlen(text);
    TextBuffer& out = scratchText();
    // When text is ScratchText's own contents its length already fits, so the replacement that
    // would discard it never happens.
    if (length + 1 > out.capacity) ensureScratchText(length + 1);
    std::size_t first = skipWhitespace(text, 0, length);
    std::size_t last = length;
    while (last > first && isWhitespace(text[last - 1]))
        --last;
    // An empty or all-whitespace text leaves the empty string in ScratchText after the error.
    if (first == last) {
        RAISE(ERROR_RECOVERABLE, "%s %s %s", "Missing token", "for", "tileset name");
        out.data[0] = '\0';
        return out.data;
    }
    // The output never runs ahead of the input, so copying forward with memmove also works
    // when text is ScratchText's own contents.
    std::size_t wordStart = last;
    while (wordStart > first && !isWhitespace(text[wordStart - 1]))
        --wordStart;
    std::size_t written = 0;
    // For "  big   red  tree  ": first=2, last=17, wordStart=13, runStart=11. The code copies "big
    // red" (9 bytes), adds a blank, then appends "tree", giving "big   red tree".
    if (wordStart > first) {
        std::size_t runStart = wordStart;
        // This always stops before first, because text[first] is not whitespace.
        while (isWhitespace(text[runStart - 1]))
            --runStart;
        written = runStart - first;
        std::memmove(out.data, text + first, written);
        out.data[written++] = ' ';
    }
    std::memmove(out.data + written, text + wordStart, last - wordStart);
    out.data[written + last - wordStart] = '\0';
    return out.data;
}

const char* skipWhitespace(const char* at, const char* end) {
    while (at < end && isWhitespace(*at))
        ++at;
    return at;
}

bool onlyWhitespace(const char* at, const char* end) {
    return skipWhitespace(at, end) == end;
}

bool convertInteger(const char* begin, const char* end, int32_t& value) {
    const char* at = skipWhitespace(begin, end);
    bool negative = false;
    // Only one sign is taken, and it must be followed directly by a digit, so "- 5" and "+-5"
    // fail.
    if (at < end && (*at == '+' || *at == '-')) negative = *at++ == '-';
    if (at == end || !isAsciiDigit(*at)) return false;
    // Digits beyond the 32-bit range keep being consumed, as the C conversion does, but the
    // magnitude stops growing once it is out of range.
    int64_t magnitude = 0;
    bool outOfRange = false;
    for (; at < end && isAsciiDigit(*at); ++at) {
        magnitude = magnitude * 10 + (*at - '0');
        // The cap keeps the int64 from overflowing. 2^31 itself passes the test so that
        // "-2147483648" is accepted, while "2147483648" fails below as greater than INT32_MAX.
        if (magnitude > int64_t{1} << 31) {
            outOfRange = true;
            magnitude = int64_t{1} << 31;
        }
    }
    int64_t result = negative ? -magnitude : magnitude;
    if (outOfRange || result < INT32_MIN || result > INT32_MAX) return false;
    // Trailing text such as "12x" fails. On every false return value is left untouched.
    if (!onlyWhitespace(at, end)) return false;
    value = static_cast<int32_t>(result);
    return true;
}

bool textToInteger(const char* text, int32_t& value) {
    return convertInteger(text, text + std::strlen(text), value);
}

} // namespace qm
