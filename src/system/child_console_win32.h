// The one console that a run's console children share on Windows.
//
// A GUI-subsystem program starts without a console, so every console child it starts with
// creation flags 0 gets a new console of its own, which costs more than the child's own start.
// Instead the children are started on one pseudo console, made at the first start and kept
// until the process ends. The program itself stays without a console: its standard handles
// and its console control events are what they were, and no console window is ever made.
#pragma once

namespace velmora {

// The pseudo console (an HPCON) for PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, made at the first
// call; null when the process has a console of its own, which its children inherit as they
// always did, or when the system has no pseudo consoles (each child then gets its own console).
// Safe from any thread; never fails.
void* SharedChildConsole() noexcept;

}  // namespace velmora
