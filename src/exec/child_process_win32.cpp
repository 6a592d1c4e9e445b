// A child started with CreateProcessW (or CreateProcessWithLogonW for another account),
// suspended, put in a job object of its own, then resumed: what it starts is in the job too,
// and terminating the job ends them all. The plain start hands the child exactly its three
// pipe ends through a handle list, so two starts on two threads cannot leak each other's
// inheritable ends. A job only ends its processes when asked: closing it leaves running what
// the child left running. A console child of a program without a console starts on the
// pseudo console the children share (system/child_console_win32.h) instead of a console of
// its own.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/native_handle_win32.h"
#include "base/os_error.h"
#include "base/wide_text.h"
#include "exec/child_environment.h"
#include "exec/child_process.h"
#include "exec/running_children_win32.h"
#include "exec/system_shell_win32.h"
#include "streams/child_console_win32.h"

namespace velmora {
namespace {

// STARTUPINFO's flag bit 24, set for the start under another account.
constexpr DWORD LogonStartFlag = 0x01000000;
constexpr UINT Cancelled = ERROR_CANCELLED;
// PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE (attribute 22, an input), which the headers declare only
// for builds that require Windows 10 1809; the program binds pseudo consoles at run time.
constexpr DWORD_PTR PseudoConsoleAttribute = ProcThreadAttributeValue(22, FALSE, TRUE, FALSE);

StartFailure FailureFor(DWORD code) {
  return {code, SystemErrorText(code)};
}

// The program's current directory; empty when it cannot be read (the child then gets it
// through the start call all the same).
std::wstring CurrentDirectory() {
  std::wstring folder;
  for (DWORD size = MAX_PATH;;) {
    folder.resize(size);
    const DWORD length = GetCurrentDirectoryW(size, folder.data());
    if (length == 0) {
      return {};
    }
    if (length < size) {
      folder.resize(length);
      return folder;
    }
    size = length;
  }
}

// A wide copy of a secret, converted in place (no temporary copy is left behind) and wiped
// before its memory is given back.
class WipedWideText {
 public:
  explicit WipedWideText(const std::string& text) {
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (needed > 0) {
      text_.resize(static_cast<std::size_t>(needed));
      MultiByteToWideChar(CP_UTF8, 0, text.data(), length, text_.data(), needed);
    }
  }
  WipedWideText(const WipedWideText&) = delete;
  WipedWideText& operator=(const WipedWideText&) = delete;
  ~WipedWideText() { SecureZeroMemory(text_.data(), text_.size() * sizeof(wchar_t)); }
  const wchar_t* Get() const noexcept { return text_.c_str(); }

 private:
  std::wstring text_;
};

// PROC_THREAD_ATTRIBUTE_HANDLE_LIST: the only handles the child inherits; and, when there is
// one, the pseudo console that the children share (PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE).
class StartAttributes {
 public:
  StartAttributes(const StdStreams& streams, void* console)
      : handles_{Win32Handle(streams.Input), Win32Handle(streams.Output),
                 Win32Handle(streams.Error)},
        console_(console) {
    const DWORD count = console_ != nullptr ? 2 : 1;
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, count, 0, &size);
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!InitializeProcThreadAttributeList(list, count, 0, &size)) {
      error_ = GetLastError();
      return;
    }
    list_ = list;
    if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_,
                                   sizeof handles_, nullptr, nullptr) ||
        (console_ != nullptr &&
         !UpdateProcThreadAttribute(list_, 0, PseudoConsoleAttribute, console_, sizeof console_,
                                    nullptr, nullptr))) {
      error_ = GetLastError();
    }
  }
  StartAttributes(const StartAttributes&) = delete;
  StartAttributes& operator=(const StartAttributes&) = delete;
  ~StartAttributes() {
    if (list_ != nullptr) {
      DeleteProcThreadAttributeList(list_);
    }
  }
  DWORD Error() const noexcept { return error_; }
  LPPROC_THREAD_ATTRIBUTE_LIST Get() const noexcept { return list_; }

 private:
  HANDLE handles_[3];
  void* console_;
  std::vector<unsigned char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
  DWORD error_ = 0;
};

struct StartRequest {
  std::wstring CommandLine;  // writable: CreateProcessW may change it
  const wchar_t* Folder = nullptr;
  StdStreams Streams;
  // The shell's path for a command for the shell; null: the command line's first token.
  const wchar_t* Application = nullptr;
  // A Unicode environment block; null: the program's own.
  wchar_t* Environment = nullptr;
};

