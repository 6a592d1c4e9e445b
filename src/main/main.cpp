// The program's body, free of any toolkit: refuses a mistaken command line (its check,
// base/command_line_check.h) and answers --help and --version at once; otherwise
// brings the process up (ProgramStart), answers --check, tries the run report's file, picks
// the console or the window, runs it on the window implementation chosen at configure time
// (ui/window_entry.h; the console run is console_program/console_program.h), and ends the
// process.
//
// When no window can be opened the run goes to the console, if there is one to go to.
//
// The process ends through std::_Exit once the window, the application and the start are
// shut down: a worker may still be running a command (the document allowed an early close),
// and nobody waits for it. It can no longer reach the window (its hand-over is closed) and it
// shares the document, but static destructors running under it would race it; _Exit skips them.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "base/command_line_check.h"
#include "base/error_line.h"
#include "base/exit_status.h"
#include "console/console_mode.h"
#include "console_program/console_program.h"
#include "document/document_check.h"
#include "files/read_whole_file.h"
#include "main/velmora_main.h"
#include "run/run_end.h"
#include "startup/info_request.h"
#include "startup/program_start.h"
#include "startup/usage_text.h"
#include "streams/standard_streams.h"
#include "system/version.h"
#include "ui/window_entry.h"

namespace velmora {
namespace {

// No window can be opened: the run goes to the console when there is one. `outputWasOpen`:
// the program started with its standard output open (it is on the null device otherwise).
int FallBackToConsole(const std::string& reason, bool outputWasOpen, ProgramStart& start) {
  if (!OpenConsoleOutput(outputWasOpen)) {
    WriteErrorLine(std::cerr, reason + "; no console to fall back on (standard output is closed)");
    return NoDisplayExitStatus;
  }
  WriteErrorLine(std::cerr, reason + "; running in the console");
  return RunConsoleProgram(start, ConsoleMode::Progress);
}

int Run(const ConsoleRequest& console, bool outputWasOpen, ProgramStart& start) {
  if (console.Mode != ConsoleMode::None) {
    return RunConsoleProgram(start, console.Mode);
  }
  return RunWindowProgram(start, [outputWasOpen, &start](const std::string& reason) {
    return FallBackToConsole(reason, outputWasOpen, start);
  });
}

// --help and --version, before anything starts: nothing else is printed, no display needed.
// A text that cannot be written (a full disk, a closed pipe) is a failure, not an answer.
int AnswerInfoRequest(InfoRequest request) {
  const bool help = request == InfoRequest::Help;
  errno = 0;
  std::cout << (help ? std::string(UsageText())
                     : VersionText(ApplicationVersion(""), VELMORA_BUILT_VERSION))
            << std::flush;
  if (std::cout) {
    return SucceededExitStatus;
  }
  const int error = errno;
  WriteErrorLine(std::cerr, std::string("cannot write the ") + (help ? "usage text" : "version") +
                                (error != 0 ? ": " + ReadErrorText(error) : std::string()));
  return UsageExitStatus;
}

}  // namespace

void VelmoraMain(int argc, const char* const* argv) {
  const bool outputWasOpen = KeepStandardStreamsOpen();
  const std::vector<std::string> arguments(argv, argv + argc);
  int status = 0;
  // Before anything starts: a mistaken command line runs nothing.
  if (const std::string mistake = ReadCommandLine(arguments).Mistake; !mistake.empty()) {
    WriteErrorLine(std::cerr, mistake);
    status = UsageExitStatus;
  } else if (const InfoRequest request = InfoRequestOf(arguments); request != InfoRequest::None) {
    status = AnswerInfoRequest(request);
  } else {
    const ConsoleRequest console = ConsoleRequestOf(arguments);
    // Before anything prints: the log set-up's line and every error of the run go there too.
    // A run asked for goes on without an output, as it does with standard output closed.
    if (console.Mode != ConsoleMode::None) {
      OpenConsoleOutput(outputWasOpen);
    }
    ProgramStart start(argc, argv);
    if (IsCheckRun(ProcessArguments())) {
      status = RunDocumentCheck(ProcessArguments(), std::cout, std::cerr);
    } else if (!PrepareRunReport(ProcessArguments(), std::cerr)) {
      status = ReportFailedExitStatus;
    } else {
      status = Run(console, outputWasOpen, start);
    }
  }
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace velmora
