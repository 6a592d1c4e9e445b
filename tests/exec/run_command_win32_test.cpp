// RunCommand on Windows: the command line as the child sees it, cmd.exe, the system's start
// errors and texts, the start under another account, the handles a child gets, unsigned exit
// codes, and the exit code 1223 of what a time-out or cancel ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/native_handle_win32.h"
#include "base/os_error.h"
#include "base/wide_text.h"
#include "exec/run_command.h"
#include "exec_test_support.h"
#include "run_command_test_support.h"
#include "support/scratch_folder.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using exec_test::Helper;
using ::testing::HasSubstr;

std::string SystemMessage(std::uint32_t code, const std::string& text) {
  return FormatOSErrorMessage(code, text);
}

// The lines "arg: [...]" of the helper's report, without the program's own.
std::vector<std::string> ReportedArguments(const std::string& report) {
  std::vector<std::string> words;
  for (std::size_t at = report.find("arg: ["); at != std::string::npos;
       at = report.find("arg: [", at + 1)) {
    const std::size_t end = report.find("]\n", at);
    words.push_back(report.substr(at + 6, end - at - 6));
  }
  if (!words.empty()) {
    words.erase(words.begin());
  }
  return words;
}

TEST(RunCommandOnWindows, TheCommandLineReachesTheChildVerbatim) {
  struct Case {
    std::string Tail;
    std::vector<std::string> Arguments;
  };
  // After "report exit 0" the helper stops: the rest are only arguments to report.
  const std::vector<Case> cases = {
      {"plain", {"plain"}},
      {"\"two words\"  last", {"two words", "last"}},
      {"tabbed\t\tapart\t", {"tabbed", "apart"}},
      {R"(a\b\\c \\server\share\)", {R"(a\b\\c)", R"(\\server\share\)"}},
      {R"("quote\"inside" \\\"x)", {R"(quote"inside)", R"(\"x)"}},
      {R"("ends in a backslash\\")", {R"(ends in a backslash\)"}},
      {R"("" x"y z"w)", {"", "xy zw"}},
      {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       {"\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}},
  };
  for (const auto& c : cases) {
    const std::string commandLine = Helper("report exit 0 " + c.Tail);
    const std::string report = Exec(commandLine);
    EXPECT_THAT(report, HasSubstr("cmdline: " + commandLine + "\n")) << c.Tail;
    std::vector<std::string> expected = {"report", "exit", "0"};
    expected.insert(expected.end(), c.Arguments.begin(), c.Arguments.end());
    EXPECT_EQ(ReportedArguments(report), expected) << c.Tail;
  }
}

TEST(RunCommandOnWindows, CmdExeCommandsGiveTheirOutputAndExitCode) {
  EXPECT_EQ(Exec("cmd.exe /C echo hello"), "hello\r\n");
  const EOSError error = RunExpectingOSError("cmd.exe /C exit 3");
  EXPECT_EQ(error.Code(), 3U);
  EXPECT_EQ(error.Message(), SystemMessage(3, SystemErrorText(3) + " : "));
  EXPECT_FALSE(SystemErrorText(3).empty());
}

TEST(RunCommandOnWindows, StartFailuresCarryTheSystemsCodeAndText) {
  ASSERT_FALSE(SystemErrorText(ERROR_FILE_NOT_FOUND).empty());
  struct Case {
    std::string CommandLine;
    std::string WorkingDirectory;
    std::uint32_t Code;
  };
  const std::vector<Case> cases = {
      {"velmora-no-such-program --flag", "", ERROR_FILE_NOT_FOUND},
      {"", "", ERROR_FILE_NOT_FOUND},
      // A zero byte would cut the command line or the folder short.
      {Helper("text x") + std::string(1, '\0') + "y", "", ERROR_INVALID_PARAMETER},
      {Helper("text x"), std::string("C:\\\0Windows", 11), ERROR_INVALID_PARAMETER},
      {Helper("text x"), "C:\\velmora\\no\\such\\folder", ERROR_DIRECTORY},
  };
  for (const auto& c : cases) {
    const EOSError error = RunExpectingOSError(c.CommandLine, c.WorkingDirectory);
    EXPECT_EQ(error.Code(), c.Code) << c.CommandLine;
    EXPECT_EQ(error.Message(), SystemMessage(c.Code, SystemErrorText(c.Code))) << c.CommandLine;
  }
}

// What CreateProcessWithLogonW itself reports for the account (Wine has no logon start: its
// call fails without setting a code).
DWORD LogonStartError(const std::wstring& user) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::wstring commandLine = L"cmd.exe /C exit 0";
  SetLastError(0);
  if (CreateProcessWithLogonW(user.c_str(), L"", L"", 0, nullptr, commandLine.data(), 0, nullptr,
                              nullptr, &startup, &info)) {
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return 0xFFFFFFFF;
  }
  return GetLastError();
}

TEST(RunCommandOnWindows, AUserNameTakesTheLogonStart) {
  const DWORD expected = LogonStartError(L"velmora-nobody");
  ASSERT_NE(expected, 0xFFFFFFFFU) << "the account exists here";
  const test::ScratchPath scratch("velmora-logon-mark");
  const auto& marker = scratch.Path();
  const std::string command = Helper({"mark", exec_test::Utf8Path(marker)});
  const EOSError error = RunExpectingOSError(command, "", "velmora-nobody");
  EXPECT_EQ(error.Code(), expected);
  EXPECT_EQ(error.Message(), SystemMessage(expected, SystemErrorText(expected)));
  EXPECT_FALSE(std::filesystem::exists(marker));
  // The same command without a user name does run, so the marker proves something.
  Exec(command);
  EXPECT_TRUE(std::filesystem::exists(marker));
}

// A pipe with both ends inheritable, the write end's value as text, and what came through.
struct InheritablePipe {
  UniqueHandle Read;
  UniqueHandle Write;

  InheritablePipe() {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    EXPECT_TRUE(CreatePipe(&read, &write, &inheritable, 0));
    Read = OwnedHandle(read);
    Write = OwnedHandle(write);
  }
  std::string WriteValue() const { return std::to_string(Write.Get()); }
  std::string Received() const {
    DWORD available = 0;
    PeekNamedPipe(Win32Handle(Read.Get()), nullptr, 0, nullptr, &available, nullptr);
    std::string data(available, '\0');
    DWORD got = 0;
    if (available > 0) {
      ReadFile(Win32Handle(Read.Get()), data.data(), available, &got, nullptr);
    }
    data.resize(got);
    return data;
  }
};

// The helper started the usual way with every inheritable handle: what a start without a
// handle list would give it.
std::string RunInheritingEverything(const std::string& commandLine) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  EXPECT_TRUE(CreatePipe(&read, &write, &inheritable, 0));
  const UniqueHandle output = OwnedHandle(read);
  UniqueHandle childOutput = OwnedHandle(write);
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write;
  startup.hStdError = write;
  PROCESS_INFORMATION info{};
  std::wstring wide = WideFromUtf8(commandLine);
  EXPECT_TRUE(CreateProcessW(nullptr, wide.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &info));
  childOutput.Reset();
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    text.append(buffer, got);
  }
  WaitForSingleObject(info.hProcess, INFINITE);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return text;
}

