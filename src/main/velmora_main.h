// The program's body, for each platform's own entry (main, wWinMain) to call with the
// arguments in UTF-8.
#pragma once

namespace velmora {

// Runs the program and ends the process with its exit status; never returns.
[[noreturn]] void VelmoraMain(int argc, const char* const* argv);

}  // namespace velmora
