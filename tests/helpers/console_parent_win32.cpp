// Stands in for a console shell that starts a windowed program: runs the command line it is
// given on a console of its own, with no standard handles for the program (a GUI-subsystem
// program started from a shell gets none), waits for it, then prints on standard output what
// the console shows, one line per row with its trailing blanks cut, and ends with the
// program's exit status. With --no-console the program is started from a process that has no
// console at all, and the line "exit status N" is printed instead. 90 when the console or the
// program cannot be had. Usage: velmora_console_parent [--no-console] "COMMAND LINE"
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "base/native_handle_win32.h"
#include "base/wide_text.h"

namespace {

using velmora::OwnedHandle;
using velmora::Win32Handle;

constexpr int SetUpFailed = 90;

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool withConsole = argc == 2;
  if (argc != 2 && !(argc == 3 && std::wstring_view(argv[1]) == L"--no-console")) {
    std::fputs("usage: velmora_console_parent [--no-console] \"COMMAND LINE\"\n", stderr);
    return SetUpFailed;
  }
  // Under Wine a program started from a Unix shell has a console that shows nothing; a fresh
  // one answers what it shows.
  FreeConsole();
  velmora::UniqueHandle console;
  if (withConsole) {
    if (!AllocConsole()) {
      return SetUpFailed;
    }
    console = OwnedHandle(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                      nullptr));
    if (!console.Valid()) {
      return SetUpFailed;
    }
  }

  std::wstring commandLine = argv[argc - 1];
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  // Null standard handles, none inherited.
  startup.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &started)) {
    return SetUpFailed;
  }
  const velmora::UniqueHandle process = OwnedHandle(started.hProcess);
  const velmora::UniqueHandle thread = OwnedHandle(started.hThread);
  DWORD status = 0;
  if (WaitForSingleObject(Win32Handle(process.Get()), 120000) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(Win32Handle(process.Get()), &status)) {
    TerminateProcess(Win32Handle(process.Get()), SetUpFailed);
    return SetUpFailed;
  }
  if (!withConsole) {
    std::printf("exit status %lu\n", status);
    return static_cast<int>(status);
  }

  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (!GetConsoleScreenBufferInfo(Win32Handle(console.Get()), &screen)) {
    return SetUpFailed;
  }
  // The rows up to the cursor's; a row the cursor stands on at its start is not written yet.
  const SHORT rows =
      screen.dwCursorPosition.X > 0 ? screen.dwCursorPosition.Y + 1 : screen.dwCursorPosition.Y;
  _setmode(_fileno(stdout), _O_BINARY);
  std::wstring row(static_cast<std::size_t>(screen.dwSize.X), L' ');
  for (SHORT y = 0; y < rows; ++y) {
    DWORD read = 0;
    if (!ReadConsoleOutputCharacterW(Win32Handle(console.Get()), row.data(),
                                     static_cast<DWORD>(row.size()), COORD{0, y}, &read)) {
      return SetUpFailed;
    }
    std::wstring text = row.substr(0, read);
    text.erase(text.find_last_not_of(L' ') + 1);
    std::fputs((velmora::Utf8FromWide(text) + "\n").c_str(), stdout);
  }
  return static_cast<int>(status);
}