TEST(RunCommandOnWindows, TheChildGetsNoHandleOfOursBeyondItsThreeStreams) {
  const InheritablePipe pipe;
  const std::string command = Helper("handle " + pipe.WriteValue());
  // The probe itself: a child that inherits everything reaches the pipe.
  EXPECT_EQ(RunInheritingEverything(command), "handle " + pipe.WriteValue() + ": written\n");
  EXPECT_EQ(pipe.Received(), "leak");

  EXPECT_EQ(Exec(command), "handle " + pipe.WriteValue() + ": refused\n");
  EXPECT_EQ(pipe.Received(), "");
}

TEST(RunCommandOnWindows, ExitCodesAreUnsigned32Bit) {
  const EOSError error = RunExpectingOSError(Helper("stderr crash exit 3221225477"));
  EXPECT_EQ(error.Code(), 3221225477U);
  EXPECT_EQ(error.Message(),
            "System error, (OS Code -1073741819):\r\n" + SystemErrorText(0xC0000005U) + " : crash");
}

// A process opened while it runs, to read its exit code once it has ended.
class ExitCodeWatch {
 public:
  void Open(DWORD id) {
    process_ = OwnedHandle(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  }
  void Copy(ProcessHandle process) {
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), Win32Handle(process), GetCurrentProcess(), &copy, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    process_ = OwnedHandle(copy);
  }
  bool Open() const { return process_.Valid(); }
  // The exit code once it has ended within two seconds; STILL_ACTIVE otherwise.
  DWORD ExitCode() const {
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(Win32Handle(process_.Get()), 2000) == WAIT_OBJECT_0) {
      GetExitCodeProcess(Win32Handle(process_.Get()), &code);
    }
    return code;
  }
  ~ExitCodeWatch() {
    if (Open() && ExitCode() == STILL_ACTIVE) {
      TerminateProcess(Win32Handle(process_.Get()), 1);
    }
  }

 private:
  UniqueHandle process_;
};

