#pragma once
// Scalar and small composite property values: integers, doubles, booleans, integer pairs,
// dimensions and integer rectangles.
//
// Every destination has a recognisable unset state, and an interpreter checks it before
// filling: a set destination is the warning "Overwriting existing value" (see
// value_messages.h; when a script's setter suppresses the warning the value is replaced).
// Text that does not fit its syntax is a recoverable error with the messages below, so the
// definition reader can attach file, line and group.
//
// Integers are read in base 10 by the rules of the C library's long conversion, but always
// into 32 bits: a value outside the 32-bit range fails on every platform, as it does where
// long has 32 bits. Doubles follow the C library's double conversion (its spellings,
// exponents, infinities), a range error included.
#include <cstdint>
#include <limits>

#include "core/scan.h"

namespace qm {

class PropertyPath;

constexpr int32_t kUnsetInteger = std::numeric_limits<int32_t>::min();
constexpr double kUnsetDouble = std::numeric_limits<double>::infinity();
constexpr uint8_t kUnsetBoolean = 2;
// Rectangle components written INF or +INF, and -INF.
constexpr int32_t kRectanglePlusInfinity = std::numeric_limits<int32_t>::max();
constexpr int32_t kRectangleMinusInfinity = std::numeric_limits<int32_t>::min() + 1;

// Any value beyond the largest finite double counts as unset.
inline bool doubleIsUnset(double value) {
    return value > std::numeric_limits<double>::max();
}

// Conversion of [begin, end) without any report: leading whitespace, then what the C
// double conversion accepts, then only whitespace (integers: convertInteger, core/scan.h).
bool convertDouble(const char* begin, const char* end, double& value);

// "Failed to interpret %s as an integer".
void interpretInteger(const char* text, int32_t& dest);
// "Failed to interpret %s as a double".
void interpretDouble(const char* text, double& dest);
// TRUE or YES give 1, FALSE or NO give 0, exactly; else "Failed to interpret %s as
// true/false".
void interpretBoolean(const char* text, uint8_t& dest);

struct IntPair {
    int32_t x = kUnsetInteger;
    int32_t y = kUnsetInteger;
};

// "(i,i)"; both components must be unset.
void interpretPair(const char* text, IntPair& dest);
// "(ixi)", the x a lower-case literal; both results must be positive, else
// "Non-positive dimensions".
void interpretDimensions(const char* text, IntPair& dest);

// Two corners: (x1, y1) the top-left, (x2, y2) the bottom-right.
struct IntRect {
    int32_t x1 = kUnsetInteger;
    int32_t y1 = kUnsetInteger;
    int32_t x2 = kUnsetInteger;
    int32_t y2 = kUnsetInteger;
};

// "((i,i),(i,i))". With either switch each component is a string instead: with
// allowInfinity, INF and +INF give kRectanglePlusInfinity and -INF kRectangleMinusInfinity;
// a blank component stays unset with allowOmissions, else it is the recoverable error
// "Rectangle description \"%s\"has omissions in unallowed context".
void interpretRectangle(const char* text, IntRect& dest, bool allowOmissions, bool allowInfinity);
// For users that need a proper rectangle: x1 < x2 and y1 < y2, else
// "Invalid rectangle \"%s\"" naming the text the rectangle was read from.
void requireProperRectangle(const IntRect& rect, const char* text);

// The same interpreters fed with the value of the property whose key is at depth.
void readInteger(PropertyPath& path, uint32_t depth, int32_t& dest);
void readBoolean(PropertyPath& path, uint32_t depth, uint8_t& dest);
void readPair(PropertyPath& path, uint32_t depth, IntPair& dest);
void readDimensions(PropertyPath& path, uint32_t depth, IntPair& dest);
void readRectangle(PropertyPath& path, uint32_t depth, IntRect& dest, bool allowOmissions,
                   bool allowInfinity);

} // namespace qm
