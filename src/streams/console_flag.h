// The process-wide console flag: true once the program has a console with its standard
// streams open on it. False at start; only the log set-up sets it; the console logger reads it.
#pragma once

#include <atomic>

namespace velmora {

// Atomic so that threads reading it while the log set-up runs see a defined value.
inline std::atomic<bool> ConsoleAvailable{false};

}  // namespace velmora
