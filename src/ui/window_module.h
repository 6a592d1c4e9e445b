// A window implementation built as a module of its own (the Qt window on Linux), so that the
// program loads its toolkit only for a run that opens a window: the console runs, --check,
// --help and --version start without it. The program (window_module_posix.cpp) implements
// window_entry.h by loading the module, which lies at a fixed place beside the executable,
// and calling its entry; the module finds the program's own libraries in the executable.
#pragma once

#include "ui/window_entry.h"

// The module's entry, its RunWindowProgram, defined in the implementation's own entry file.
extern "C" int velmora_run_window_program(velmora::ProgramStart& start,
                                          const velmora::WindowFallBack& fallBack);

namespace velmora {

// What the program looks up in the module: the entry above, under its own name.
using WindowModuleEntry = decltype(velmora_run_window_program);
inline constexpr char WindowModuleEntryName[] = "velmora_run_window_program";

}  // namespace velmora
