#include "bench_objects.h"

#include "defs/object_handlers.h"
#include "defs/object_types.h"
#include "defs/registry.h"

namespace qm::bench {

void registerGlobalObject(uint32_t concreteType, const char* name, void* definition) {
    GameObject object;
    object.abstractType = ABSTRACT_OBJECT;
    object.concreteType = concreteType;
    object.name = copyObjectName(name);
    object.definition = definition;
    registerObjects(globalObjects(concreteType), &object, 1, 0);
}

} // namespace qm::bench
