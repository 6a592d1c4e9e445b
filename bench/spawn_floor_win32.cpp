// The floor of a task's cost on Windows: the bare calls RunCommand is built from, with none of
// its own work. COUNT times: three pipes, CreateProcessW of COMMAND (creation flags 0, the
// child's three ends handed over, none of ours), the input closed, both outputs read to their
// end, WaitForSingleObject, the exit code. Run it from a console, as a console program.
// Prints nothing; ends with 1 when a start fails or a child does not end with 0.
//   velmora_spawn_floor COUNT "COMMAND LINE"
#include <windows.h>

#include <array>
#include <cstdio>
#include <cwchar>
#include <string>

#include "base/native_handle_win32.h"

namespace {

using velmora::OwnedHandle;
using velmora::UniqueHandle;
using velmora::Win32Handle;

// A pipe whose child end alone is inheritable.
struct Pipe {
  UniqueHandle Ours;
  UniqueHandle Childs;

  bool Make(bool childReads) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!CreatePipe(&read, &write, &inheritable, 0)) {
      return false;
    }
    Ours = OwnedHandle(childReads ? write : read);
    Childs = OwnedHandle(childReads ? read : write);
    return SetHandleInformation(Win32Handle(Ours.Get()), HANDLE_FLAG_INHERIT, 0) != 0;
  }
};

// Reads to the pipe's end, 64 KiB at a time as RunCommand's readers do.
void Drain(const UniqueHandle& pipe) {
  static std::array<char, 65536> chunk;
  DWORD count = 0;
  while (ReadFile(Win32Handle(pipe.Get()), chunk.data(), static_cast<DWORD>(chunk.size()), &count,
                  nullptr) &&
         count > 0) {
  }
}

bool RunOnce(const std::wstring& commandLine) {
  Pipe input;
  Pipe output;
  Pipe error;
  if (!input.Make(true) || !output.Make(false) || !error.Make(false)) {
    return false;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = Win32Handle(input.Childs.Get());
  startup.hStdOutput = Win32Handle(output.Childs.Get());
  startup.hStdError = Win32Handle(error.Childs.Get());
  std::wstring writable = commandLine;
  PROCESS_INFORMATION info{};
  const bool started = CreateProcessW(nullptr, writable.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &info) != 0;
  input.Childs.Reset();
  output.Childs.Reset();
  error.Childs.Reset();
  if (!started) {
    return false;
  }
  const UniqueHandle process = OwnedHandle(info.hProcess);
  const UniqueHandle thread = OwnedHandle(info.hThread);
  input.Ours.Reset();
  Drain(output.Ours);
  Drain(error.Ours);
  DWORD code = 1;
  return WaitForSingleObject(Win32Handle(process.Get()), INFINITE) == WAIT_OBJECT_0 &&
         GetExitCodeProcess(Win32Handle(process.Get()), &code) && code == 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: velmora_spawn_floor COUNT \"COMMAND LINE\"\n", stderr);
    return 2;
  }
  const long count = std::wcstol(argv[1], nullptr, 10);
  const std::wstring commandLine = argv[2];
  for (long i = 0; i < count; ++i) {
    if (!RunOnce(commandLine)) {
      std::fprintf(stderr, "velmora_spawn_floor: run %ld failed (%lu)\n", i + 1, GetLastError());
      return 1;
    }
  }
  return 0;
}
