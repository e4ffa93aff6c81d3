#pragma once
// Colors as definitions and scripts give them.
//
// A color is a name (BLACK, WHITE, RED, GREEN, BLUE) or a tuple "(r,g,b)" with alpha 255,
// or, where the context allows alpha, "(r,g,b,a)". Contexts without alpha (a map's
// background) report the failure of the three-component reading. Each component must lie
// in 0..255. A color whose flag is clear is unset: it counts as absent when drawn and
// reads as nil from scripts.
#include <cstdint>
#include <string>

namespace qm {

class PropertyPath;

struct Color {
    bool present = false; // a color whose flag is clear counts as absent
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Fills an unset color ("Overwriting existing value" otherwise). Recoverable errors: the
// format message of the reading that is reported, or "%d outside allowed color value range
// [0,255]" with the offending component.
void interpretColor(const char* text, Color& dest, bool allowAlpha);
void readColor(PropertyPath& path, uint32_t depth, Color& dest, bool allowAlpha);

// "(r,g,b)" when alpha is 255, else "(r,g,b,a)". The color must be set.
std::string colorText(const Color& color);

} // namespace qm