TEST(RunCommandOnWindows, TimeOutAndCancelEndTheWholeTreeWithExitCode1223) {
  // cmd.exe starts the helper, which starts a grandchild of its own and prints its id.
  for (const bool cancel : {true, false}) {
    const std::string command = "cmd.exe /C " + Helper("grandchild 30000 sleep 30000");
    ExitCodeWatch child;
    ExitCodeWatch grandchild;
    std::string partial;
    const std::string message = ExceptionMessage([&] {
      Exec(
          command, "", cancel ? Hour : 2000,
          [&](PipeReader& reader) {
            partial = reader.PartialText();
            if (!grandchild.Open() && partial.find('\n') != std::string::npos) {
              grandchild.Open(static_cast<DWORD>(std::stoul(partial)));
            }
          },
          [&](ProcessHandle process, void*) {
            if (!child.Open()) {
              child.Copy(process);
            }
            return cancel && grandchild.Open();
          });
    });
    EXPECT_EQ(message, (cancel ? "Canceled by user: " : "Timeout running ") + command);
    ASSERT_TRUE(child.Open());
    ASSERT_TRUE(grandchild.Open()) << partial;
    EXPECT_EQ(child.ExitCode(), ERROR_CANCELLED);
    EXPECT_EQ(grandchild.ExitCode(), ERROR_CANCELLED);
  }
}

// The environment block is Windows' own: a name changed in another letter case replaces the
// variable, a removed one goes whatever its case, and the block the child gets is sorted by
// name ignoring case, as Windows keeps it and children expect.
TEST(RunCommandWin32, EnvironmentChangesIgnoreTheNamesCaseAndKeepTheBlockSorted) {
  const exec_test::ScopedEnvironment kept("VELMORA_CASE_KEPT", "old");
  const exec_test::ScopedEnvironment gone("VELMORA_CASE_GONE", "there");
  CommandRequest request;
  request.CommandLine =
      Helper("env VELMORA_CASE_KEPT text , env VELMORA_CASE_GONE text , env Zz_New");
  request.Environment = {
      {"velmora_case_kept", "new"}, {"Velmora_Case_Gone", std::nullopt}, {"ZZ_NEW", "z"}};
  EXPECT_EQ(RunCommand(request), "new,,z");

  // Appended in this order, they would stay unsorted; Wine adds variables of its own after
  // the block, so only ours are looked at.
  request.CommandLine = Helper("envnames");
  request.Environment = {
      {"velmora_order_c", "1"}, {"VELMORA_ORDER_A", "2"}, {"Velmora_Order_b", "3"}};
  const std::string names = RunCommand(request);
  std::vector<std::string> ours;
  for (std::size_t at = 0, end; (end = names.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string name = names.substr(at, end - at);
    if (name.size() > 14 &&
        (name.rfind("velmora_order_", 0) == 0 || name.rfind("VELMORA_ORDER_", 0) == 0 ||
         name.rfind("Velmora_Order_", 0) == 0)) {
      ours.push_back(name);
    }
  }
  EXPECT_EQ(ours,
            (std::vector<std::string>{"VELMORA_ORDER_A", "Velmora_Order_b", "velmora_order_c"}));
}

// cmd.exe from the system folder, with the line as typed between the quotes that /S takes off:
// inner quotes stay, and %VAR%, "&&" and "|" are cmd.exe's.
TEST(RunCommandWin32, TheShellIsCmdExeWithTheLineAsTyped) {
  const exec_test::ScopedEnvironment variable("VELMORA_SHELL_WIN", "v");
  CommandRequest request;
  request.Shell = true;
  request.CommandLine = "echo %VELMORA_SHELL_WIN%&& echo \"quoted words\"| " +
                        exec_test::QuoteArgument(exec_test::HelperPath()) + " cat";
  EXPECT_EQ(RunCommand(request), "v\r\n\"quoted words\"\r\n");
  request.CommandLine = "exit 7";
  EXPECT_EQ(ExceptionMessage([&] {
              RunCommand(request);
            }).rfind("EOSError: System error, (OS Code 7)", 0),
            0U);
}

}  // namespace
}  // namespace velmora
