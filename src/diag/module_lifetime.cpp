// Stub until the shared modules land: nothing to start or stop yet.
#include "diag/module_lifetime.h"

namespace velmora {

ModuleLifetime::ModuleLifetime() = default;
ModuleLifetime::~ModuleLifetime() = default;

}  // namespace velmora
