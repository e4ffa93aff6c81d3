/*
 * Offers a property to the script container and reports its key when the container refuses it with
 * a negative result.
 */
#include "defs/key_table.h"

#include "defs/script_container.h"

namespace qm {

void readScriptProperty(ScriptContainer& scripts, PropertyPath& path, uint32_t depth) {
    if (containerSetFromDefinition(scripts, path, depth) < 0)
        failInterpret(propertyKey(path, depth));
}

} // namespace qm
