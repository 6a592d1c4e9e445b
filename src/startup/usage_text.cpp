#include "startup/usage_text.h"

namespace velmora {

namespace {

// Keep the option lines in step with docs/velmora.1.scd; a test compares the two.
constexpr std::string_view Text = R"(Usage: velmora demo [OPTION]...
       velmora --json=FILE [OPTION]...
       velmora --check --json=FILE

Runs the commands of a JSON task document one after another as child
processes and shows their progress in a small window, on top where the
desktop allows it; elsewhere (on Wayland, under a tiling window manager)
it floats at its size and other windows may cover it.

Commands:
  demo                    run the built-in four-task demonstration (first
                          argument only)

Options:
  -j, --json=FILE         the task document to run
  -l, --loglevel=LEVEL    diagnostic logging: debug, info or any other word;
                          prints "Logging to FOLDER" first
      --kespbasedir=DIR   base directory (else $kespbasedir, else the
                          program's folder)
      --report=FILE       write a JSON report of the run, however it ends
      --estimate-from=REPORT
                          estimate the time left from an earlier run's report
      --console           run with no window, printing "[N/M] description"
                          for each task and "EXCEPTION : " lines for failures
                          (on a terminal a status line with the elapsed time
                          and the time left)
      --console=log       the same, printing every line of the log area
      --notify            tell the desktop when the run ends (a notification
                          with how many tasks succeeded and failed)
      --live              show each line a task writes, on either stream, in
                          the log area and with --console=log as it comes,
                          instead of the whole output at the task's end
      --check             print what would run, without running it
  -h, --help              print this text and exit
      --version           print the version and exit

Values go as --name=value or /name=value, and short ones as -x value, -xvalue,
/x value or /xvalue. Names are case-sensitive; the first occurrence wins.

Exit status:
  0      every task ran and succeeded, or there was nothing to do
  1      a task failed, an error ended the run, or the run was ended early
         (window closed, Ctrl+C where the document allows it); with --check:
         a task is flagged, or the run would stop early
  2      no usable task document, no "tasks" array, the report cannot be
         written, or no display and no console to fall back on
  128+N  ended by signal N (SIGTERM, SIGHUP)

An early end stops the running task first: its process group gets SIGINT for
Ctrl+C or SIGTERM for the window's close, and SIGKILL if anything of it still
runs 5 s later (on Windows its job is ended at once); no further task starts.
A second Ctrl+C or close ends the wait at once.

Log folder: "log" in the base directory when it exists and is writable, else
"log" beside the program, else $XDG_STATE_HOME/velmora-log, else velmora-log
in the temporary folder. Folders that others could change are skipped.

See velmora(1) for the task document and more.
)";

}  // namespace

std::string_view UsageText() {
  return Text;
}

}  // namespace velmora
