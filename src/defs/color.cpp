/*
 * Reads a color by trying the named table first and then the tuple forms, checking every
 * component's range before building the result. It formats a set color back into the shortest
 * tuple form. readColor feeds a property's value into the same reader.
 */
#include "defs/color.h"

#include <cstdio>
#include <cstring>

#include "core/error.h"
#include "core/name_table.h"
#include "defs/property_path.h"
#include "defs/scan_format.h"
#include "defs/value_messages.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "47A2E186948CDFA";

constexpr NamedValue<Color> kNamedColors[] = {
    {"BLACK", {true, 0, 0, 0, 255}},  {"WHITE", {true, 255, 255, 255, 255}},
    {"RED", {true, 255, 0, 0, 255}},  {"GREEN", {true, 0, 255, 0, 255}},
    {"BLUE", {true, 0, 0, 255, 255}},
};

} // namespace

void interpretColor(const char* text, Color& dest, bool allowAlpha) {
    if (dest.present) warnOverwrite();
    if (const Color* named = findNamed(kNamedColors, text)) {
        dest = *named;
        return;
    }
    // Alpha starts at 255, so a three-component tuple gives an opaque color.
    int32_t components[4] = {0, 0, 0, 255};
    // The three-component form is tried quietly first. If it fails without alpha allowed, the
    // strict three-component scan reports its own error. With alpha allowed, the four-component
    // scan is the one that reports. "(10,20,30,40)" with allowAlpha fills alpha with 40.
    if (!tryScanFormat(text, "(i,i,i)", &components[0], &components[1], &components[2])) {
        if (!allowAlpha)
            scanFormat(text, "(i,i,i)", &components[0], &components[1], &components[2]);
        scanFormat(text, "(i,i,i,i)", &components[0], &components[1], &components[2],
                   &components[3]);
    }
    for (int32_t component : components) {
        if (component < 0 || component > 255)
            RAISE(ERROR_RECOVERABLE, "%d outside allowed color value range [0,255]", component);
    }
    dest = Color{true, static_cast<uint8_t>(components[0]), static_cast<uint8_t>(components[1]),
                 static_cast<uint8_t>(components[2]), static_cast<uint8_t>(components[3])};
}

void readColor(PropertyPath& path, uint32_t depth, Color& dest, bool allowAlpha) {
    interpretColor(propertyValue(path, depth), dest, allowAlpha);
}

std::string colorText(const Color& color) {
    char text[32];
    if (color.a == 255) {
        std::snprintf(text, sizeof text, "(%d,%d,%d)", color.r, color.g, color.b);
    } else {
        std::snprintf(text, sizeof text, "(%d,%d,%d,%d)", color.r, color.g, color.b, color.a);
    }
    return text;
}

} // namespace qm
