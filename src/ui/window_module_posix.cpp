// window_entry.h for a window implementation built as a module (VELMORA_WINDOW_MODULE, the
// module's path from the executable's folder): the window run in the module, loaded for it.
#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <string>

#include "system/process_environment.h"
#include "ui/window_entry.h"
#include "ui/window_module.h"

namespace velmora {
namespace {

// The module beside the executable that runs, never one found on a search path: only who may
// replace the executable may replace it.
std::string WindowModulePath() {
  const std::string executable = ExecutablePath();
  if (executable.empty()) {
    return {};
  }
  return (std::filesystem::path(executable).parent_path() / VELMORA_WINDOW_MODULE)
      .lexically_normal()
      .string();
}

// The loaded module. It stays mapped after the close (RTLD_NODELETE): the toolkit it brought
// keeps exit handlers and threads of its own, which must not outlive their code.
class LoadedModule {
 public:
  explicit LoadedModule(const std::string& path)
      : handle_(path.empty() ? nullptr
                             : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
    if (path.empty()) {
      error_ = "the program's own path is unknown";
    } else if (handle_ == nullptr) {
      const char* reason = dlerror();
      error_ = reason != nullptr ? reason : path + " cannot be loaded";
    }
  }
  ~LoadedModule() {
    if (handle_ != nullptr) {
      dlclose(handle_);
    }
  }
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  // The entry, or nothing with Error() set.
  WindowModuleEntry* Entry() {
    if (handle_ == nullptr) {
      return nullptr;
    }
    void* entry = dlsym(handle_, WindowModuleEntryName);
    if (entry == nullptr) {
      const char* reason = dlerror();
      error_ = reason != nullptr ? reason : "the window module has no entry";
    }
    return reinterpret_cast<WindowModuleEntry*>(entry);
  }
  const std::string& Error() const { return error_; }

 private:
  void* handle_;
  std::string error_;
};

}  // namespace

int RunWindowProgram(ProgramStart& start, const WindowFallBack& fallBack) {
  LoadedModule module(WindowModulePath());
  WindowModuleEntry* entry = module.Entry();
  if (entry == nullptr) {
    return fallBack("cannot open the window: " + module.Error());
  }
  return entry(start, fallBack);
}

}  // namespace velmora
