// The one console that a run's console children share on Windows.
//
// A GUI-subsystem program starts without a console, so every console child it starts with
// creation flags 0 gets a new console of its own, which costs more than the child's own start.
// Instead the children are started on one pseudo console, made once before the run and kept
// until the process ends. The program itself stays without a console: its standard handles
// and its console control events are what they were, and no console window is ever made.
#pragma once

namespace velmora {

// Makes the pseudo console, when the process has no console of its own (a process that has one
// keeps it, and its children inherit it as they always did) and the system has pseudo consoles
// (otherwise each child gets its own console). Call it where the program's own console is
// settled and before any inheritable handle is open: the console's host may inherit every
// inheritable handle of that moment (Wine's does), and a child's pipe end among them would
// never close. Later calls do nothing. Never fails.
void MakeSharedChildConsole() noexcept;

// The pseudo console (an HPCON) for PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE; null when none has
// been made. Safe from any thread.
void* SharedChildConsole() noexcept;

}  // namespace velmora
