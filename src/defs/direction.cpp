/*
 * Maps exact upper-case direction words to their bit values through a name table: directionValue
 * looks a word up without any report, and interpretDirection and readDirection add the overwrite
 * warning and the failure report for a property value read at a given depth.
 */
#include "defs/direction.h"

#include <cstring>

#include "core/name_table.h"
#include "defs/property_path.h"
#include "defs/value_messages.h"

namespace qm {
namespace {

constexpr NamedValue<uint32_t> kDirections[] = {
    {"LEFT", DIRECTION_LEFT},
    {"RIGHT", DIRECTION_RIGHT},
    {"UP", DIRECTION_UP},
    {"DOWN", DIRECTION_DOWN},
    {"FRONT", DIRECTION_FRONT},
    {"BACK", DIRECTION_BACK},
    {"HORIZONTAL", DIRECTION_HORIZONTAL},
    {"VERTICAL", DIRECTION_VERTICAL},
};

} // namespace

bool directionValue(const char* word, uint32_t& value) {
    const uint32_t* found = findNamed(kDirections, word);
    if (found) value = *found;
    return found != nullptr;
}

void interpretDirection(const char* text, uint32_t& dest) {
    // The overwrite warning comes before the lookup, so it is given even when the word then fails;
    // directionValue writes only on a match, so a failed word leaves dest as it was.
    if (dest != 0) warnOverwrite();
    if (!directionValue(text, dest)) failInterpretAs(text, "direction");
}

void readDirection(PropertyPath& path, uint32_t depth, uint32_t& dest) {
    interpretDirection(propertyValue(path, depth), dest);
}

} // namespace qm
