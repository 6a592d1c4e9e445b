#include "startup/usage_text.h"

namespace velmora {

namespace {

// Keep the option lines in step with docs/velmora.1.scd; a test compares the two.
constexpr std::string_view Text = R"(Usage: velmora [OPTION]... FILE
  or:  velmora [OPTION]... --json=FILE
  or:  velmora demo [OPTION]...
  or:  velmora --check [OPTION]... FILE

Runs the commands of a JSON task document one after another as child
processes and shows their progress in a small window, on top where the
desktop allows it; elsewhere (on Wayland, under a tiling window manager)
it floats at its size and other windows may cover it.
FILE is the task document; "-" reads it from standard input.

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
      --version           print the version, the copyright and the licence,
                          and exit

Values go as --name=value, and short ones as -x value or -xvalue (on Windows
also /name=value, /x value and /xvalue). Names are case-sensitive; the first
occurrence wins. "--" ends the options: an argument after it is the FILE.

Mistakes: an unknown option, an option without its value or with a value it
does not take, or a second task document ends the program before anything
runs, with status 2 and one line on standard error that names the argument
and the nearest known option.

Exit status:
  0      every task ran and succeeded, or there was nothing to do
  1      a task failed, an error ended the run, or the run was ended early
         (window closed, Ctrl+C where the document allows it); with --check:
         a task is flagged, or the run would stop early
  2      a mistake on the command line, no usable task document, no "tasks"
         array, the report cannot be written, no display and no console to
         fall back on, or --help or --version cannot write its text
  128+N  ended by signal N (SIGTERM, SIGHUP)

An early end stops the running task first: its process group gets SIGINT for
Ctrl+C or SIGTERM for the window's close, and SIGKILL if anything of it still
runs 5 s later (on Windows its job is ended at once); no further task starts.
A second Ctrl+C or close ends the wait at once.

Log folder: "log" in the base directory when it exists and is writable, else
"log" beside the program (not under /usr, /bin, /opt or Program Files), else
$XDG_STATE_HOME/velmora-log, else velmora-log in the temporary folder.
Folders that others could change are skipped.

See velmora(1) for the task document and more.
)";

}  // namespace

std::string_view UsageText() {
  return Text;
}

}  // namespace velmora
