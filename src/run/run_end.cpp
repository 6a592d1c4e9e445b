#include "run/run_end.h"

#include "base/error_line.h"
#include "base/errors.h"
#include "files/atomic_file.h"
#include "report/run_report.h"
#include "system/version.h"

namespace velmora {
namespace {

constexpr const char* ReportFailure = "cannot write the report";

}  // namespace

bool PrepareRunReport(std::span<const std::string> arguments, std::ostream& errors) {
  const std::optional<std::string> file = ReportFileOption(arguments);
  if (!file) {
    return true;
  }
  try {
    const AtomicFile probe(*file, ReportFailure);
    return true;
  } catch (const Exception& error) {
    WriteErrorLine(errors, error.Message());
    return false;
  }
}

int DecideExitStatus(const RunController& controller, std::ostream& errors) {
  const int status = controller.ExitStatus();
  const RunReport* report = controller.Report();
  if (report == nullptr) {
    return status;
  }
  try {
    AtomicFile file(report->FileName(), ReportFailure);
    report->WriteJson({controller.Outcome(), status, ApplicationVersion("")},
                      [&file](std::string_view piece) { file.Write(piece); });
    file.Commit();
    return status;
  } catch (const Exception& error) {
    WriteErrorLine(errors, error.Message());
    return ReportFailedExitStatus;
  } catch (const std::exception& error) {
    // Running out of memory while writing, for one; the temporary file is gone already.
    WriteErrorLine(errors,
                   std::string(ReportFailure) + " \"" + report->FileName() + "\": " + error.what());
    return ReportFailedExitStatus;
  }
}

}  // namespace velmora
