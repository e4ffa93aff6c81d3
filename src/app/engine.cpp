#include "app/engine.h"

namespace qm {

int runEngine(int, char**) { return 0; }

} // namespace qm
