// The helper's Windows part. Its arguments are what CommandLineToArgvW makes of its command
// line. Further steps:
//   report            print the raw command line (GetCommandLineW), each argument as
//                     CommandLineToArgvW splits it, the program's own name first, and the
//                     working directory, as lines "cmdline: ...", "arg: [...]", "cwd: ..."
//   envnames          print the names of the environment block's entries, one a line, in
//                     the block's order
//   handle H          write "leak" to the handle whose value is the decimal number H, and
//                     print "handle H: written" or "handle H: refused"
// A grandchild is this program started again with our standard handles, running the
// step "sleep MS" (or the internal step "tick MS" for a ticker).
#include <windows.h>
// shellapi.h uses the types that windows.h declares.
#include <shellapi.h>

#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string_view>

#include "exec_helper.h"
#include "module_path_win32.h"

namespace velmora::exec_helper {
namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) {
    return {};
  }
  const int length = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed);
  return wide;
}

std::string Utf8(const wchar_t* text, std::size_t size) {
  if (size == 0) {
    return {};
  }
  const int length = static_cast<int>(size);
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(), needed, nullptr, nullptr);
  return narrow;
}

std::string Utf8(const wchar_t* text) {
  return Utf8(text, wcslen(text));
}

void WriteText(const std::string& text) {
  WriteAll(Stream::Output, text.data(), text.size());
}

std::string CurrentDirectory() {
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  std::wstring folder(needed, L'\0');
  const DWORD length = GetCurrentDirectoryW(needed, folder.data());
  return Utf8(folder.data(), length);
}

struct LocalFreer {
  void operator()(wchar_t** list) const { LocalFree(list); }
};

std::vector<std::string> SplitCommandLine() {
  int count = 0;
  const std::unique_ptr<wchar_t*, LocalFreer> list(CommandLineToArgvW(GetCommandLineW(), &count));
  std::vector<std::string> words;
  for (int i = 0; list && i < count; ++i) {
    words.push_back(Utf8(list.get()[i]));
  }
  return words;
}

void Report() {
  std::string report = "cmdline: " + Utf8(GetCommandLineW()) + "\n";
  for (const std::string& word : SplitCommandLine()) {
    report += "arg: [" + word + "]\n";
  }
  report += "cwd: " + CurrentDirectory() + "\n";
  WriteText(report);
}

// Starts this program again with our standard handles, running `steps`; prints its id.
void Grandchild(const std::string& steps) {
  const std::wstring self = test_programs::ModulePath();
  std::wstring commandLine = L"\"" + self + L"\" " + Wide(steps);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(self.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::_Exit(91);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  WriteText(std::to_string(process.dwProcessId) + "\n");
}

void Tick(unsigned long long milliseconds) {
  constexpr unsigned long long TickEvery = 50;
  for (unsigned long long lived = 0; lived + TickEvery <= milliseconds; lived += TickEvery) {
    SleepMilliseconds(TickEvery);
    WriteText("t\n");
  }
  SleepMilliseconds(milliseconds % TickEvery);
}

void UseHandle(const std::string& value) {
  const auto handle = reinterpret_cast<HANDLE>(
      static_cast<std::uintptr_t>(std::strtoull(value.c_str(), nullptr, 10)));
  DWORD written = 0;
  const bool wrote = WriteFile(handle, "leak", 4, &written, nullptr) != 0;
  WriteText("handle " + value + (wrote ? ": written\n" : ": refused\n"));
}

}  // namespace

void WriteAll(Stream stream, const char* data, std::size_t size) {
  const HANDLE handle =
      GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  do {
    const DWORD chunk = size < 65536 ? static_cast<DWORD>(size) : 65536;
    DWORD written = 0;
    if (!WriteFile(handle, data, chunk, &written, nullptr)) {
      std::_Exit(90);
    }
    data += written;
    size -= written;
  } while (size > 0);
}

std::size_t ReadInput(char* buffer, std::size_t size) {
  DWORD got = 0;
  const DWORD most = size < 65536 ? static_cast<DWORD>(size) : 65536;
  if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, most, &got, nullptr)) {
    return 0;
  }
  return got;
}

void CloseInput() {
  CloseHandle(GetStdHandle(STD_INPUT_HANDLE));
  SetStdHandle(STD_INPUT_HANDLE, nullptr);
}

void SleepMilliseconds(unsigned long long milliseconds) {
  while (milliseconds > 0) {
    const DWORD slice = milliseconds < 1000000 ? static_cast<DWORD>(milliseconds) : 1000000;
    Sleep(slice);
    milliseconds -= slice;
  }
}

std::string Environment(const std::string& name) {
  const std::wstring wideName = Wide(name);
  const DWORD needed = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (needed == 0) {
    return {};
  }
  std::wstring value(needed, L'\0');
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
  return Utf8(value.data(), length);
}

std::vector<std::string> Arguments(int /*argc*/, char** /*argv*/) {
  std::vector<std::string> words = SplitCommandLine();
  if (!words.empty()) {
    words.erase(words.begin());
  }
  return words;
}

// The names of the environment block's entries, one a line, in the block's order.
void EnvironmentNames() {
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) {
    return;
  }
  std::string names;
  for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
    const std::wstring_view text(entry);
    const std::size_t equals = text.find(L'=', 1);
    const std::wstring_view name = text.substr(0, equals);
    names += Utf8(name.data(), name.size()) + "\n";
  }
  FreeEnvironmentStringsW(block);
  WriteAll(Stream::Output, names.data(), names.size());
}

bool PlatformStep(const std::vector<std::string>& args, std::size_t& i) {
  const std::string& step = args[i];
  const std::string argument = i + 1 < args.size() ? args[i + 1] : "0";
  if (step == "grandchild") {
    Grandchild("sleep " + argument);
    ++i;
  } else if (step == "ticker") {
    Grandchild("tick " + argument);
    ++i;
  } else if (step == "tick") {
    Tick(std::strtoull(argument.c_str(), nullptr, 10));
    ++i;
  } else if (step == "report") {
    Report();
  } else if (step == "envnames") {
    EnvironmentNames();
  } else if (step == "handle") {
    UseHandle(argument);
    ++i;
  } else {
    return false;
  }
  return true;
}

}  // namespace velmora::exec_helper
