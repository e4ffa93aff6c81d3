#include "bench_objects.h"

#include "defs/object_handlers.h"
#include "defs/object_types.h"
#include "defs/registry.h"
#include "platform/platform.h"

namespace qm::bench {

// The engine's code runs here with the heap policy the engine starts with.
const bool kEngineHeap = (platform::keepFreedMemory(), true);

void registerGlobalObject(uint32_t concreteType, const char* name, void* definition) {
    GameObject object;
    object.abstractType = ABSTRACT_OBJECT;
    object.concreteType = concreteType;
    object.name = copyObjectName(name);
    object.definition = definition;
    registerObjects(globalObjects(concreteType), &object, 1, 0);
}

} // namespace qm::bench
