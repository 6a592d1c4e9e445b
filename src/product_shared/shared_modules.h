// Start-up and shut-down of the shared modules, in order, as one RAII guard that main holds
// for the whole run: the constructor starts the modules used first, the destructor shuts
// them down in reverse order.
//
// The program's start (startup/program_start.h) holds one.
#pragma once

namespace velmora {

class SharedModulesLifetime {
 public:
  SharedModulesLifetime();
  ~SharedModulesLifetime();
  SharedModulesLifetime(const SharedModulesLifetime&) = delete;
  SharedModulesLifetime& operator=(const SharedModulesLifetime&) = delete;
};

}  // namespace velmora
