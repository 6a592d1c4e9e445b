// Stands in for the program's entry in the log set-up tests: the same start-up order as main,
// then one raised and caught error. With --driver-levels=1 it also writes one line at each of
// three levels that tell the level sets apart; with --driver-uncaught=1 it ends on an error
// that nobody catches.
#include "common/command_line.h"
#include "common/errors.h"
#include "common/log_setup.h"
#include "diag/module_lifetime.h"

int main(int argc, char** argv) {
  velmora::SetProcessArguments(argc, argv);
  const velmora::ModuleLifetime modules;
  velmora::SetUpLogging();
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
