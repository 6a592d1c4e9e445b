#include "streams/child_console_win32.h"

#include <windows.h>

#include <atomic>

#include "base/native_handle_win32.h"

namespace velmora {
namespace {

// Bound by name: older systems have no pseudo consoles, and the program must still start there.
using CreateFunction = HRESULT(WINAPI*)(COORD, HANDLE, HANDLE, DWORD, void**);
using CloseFunction = void(WINAPI*)(void*);

template <typename Function>
Function Bind(const char* name) {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  // GetProcAddress hands back a generic function pointer; the types above are kernel32's.
  return kernel == nullptr
             ? nullptr
             : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(kernel, name)));
}

bool HasOwnConsole() {
  DWORD process = 0;
  return GetConsoleProcessList(&process, 1) != 0;
}

class PseudoConsole {
 public:
  PseudoConsole() {
    const auto create = Bind<CreateFunction>("CreatePseudoConsole");
    close_ = Bind<CloseFunction>("ClosePseudoConsole");
    if (create == nullptr || close_ == nullptr || HasOwnConsole()) {
      return;
    }
    // The console reads its input from a pipe nobody writes to: an input that ended would end
    // the console. What it draws goes nowhere; the children's output has pipes of its own.
    HANDLE inputRead = nullptr;
    HANDLE inputWrite = nullptr;
    if (!CreatePipe(&inputRead, &inputWrite, nullptr, 0)) {
      return;
    }
    const UniqueHandle consoleInput = OwnedHandle(inputRead);
    input_ = OwnedHandle(inputWrite);
    const UniqueHandle consoleOutput =
        OwnedHandle(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    if (!consoleOutput.Valid()) {
      return;
    }
    // The console keeps copies of the two ends it was given.
    void* console = nullptr;
    if (SUCCEEDED(create(COORD{80, 25}, Win32Handle(consoleInput.Get()),
                         Win32Handle(consoleOutput.Get()), 0, &console))) {
      console_ = console;
    }
  }
  PseudoConsole(const PseudoConsole&) = delete;
  PseudoConsole& operator=(const PseudoConsole&) = delete;
  ~PseudoConsole() {
    if (console_ != nullptr) {
      close_(console_);
    }
  }

  void* Get() const noexcept { return console_; }

 private:
  CloseFunction close_ = nullptr;
  UniqueHandle input_;
  void* console_ = nullptr;
};

// Published for the threads that start children; made before them.
std::atomic<void*> shared{nullptr};

}  // namespace

void MakeSharedChildConsole() noexcept {
  static const PseudoConsole console;
  shared.store(console.Get());
}

void* SharedChildConsole() noexcept {
  return shared.load();
}

}  // namespace velmora
