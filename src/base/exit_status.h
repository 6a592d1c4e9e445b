// The program's exit statuses, as the usage text lists them: those of a run (window or
// console), of a document check, of a report that cannot be written and of the display.
#pragma once

namespace velmora {

// Every task ran and succeeded, or there was nothing to do.
inline constexpr int SucceededExitStatus = 0;
// A task failed, an error ended the run, or the run was ended early (the window closed, an
// interrupt the document allows).
inline constexpr int FailedExitStatus = 1;
// No usable task document, or one without a "tasks" array: nothing ran.
inline constexpr int NoDocumentExitStatus = 2;
// The usage text lists these in the same row as a missing document: the run report's file
// cannot be written, or no window can be opened and there is no console to fall back on.
inline constexpr int ReportFailedExitStatus = NoDocumentExitStatus;
inline constexpr int NoDisplayExitStatus = NoDocumentExitStatus;
// And a mistaken command line (an unknown option, a value missing or not allowed), or a
// --help or --version whose text cannot be written.
inline constexpr int UsageExitStatus = NoDocumentExitStatus;
// The display went away during the run, which ends it early.
inline constexpr int DisplayLostExitStatus = FailedExitStatus;

// A program ended by signal `signalNumber` ends as a shell reports such an end: 128 + N.
constexpr int SignalExitStatus(int signalNumber) {
  return 128 + signalNumber;
}

// The statuses of a document check (--check): what a start of the same document would give.
enum CheckStatus : int {
  CheckWouldRun = SucceededExitStatus,     // every task would run
  CheckWouldStop = FailedExitStatus,       // the walk would stop early, at a task it cannot start
  CheckFlagged = FailedExitStatus,         // a task would not run as written (a flag line)
  CheckNothingRuns = NoDocumentExitStatus  // it cannot be loaded, is empty, lacks "title",
                                           // "description" or "canclose" (the error box), or
                                           // has no "tasks" array
};

}  // namespace velmora
