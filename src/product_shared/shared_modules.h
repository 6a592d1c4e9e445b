// Start-up and shut-down of the shared modules of this folder, in order, as one RAII guard that
// a program of the product holds for its whole run: the constructor starts the modules used
// first, the destructor shuts them down in reverse order. velmora holds none (README.md).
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
