#pragma once
// Objects the benchmarks make in code instead of reading them from definitions.
#include <cstdint>

namespace qm::bench {

// Registers definition (of the concrete type) as the global OBJECT of that name; the
// registry owns it from then on.
void registerGlobalObject(uint32_t concreteType, const char* name, void* definition);

} // namespace qm::bench
