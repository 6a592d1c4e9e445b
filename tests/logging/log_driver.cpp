// Stands in for the program's entry in the log set-up tests: the entry's own start-up, then
// one raised and caught error. With --driver-levels=1 it also writes one line at each of
// three levels that tell the level sets apart; with --driver-uncaught=1 it ends on an error
// that nobody catches.
#include "base/command_line.h"
#include "base/errors.h"
#include "logging/log_setup.h"
#include "startup/program_start.h"

int main(int argc, char** argv) {
  const velmora::ProgramStart start(argc, argv);
  try {
    throw velmora::Exception("driver failure");
  } catch (const velmora::Exception& error) {
    velmora::LogCaughtException(error, "driver");
  }
  if (velmora::ReadCommandLineOption("driver-levels", "", "") == "1") {
    velmora::LogToFamily(velmora::TSynLogInfo::sllInfo, "probe info");
    velmora::LogToFamily(velmora::TSynLogInfo::sllStackTrace, "probe stack trace");
    velmora::LogToFamily(velmora::TSynLogInfo::sllDDDError, "probe ddd error");
  }
  if (velmora::ReadCommandLineOption("driver-uncaught", "", "") == "1") {
    throw velmora::Exception("nobody catches this");
  }
  return 0;
}
