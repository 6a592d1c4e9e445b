#include <windows.h>
// tlhelp32.h uses the types that windows.h declares.
#include <tlhelp32.h>

#include <cstdlib>

#include "base/native_handle_win32.h"
#include "base/os_error.h"
#include "base/wide_text.h"
#include "exec_test_support.h"
#include "helpers/module_path_win32.h"

namespace velmora::exec_test {
namespace {

// Counts the entries of a Toolhelp snapshot that `match` accepts.
template <typename Entry, typename First, typename Next, typename Match>
std::size_t CountInSnapshot(DWORD what, First first, Next next, Match match) {
  const UniqueHandle snapshot = OwnedHandle(CreateToolhelp32Snapshot(what, 0));
  Entry entry{};
  entry.dwSize = sizeof entry;
  std::size_t count = 0;
  for (bool more = first(Win32Handle(snapshot.Get()), &entry) != 0; more;
       more = next(Win32Handle(snapshot.Get()), &entry) != 0) {
    count += match(entry) ? 1U : 0U;
  }
  return count;
}

}  // namespace

std::string HelperPath() {
  // The helper's place relative to this program's folder, as the build lays them out.
  const std::filesystem::path folder =
      std::filesystem::path(test_programs::ModulePath()).parent_path();
  return Utf8Path((folder / VELMORA_EXEC_HELPER).lexically_normal());
}

ShellProbe ShellProbeLine(const std::string& variable) {
  // No blank before "&&" and "|": cmd.exe's echo would print it.
  return {"echo %" + variable + "%&& echo one two| " + QuoteArgument(HelperPath()) + " cat",
          "v\r\none two\r\n"};
}

std::string QuoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
    return argument;
  }
  // Backslashes count only before a quote: there they are doubled, and one more escapes it.
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

std::string ExitCodeText(std::uint32_t code) {
  return SystemErrorText(code);
}

std::uint32_t CancelledStartCode() {
  return ERROR_CANCELLED;
}

std::vector<std::string> DescendantSteps() {
  return {"grandchild", "ticker"};
}

// Every descendant is in the child's job, which those endings terminate; the steps still
// show that the call does not wait for what holds the pipes.
std::vector<std::string> DescendantStepsThatSurviveTheKill() {
  return {"grandchild", "ticker"};
}

std::size_t OpenHandles() {
  DWORD count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &count);
  return count;
}

std::size_t Threads() {
  const DWORD self = GetCurrentProcessId();
  return CountInSnapshot<THREADENTRY32>(
      TH32CS_SNAPTHREAD, Thread32First, Thread32Next,
      [self](const THREADENTRY32& entry) { return entry.th32OwnerProcessID == self; });
}

bool ChildLeft() {
  const DWORD self = GetCurrentProcessId();
  // The host of the pseudo console that a program without a console gives its children is
  // the program's for its whole life, not a child a run left behind.
  return CountInSnapshot<PROCESSENTRY32W>(TH32CS_SNAPPROCESS, Process32FirstW, Process32NextW,
                                          [self](const PROCESSENTRY32W& entry) {
                                            return entry.th32ParentProcessID == self &&
                                                   CompareStringOrdinal(entry.szExeFile, -1,
                                                                        L"conhost.exe", -1,
                                                                        TRUE) != CSTR_EQUAL;
                                          }) > 0;
}

struct ProcessWatch::State {
  UniqueHandle Process;
};

ProcessWatch::ProcessWatch() : state_(std::make_unique<State>()) {}

ProcessWatch::~ProcessWatch() {
  if (Watching() && !EndedWithin(std::chrono::milliseconds(0))) {
    TerminateProcess(Win32Handle(state_->Process.Get()), 1);
  }
}

void ProcessWatch::WatchChild(ProcessHandle process) {
  HANDLE copy = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), Win32Handle(process), GetCurrentProcess(), &copy, 0,
                      FALSE, DUPLICATE_SAME_ACCESS)) {
    state_->Process = OwnedHandle(copy);
  }
}

bool ProcessWatch::WatchId(const std::string& printed) {
  const auto id = static_cast<DWORD>(std::strtoul(printed.c_str(), nullptr, 10));
  const HANDLE process =
      id != 0 ? OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id) : nullptr;
  if (process != nullptr) {
    state_->Process = OwnedHandle(process);
  }
  return process != nullptr;
}

bool ProcessWatch::Watching() const {
  return state_->Process.Valid();
}

bool ProcessWatch::EndedWithin(std::chrono::milliseconds patience) const {
  return WaitForSingleObject(Win32Handle(state_->Process.Get()),
                             static_cast<DWORD>(patience.count())) == WAIT_OBJECT_0;
}

ScopedEnvironment::ScopedEnvironment(const std::string& name, const std::string& value)
    : name_(name) {
  SetEnvironmentVariableW(WideFromUtf8(name).c_str(), WideFromUtf8(value).c_str());
}

ScopedEnvironment::~ScopedEnvironment() {
  SetEnvironmentVariableW(WideFromUtf8(name_).c_str(), nullptr);
}

}  // namespace velmora::exec_test