// Whether two names are the same variable, as Windows compares them.
bool SameVariable(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The program's environment block with `changes` applied, sorted by name ignoring case as
// Windows keeps its own and as the child expects, each entry ended by a zero and the block by
// one more. Nothing when a change cannot be made.
std::optional<std::vector<wchar_t>> EnvironmentBlock(const EnvironmentChanges& changes) {
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> pairs;
  for (const EnvironmentChange& change : changes) {
    std::wstring name = WideFromUtf8(change.Name);
    if (!ValidEnvironmentName(std::wstring_view(name)) ||
        (change.Value && change.Value->find('\0') != std::string::npos)) {
      return std::nullopt;
    }
    pairs.emplace_back(std::move(name),
                       change.Value ? std::optional(WideFromUtf8(*change.Value)) : std::nullopt);
  }
  std::vector<std::wstring> entries;
  if (wchar_t* own = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = own; *entry != L'\0'; entry += wcslen(entry) + 1) {
      entries.emplace_back(entry);
    }
    FreeEnvironmentStringsW(own);
  }
  entries = ChangedEnvironment(std::move(entries), pairs, SameVariable);
  std::stable_sort(
      entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        const std::wstring_view left = EnvironmentEntryName(std::wstring_view(a));
        const std::wstring_view right = EnvironmentEntryName(std::wstring_view(b));
        return CompareStringOrdinal(left.data(), static_cast<int>(left.size()), right.data(),
                                    static_cast<int>(right.size()), TRUE) == CSTR_LESS_THAN;
      });
  std::vector<wchar_t> block;
  for (const std::wstring& entry : entries) {
    block.insert(block.end(), entry.begin(), entry.end());
    block.push_back(L'\0');
  }
  // An empty block still needs its two zeros.
  block.push_back(L'\0');
  if (entries.empty()) {
    block.push_back(L'\0');
  }
  return block;
}

DWORD EnvironmentFlag(const StartRequest& request) {
  return request.Environment != nullptr ? CREATE_UNICODE_ENVIRONMENT : 0;
}

// Both starts: a success flag, the last error read at once after a failure (0 when the call
// set none).
bool StartPlain(StartRequest& request, PROCESS_INFORMATION& info, DWORD& error) {
  const StartAttributes attributes(request.Streams, SharedChildConsole());
  if (attributes.Error() != 0) {
    error = attributes.Error();
    return false;
  }
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  startup.StartupInfo.wShowWindow = SW_HIDE;
  startup.StartupInfo.hStdInput = Win32Handle(request.Streams.Input);
  startup.StartupInfo.hStdOutput = Win32Handle(request.Streams.Output);
  startup.StartupInfo.hStdError = Win32Handle(request.Streams.Error);
  startup.lpAttributeList = attributes.Get();
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  SetLastError(0);
  if (!CreateProcessW(request.Application, request.CommandLine.data(), &inheritable, &inheritable,
                      TRUE,
                      CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT | EnvironmentFlag(request),
                      request.Environment, request.Folder, &startup.StartupInfo, &info)) {
    error = GetLastError();
    return false;
  }
  return true;
}

bool StartWithLogon(StartRequest& request, const std::string& userName, const std::string& domain,
                    const std::string& password, PROCESS_INFORMATION& info, DWORD& error) {
  const std::wstring wideUser = WideFromUtf8(userName);
  const std::wstring wideDomain = WideFromUtf8(domain);
  const WipedWideText widePassword(password);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES | LogonStartFlag;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = Win32Handle(request.Streams.Input);
  startup.hStdOutput = Win32Handle(request.Streams.Output);
  startup.hStdError = Win32Handle(request.Streams.Error);
  SetLastError(0);
  if (!CreateProcessWithLogonW(wideUser.c_str(), wideDomain.c_str(), widePassword.Get(), 0,
                               request.Application, request.CommandLine.data(),
                               CREATE_SUSPENDED | EnvironmentFlag(request), request.Environment,
                               request.Folder, &startup, &info)) {
    error = GetLastError();
    return false;
  }
  return true;
}

}  // namespace

std::wstring SystemShellPath() {
  std::wstring folder(MAX_PATH, L'\0');
  const UINT length = GetSystemDirectoryW(folder.data(), MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    return L"cmd.exe";
  }
  folder.resize(length);
  return folder + L"\\cmd.exe";
}

// The job (NullHandle when the child could not be put in one), the process and its first
// thread, closed in the reverse order; Running until the child's end has been read.
struct ChildProcess::State {
  UniqueHandle Job;
  UniqueHandle Process;
  UniqueHandle Thread;
  bool Running = false;

  // Takes the child out of the registry; from then on it is not ours to end.
  void Finish() noexcept {
    running_children::Unregister(Process.Get());
    Running = false;
  }
};

