#include "console_program/console_program.h"

namespace velmora {

// The children inherit the program's standard error and its terminal as they are.
void PrepareConsoleRunChildren() {}

}  // namespace velmora
