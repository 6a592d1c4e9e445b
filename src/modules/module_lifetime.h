// Start-up and shut-down of the shared modules, in order, as one RAII guard that main holds
// for the whole run: the constructor starts the modules used first, the destructor shuts
// them down in reverse order.
//
// The program's start (startup/program_start.h) holds one.
#pragma once

namespace velmora {

class ModuleLifetime {
 public:
  ModuleLifetime();
  ~ModuleLifetime();
  ModuleLifetime(const ModuleLifetime&) = delete;
  ModuleLifetime& operator=(const ModuleLifetime&) = delete;
};

}  // namespace velmora
