#pragma once
// The format interpreter: reads a text against a small format such as "(i,i)" or
// "((s,s),(s,s))" and stores the fields into destinations in order.
//
// Format characters: "i" and "l" a 32-bit integer, "d" a double, "s" a string (the field
// without outer whitespace; a blank field gives null); anything else is a literal. A
// literal is searched from the current position and only whitespace may be skipped to
// reach it. A conversion's field runs up to the first occurrence of the next format
// character, which must be a literal and is consumed with it, or to the end of the text
// when the conversion comes last. Delimiters are found by plain search, so a string field
// cannot contain its own delimiter. After the format only whitespace may remain.
//
// Strings are written into ScratchFormat and stay valid until the next use of the
// interpreter: callers copy what they keep. Any mismatch is the one recoverable error
// "String \"%s\" failed to be interpreted in format \"%s\""; two conversion letters in a
// row, or a destination of the wrong type, are faults of the engine (fatal).
#include <cstddef>
#include <cstdint>

namespace qm {

struct ScanTarget {
    char type;   // 'i', 'd' or 's'
    void* where; // int32_t*, double* or const char**
};

inline ScanTarget scanTarget(int32_t* where) {
    return {'i', where};
}
inline ScanTarget scanTarget(double* where) {
    return {'d', where};
}
inline ScanTarget scanTarget(const char** where) {
    return {'s', where};
}

// False, without a report, when the text does not fit.
bool tryScanFormatTargets(const char* text, const char* format, const ScanTarget* targets,
                          std::size_t count);
// Raises the format error when the text does not fit.
void scanFormatTargets(const char* text, const char* format, const ScanTarget* targets,
                       std::size_t count);

template <class... T> void scanFormat(const char* text, const char* format, T*... out) {
    const ScanTarget targets[] = {scanTarget(out)...};
    scanFormatTargets(text, format, targets, sizeof...(out));
}

template <class... T> bool tryScanFormat(const char* text, const char* format, T*... out) {
    const ScanTarget targets[] = {scanTarget(out)...};
    return tryScanFormatTargets(text, format, targets, sizeof...(out));
}

} // namespace qm
