#pragma once
// Hand-written scanners for the definition language and property values.
//
// Positions are indices into a byte string and ranges are [start, end). Every scanner stops
// at end or at the string's terminator, whichever comes first, so end may lie past the
// terminator. Whitespace is what the C library's isspace says. Malformed input raises
// recoverable errors (the definition reader's frames add file, line and group); misuse by
// engine code (null text, an inverted range) is fatal. Nothing here allocates except
// copyRange, whose result the caller owns, and normalizeName, which may enlarge ScratchText.
#include <cctype>
#include <cstddef>
#include <cstdint>

namespace qm {

// What findAnyOf reports when nothing was found.
constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);

inline bool isWhitespace(char c) {
    // What isspace answers in the C locale (the engine never changes the locale), without
    // the call: space, tab, line feed, vertical tab, form feed and carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Skips whitespace from position and copies the next word into output (at most
// capacity - 1 characters, then terminated; capacity must be at least 2). Sets *wordEnd
// just past the copied characters, so a word cut by the capacity continues as a new word
// from there. False when the range or the string ends before any word.
bool nextWord(const char* text, std::size_t position, std::size_t end, char* output,
              std::size_t capacity, std::size_t* wordEnd);

// Which of characters comes first in [start, end) and where (*position); -1 and kNoPosition
// when none does.
int findAnyOf(const char* text, std::size_t start, std::size_t end, const char* characters,
              std::size_t* position);

// The position of the closing character that matches the opening one at open, counting
// nested pairs; kNoPosition when the range ends first.
std::size_t scanClosing(const char* text, std::size_t open, std::size_t end, char closing);
// The same, but a range that ends first is a recoverable error.
std::size_t findClosing(const char* text, std::size_t open, std::size_t end, char closing);
// The same for a parenthesis; the character at open must be '('.
std::size_t findClosingParenthesis(const char* text, std::size_t open, std::size_t end);

// A new tracked string of the characters [start, end), ending early at a terminator.
// start >= end is fatal, so empty names must not be copied.
char* copyRange(const char* text, size_t start, size_t end);

// text without outer whitespace, the last run of whitespace between two words made one
// blank (earlier runs stay as they are), written into ScratchText and returned there.
// Recoverable error when nothing remains. text may itself be ScratchText's contents.
const char* normalizeName(const char* text);

// The first character in [at, end) that is not whitespace, or end.
const char* skipWhitespace(const char* at, const char* end);
bool onlyWhitespace(const char* at, const char* end);

// A decimal integer in [begin, end) without any report: leading whitespace and a sign
// allowed, at least one digit, only whitespace afterwards, within 32 bits. Definitions and
// the references scripts hand over as decimal text both read integers this way.
bool convertInteger(const char* begin, const char* end, int32_t& value);
// The same over a whole zero-terminated text.
bool textToInteger(const char* text, int32_t& value);

} // namespace qm