ChildProcess::ChildProcess() : state_(std::make_unique<State>()) {}

ChildProcess::~ChildProcess() {
  Kill();
}

ProcessHandle ChildProcess::Handle() const noexcept {
  return state_->Process.Get();
}

std::optional<StartFailure> ChildProcess::Start(
    const std::string& commandLine, const StdStreams& streams, const std::string& workingDirectory,
    const std::string& userName, const std::string& domain, const std::string& password,
    const ChildSetup& setup) {
  // A zero byte would cut either text short and run something else, or somewhere else.
  if (commandLine.find('\0') != std::string::npos ||
      workingDirectory.find('\0') != std::string::npos) {
    return FailureFor(ERROR_INVALID_PARAMETER);
  }
  StartRequest request{WideFromUtf8(commandLine), nullptr, streams};
  // With /S cmd.exe takes off the outer quotes only and runs what is between them as typed.
  const std::wstring shell = setup.Shell ? SystemShellPath() : std::wstring();
  if (setup.Shell) {
    request.CommandLine = L"cmd.exe /D /S /C \"" + request.CommandLine + L"\"";
    request.Application = shell.c_str();
  }
  std::optional<std::vector<wchar_t>> environment;
  if (setup.Environment != nullptr) {
    environment = EnvironmentBlock(*setup.Environment);
    if (!environment) {
      return FailureFor(ERROR_INVALID_PARAMETER);
    }
    request.Environment = environment->data();
  }
  const std::wstring folder =
      workingDirectory.empty() ? CurrentDirectory() : WideFromUtf8(workingDirectory);
  request.Folder = folder.empty() ? nullptr : folder.c_str();

  UniqueHandle job = OwnedHandle(CreateJobObjectW(nullptr, nullptr));
  if (!job.Valid()) {
    return FailureFor(GetLastError());
  }
  const std::optional<std::uint32_t> failure =
      running_children::Registry::Instance().StartRegistered(
          Cancelled, [&](running_children::StartedChild& child) -> std::optional<std::uint32_t> {
            PROCESS_INFORMATION info{};
            DWORD error = 0;
            const bool started =
                userName.empty() ? StartPlain(request, info, error)
                                 : StartWithLogon(request, userName, domain, password, info, error);
            if (!started) {
              return error;
            }
            state_->Process = OwnedHandle(info.hProcess);
            state_->Thread = OwnedHandle(info.hThread);
            // Where jobs cannot nest the child runs outside one, and only it can be ended.
            if (AssignProcessToJobObject(Win32Handle(job.Get()), info.hProcess)) {
              state_->Job = std::move(job);
            }
            if (ResumeThread(info.hThread) == static_cast<DWORD>(-1)) {
              error = GetLastError();
              TerminateProcess(info.hProcess, Cancelled);
              WaitForSingleObject(info.hProcess, INFINITE);
              state_->Thread.Reset();
              state_->Process.Reset();
              return error;
            }
            child = {state_->Process.Get(), state_->Job.Get()};
            return std::nullopt;
          });
  if (failure) {
    return FailureFor(*failure);
  }
  state_->Running = true;
  return std::nullopt;
}

WaitResult ChildProcess::Wait(int milliseconds) noexcept {
  if (!state_->Running) {
    return WaitResult::Ended;
  }
  switch (
      WaitForSingleObject(Win32Handle(state_->Process.Get()), static_cast<DWORD>(milliseconds))) {
    case WAIT_OBJECT_0:
      return WaitResult::Ended;
    case WAIT_TIMEOUT:
      return WaitResult::TimedOut;
    default:
      return WaitResult::Failed;
  }
}

bool ChildProcess::StoppedByTerminal() const noexcept {
  return false;
}

void ChildProcess::Continue() noexcept {}

void ChildProcess::Kill() noexcept {
  if (!state_->Running) {
    return;
  }
  // Also when the child itself has just ended: what it started is ended with it.
  running_children::EndWithJob({state_->Process.Get(), state_->Job.Get()});
  WaitForSingleObject(Win32Handle(state_->Process.Get()), INFINITE);
  state_->Finish();
}

std::optional<ExitStatus> ChildProcess::ReadExitStatus() {
  if (!state_->Running) {
    return std::nullopt;
  }
  WaitForSingleObject(Win32Handle(state_->Process.Get()), INFINITE);
  state_->Finish();
  DWORD code = 0;
  if (!GetExitCodeProcess(Win32Handle(state_->Process.Get()), &code)) {
    return std::nullopt;
  }
  return ExitStatus{code, code != 0 ? SystemErrorText(code) : std::string()};
}

}  // namespace velmora
