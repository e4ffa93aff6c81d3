#include "defs/direction.h"

#include <cstring>

#include "defs/property_path.h"
#include "defs/value_messages.h"

namespace qm {
namespace {

struct NamedDirection {
    const char* name;
    uint32_t value;
};

constexpr NamedDirection kDirections[] = {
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
    for (const NamedDirection& direction : kDirections) {
        if (std::strcmp(word, direction.name) == 0) {
            value = direction.value;
            return true;
        }
    }
    return false;
}

void interpretDirection(const char* text, uint32_t& dest) {
    if (dest != 0) warnOverwrite();
    if (!directionValue(text, dest)) failInterpretAs(text, "direction");
}

void readDirection(PropertyPath& path, uint32_t depth, uint32_t& dest) {
    interpretDirection(propertyValue(path, depth), dest);
}

} // namespace qm
