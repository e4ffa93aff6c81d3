/*
 * Converts property text into integers, doubles, booleans, pairs, dimensions and rectangles. Each
 * interpreter warns first when its destination already holds a value, and raises a recoverable
 * error when the text does not fit. The composite forms are matched by scanFormat, which raises on
 * a mismatch, into a local value that reaches the destination only after every part has converted,
 * so a failed line leaves the destination as it was. The read functions feed the same interpreters
 * with the value taken from a property path.
 */
#include "defs/scalars.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/error.h"
#include "core/scan.h"
#include "defs/property_path.h"
#include "defs/scan_format.h"
#include "defs/value_messages.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "29D13E02ECB3F7E";

// One rectangle component of the string form.
void rectangleComponent(const char* text, const char* component, int32_t& dest, bool allowOmissions,
                        bool allowInfinity) {
    // A null component is a blank field, which the string scan yields in place of a string.
    if (!component) {
        if (!allowOmissions)
            RAISE(ERROR_RECOVERABLE,
                  "Rectangle description \"%s\"has omissions in unallowed context", text);
        return;
    }
    // The infinity spellings are matched exactly before the text goes to the integer conversion.
    if (allowInfinity) {
        if (std::strcmp(component, "INF") == 0 || std::strcmp(component, "+INF") == 0) {
            dest = kRectanglePlusInfinity;
            return;
        }
        if (std::strcmp(component, "-INF") == 0) {
            dest = kRectangleMinusInfinity;
            return;
        }
    }
    // rect starts unset, so this call never warns; interpretRectangle gives the overwrite warning
    // for the whole rectangle once.
    interpretInteger(component, dest);
}

} // namespace

bool convertDouble(const char* begin, const char* end, double& value) {
    // The C conversion needs a terminated copy of the field.
    std::string field(begin, end);
    errno = 0;
    char* stop = nullptr;
    double result = std::strtod(field.c_str(), &stop);
    // No characters consumed, or a range error, rejects the field: for example, 1e999 sets ERANGE
    // and returns false.
    if (stop == field.c_str() || errno == ERANGE) return false;
    // Trailing whitespace is accepted and anything else is not: 2.5 followed by spaces converts,
    // while 2.5x fails.
    if (!onlyWhitespace(stop, field.c_str() + field.size())) return false;
    value = result;
    return true;
}

void interpretInteger(const char* text, int32_t& dest) {
    // The warning comes before the conversion, so text that then fails to convert still warns
    // about a set destination.
    if (dest != kUnsetInteger) warnOverwrite();
    if (!textToInteger(text, dest))
        RAISE(ERROR_RECOVERABLE, "Failed to interpret %s as an integer", text);
}

void interpretDouble(const char* text, double& dest) {
    if (!doubleIsUnset(dest)) warnOverwrite();
    if (!convertDouble(text, text + std::strlen(text), dest))
        RAISE(ERROR_RECOVERABLE, "Failed to interpret %s as a double", text);
}

void interpretBoolean(const char* text, uint8_t& dest) {
    if (dest != kUnsetBoolean) warnOverwrite();
    if (std::strcmp(text, "TRUE") == 0 || std::strcmp(text, "YES") == 0) {
        dest = 1;
    } else if (std::strcmp(text, "FALSE") == 0 || std::strcmp(text, "NO") == 0) {
        dest = 0;
    } else {
        failInterpretAs(text, "true/false");
    }
}

void interpretPair(const char* text, IntPair& dest) {
    if (dest.x != kUnsetInteger || dest.y != kUnsetInteger) warnOverwrite();
    IntPair pair;
    scanFormat(text, "(i,i)", &pair.x, &pair.y);
    dest = pair;
}

void interpretDimensions(const char* text, IntPair& dest) {
    if (dest.x != kUnsetInteger || dest.y != kUnsetInteger) warnOverwrite();
    IntPair size;
    scanFormat(text, "(ixi)", &size.x, &size.y);
    // Checked after the scan: for example, (0x5) scans as 0 and 5 and then raises.
    if (size.x <= 0 || size.y <= 0) RAISE(ERROR_RECOVERABLE, "Non-positive dimensions");
    dest = size;
}

void interpretRectangle(const char* text, IntRect& dest, bool allowOmissions, bool allowInfinity) {
    if (dest.x1 != kUnsetInteger || dest.y1 != kUnsetInteger || dest.x2 != kUnsetInteger ||
        dest.y2 != kUnsetInteger)
        warnOverwrite();
    IntRect rect;
    // With neither switch every component must be an integer, so the integer format performs the
    // whole check.
    if (!allowOmissions && !allowInfinity) {
        scanFormat(text, "((i,i),(i,i))", &rect.x1, &rect.y1, &rect.x2, &rect.y2);
    } else {
        const char* parts[4] = {};
        scanFormat(text, "((s,s),(s,s))", &parts[0], &parts[1], &parts[2], &parts[3]);
        int32_t* components[4] = {&rect.x1, &rect.y1, &rect.x2, &rect.y2};
        for (int i = 0; i < 4; ++i)
            rectangleComponent(text, parts[i], *components[i], allowOmissions, allowInfinity);
    }
    dest = rect;
}

void requireProperRectangle(const IntRect& rect, const char* text) {
    // For example, ((0,0),(0,5)) fails because x1 equals x2.
    if (!(rect.x1 < rect.x2 && rect.y1 < rect.y2))
        RAISE(ERROR_RECOVERABLE, "Invalid rectangle \"%s\"", text);
}

void readInteger(PropertyPath& path, uint32_t depth, int32_t& dest) {
    // The value sits at depth + 1 under the key, and reading it counts as its access.
    interpretInteger(propertyValue(path, depth), dest);
}

void readBoolean(PropertyPath& path, uint32_t depth, uint8_t& dest) {
    interpretBoolean(propertyValue(path, depth), dest);
}

void readPair(PropertyPath& path, uint32_t depth, IntPair& dest) {
    interpretPair(propertyValue(path, depth), dest);
}

void readDimensions(PropertyPath& path, uint32_t depth, IntPair& dest) {
    interpretDimensions(propertyValue(path, depth), dest);
}

void readRectangle(PropertyPath& path, uint32_t depth, IntRect& dest, bool allowOmissions,
                   bool allowInfinity) {
    interpretRectangle(propertyValue(path, depth), dest, allowOmissions, allowInfinity);
}

} // namespace qm
