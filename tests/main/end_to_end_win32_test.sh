#!/usr/bin/env bash
# Starts velmora.exe under Wine and a virtual X server on small task documents whose cmd.exe
# commands append lines to one file, and checks the lines, their order, the exit status and
# the standard-error line of a bad document; then the same documents run without a window
# (--console, --console=log), their lines on standard output redirected to a file, and from a
# console with no standard handles (through CONSOLE_PARENT, which prints what the console
# shows).
# Last, a window closed while a task runs (through CLOSE_WINDOW). Usage:
# end_to_end_win32_test.sh PROGRAM CONSOLE_PARENT CLOSE_WINDOW (WINEPREFIX as the windows
# test preset sets it)
set -euo pipefail

program="$1"
console_parent="$2"
close_window="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/end_to_end_checks.sh"
# The scratch folder as Wine's programs see it (drive Z: is the root), with the backslashes
# doubled for JSON. Not by winepath: a Wine process started without the X server would leave
# the Wine server's desktop without a display for the runs that follow.
dosWork="Z:${work//\//\\}"
winwork="${dosWork//\\/\\\\}"

# PROGRAM as Wine's programs see it.
dosProgram="Z:${program//\//\\}"

# Runs a Windows program, standard output to the file $1 and standard error to $work/stderr:
# on the X server the tests run under (the Wine server's desktop keeps the display it started
# with), or on one of its own. Windows close by themselves. No case ends the program with
# SIGKILL, but Wine 8's server now and then does, as the program ends (status 137, the exit code
# lost: docs/windows.md): such a run is made once more, with a line that says so, from a fresh
# output file of the tasks ($work/out, which every case removes before its run).
in_wine() {
  local output="$1" status attempt
  shift
  for attempt in 1 2; do
    status=0
    if [ -n "${DISPLAY:-}" ]; then
      timeout 150 wine "$@" >"$output" 2>"$work/stderr" || status=$?
    else
      timeout 150 xvfb-run -a -s "-screen 0 1024x768x24" wine "$@" >"$output" \
        2>"$work/stderr" || status=$?
    fi
    [ "$status" -eq 137 ] && [ "$attempt" -eq 1 ] || break
    echo "note: Wine killed the program as it ended (137); running it once more" >&2
    rm -f "$work/out"
  done
  return "$status"
}

run() {
  in_wine "$work/stdout" "$program" "$@"
}

# check_status WHAT EXPECTED ACTUAL [OUTPUT]: check, and on a wrong status the ends of the run's
# output (OUTPUT, standard output by default) and standard error, to tell why.
check_status() {
  check "$@"
  if [ "$2" != "$3" ]; then
    echo "--- the end of its output:"
    tail -c 2000 "${4:-$work/stdout}" 2>/dev/null || true
    echo "--- the end of its standard error:"
    tail -c 2000 "$work/stderr" 2>/dev/null || true
  fi
}

# From a console: the program attaches to it. A console is a terminal, so each task's line is a
# status line that the next one rewrites in place, and a failure ends it first.
on_console() {
  in_wine "$work/screen" "$console_parent" "\"$dosProgram\" $*"
}

# The console's status line up to its description: "[N/M] [bar] P%  m:ss  ~m:ss  ".
status_line='^\[([0-9]+)/([0-9]+)\] \[[#.]{10}\] +[0-9]+%  [0-9:]+  ~([0-9:]+|\?:\?\?)  '

# The status line's last draw, the run's end, up to its summary: "[N/M] [bar] P%  m:ss  ".
end_line='^\[([0-9]+)/([0-9]+)\] \[[#.]{10}\] +[0-9]+%  [0-9:]+  '

# The file's lines with the status lines' times left out: "[N/M] description", and the end's
# "[N/M] summary".
without_times() {
  sed -E -e "s@${status_line}@[\\1/\\2] @" -e "s@${end_line}@[\\1/\\2] @" "$1"
}

task() {
  # One task entry whose command appends $2 to the output file, then exits with $3.
  printf '{"description":"%s","command":"cmd.exe /C \\"echo %s>>%s\\\\out& exit %s\\""}' \
    "$1" "$2" "$winwork" "$3"
}

document() {
  printf '{"title":"End to end","description":"three tasks","canclose":false,"tasks":[%s]}' "$1"
}

lines() {
  tr -d '\r' <"$work/out" | tr '\n' ' ' | sed 's/ $//'
}

document "$(task a one 0),$(task b two 0),$(task c three 0)" >"$work/ok.json"
status=0
run --json="$dosWork\\ok.json" || status=$?
check_status "all succeed: status" 0 "$status"
check "all succeed: lines" "one two three" "$(lines)"

rm -f "$work/out"
document "$(task a one 0),$(task b two 3),$(task c three 0)" >"$work/fail.json"
status=0
run --json="$dosWork\\fail.json" || status=$?
check_status "one fails: status" 1 "$status"
check "one fails: lines" "one two three" "$(lines)"

rm -f "$work/out"
printf '{"title":' >"$work/bad.json"
status=0
run --json="$dosWork\\bad.json" || status=$?
check_status "bad document: status" 2 "$status"
check "bad document: one line naming it" 1 "$(grep -c '^velmora: .*bad.json' "$work/stderr" || true)"
[ ! -e "$work/out" ] || { echo "FAIL: a task ran without a document"; failures=$((failures + 1)); }

# Without a window. The commands echo into the file, so each one's output is empty: the log
# mode prints an empty line after "With result command:". A file is no terminal: no status line
# is rewritten with CR. Every line ends with CR LF, which the checks of the lines' texts drop.
printed() {
  tr -d '\r' <"$work/stdout"
  echo .
}

# "CR LF" when the file $1 holds lines and every one of them ends with CR LF, the last
# included; what else it found otherwise.
line_ends() {
  if [ ! -s "$1" ]; then
    echo "no lines"
  elif [ "$(tail -c 2 "$1" | od -An -tx1 | tr -d ' \n')" != "0d0a" ]; then
    # With the file's end shown: a line that is not the program's own is told apart.
    echo "last line ends otherwise: $(tail -c 80 "$1" | od -An -c | tr -s ' \n' ' ')"
  elif LC_ALL=C grep -q -v $'\r$' "$1"; then
    echo "LF alone: $(LC_ALL=C grep -c -v $'\r$' "$1") lines"
  else
    echo "CR LF"
  fi
}

# The run of fail.json without a window, printed in the file $2: status $5, every command ran,
# the task lines $3 and the failure's line in row $4.
failing_console_run() {
  local where="$1" printed="$2" task_lines="$3" failure_row="$4" status="$5"
  check_status "$where, one fails: status" 1 "$status"
  check "$where, one fails: commands" "one two three" "$(lines)"
  check "$where, one fails: task lines" "$task_lines" "$(tr -d '\r' <"$printed" | grep '^\[')"
  check "$where, one fails: failure line" "EXCEPTION : System error, (OS Code 3):" \
    "$(tr -d '\r' <"$printed" | sed -n "${failure_row}p")"
}

command_of() {
  printf 'cmd.exe /C "echo %s>>%s\\out& exit %s"' "$1" "$dosWork" "$2"
}

rm -f "$work/out"
status=0
run --console --json="$dosWork\\fail.json" || status=$?
# On a file, one line per task; the failure's line right after its task's, the system's text
# after it.
failing_console_run "console" "$work/stdout" "[1/3] a
[2/3] b
[3/3] c" 3 "$status"
check "console, one fails: nothing on standard error" "" "$(cat "$work/stderr")"
check "console, one fails: line ends" "CR LF" "$(line_ends "$work/stdout")"

status=0
run --version || status=$?
check_status "version: status" 0 "$status"
check "version: line ends" "CR LF" "$(line_ends "$work/stdout")"

status=0
run --json="$dosWork\\bad.json" --console || status=$?
check "bad document in the console: line ends of standard error" "CR LF" \
  "$(line_ends "$work/stderr")"

# Logging on, standard output redirected: "Logging to" and the task lines go there, and the
# log file has its lines.
mkdir -p "$work/base/log"
rm -f "$work/out"
status=0
run -l debug --console --kespbasedir="$dosWork\\base" --json="$dosWork\\ok.json" || status=$?
check_status "logging: status" 0 "$status"
check "logging: first line" "Logging to $dosWork\\base\\log\\" "$(head -n1 "$work/stdout" | tr -d '\r')"
check "logging: line ends" "CR LF" "$(line_ends "$work/stdout")"
logs=("$work"/base/log/*)
check "logging: one log file" 1 "${#logs[@]}"
check "logging: the log file's line ends" "CR LF" "$(line_ends "${logs[0]}")"

rm -f "$work/out"
status=0
run --console=log --json="$dosWork\\ok.json" || status=$?
check_status "console log: status" 0 "$status"
check "console log: commands" "one two three" "$(lines)"
expected=""
for entry in "1 a one" "2 b two" "3 c three"; do
  read -r number description word <<<"$entry"
  expected+="===================
TASK $number : $description
COMMAND : $(command_of "$word" 0)
Done.
With result command:

"
done
check "console log: every line of the log area" "$expected." "$(printed)"

# --live: each task's output between its COMMAND line and its Done., from either stream, and
# not again after it.
cat >"$work/live.json" <<'JSON'
{"title":"Live","description":"d","canclose":false,"tasks":[
{"description":"o","command":"cmd.exe /C \"echo live one\""},
{"description":"e","command":"cmd.exe /C \"echo live two>&2\""}]}
JSON
status=0
run --console=log --live --json="$dosWork\\live.json" || status=$?
check_status "console log, live: status" 0 "$status"
check "console log, live: the output where it came, once" '===================
TASK 1 : o
COMMAND : cmd.exe /C "echo live one"
live one
Done.
===================
TASK 2 : e
COMMAND : cmd.exe /C "echo live two>&2"
live two
Done.
.' "$(printed)"

# The command line's own: the slash forms are options on Windows, --json=- reads the document
# from standard input, and a mistake ends with 2 and its one line before anything runs.
rm -f "$work/out"
status=0
run --console /j "$dosWork\\ok.json" || status=$?
check_status "slash form: status" 0 "$status"
check "slash form: commands" "one two three" "$(lines)"

rm -f "$work/out"
status=0
run --console --json=- <"$work/ok.json" || status=$?
check_status "standard input: status" 0 "$status"
check "standard input: commands" "one two three" "$(lines)"

rm -f "$work/out"
status=0
run --consol --json="$dosWork\\ok.json" || status=$?
check_status "mistake: status" 2 "$status"
check "mistake: its line" \
  'velmora: unknown option "--consol"; did you mean "--console"? See velmora --help' \
  "$(tr -d '\r' <"$work/stderr")"
check "mistake: nothing ran" "no file" "$([ -e "$work/out" ] && echo "a file" || echo "no file")"

rm -f "$work/out"
status=0
on_console --console "--json=$dosWork\\fail.json" || status=$?
# The first task's line was rewritten in place; the last draw is the run's end, ended. On the
# console a task line is a status line with the times, as wide as the console.
check "from a console, one fails: the run's end with its whole time" 1 \
  "$(tail -n1 "$work/screen" | grep -cE "$end_line"'3 tasks: 2 succeeded, 1 failed$' || true)"
without_times "$work/screen" >"$work/screen.plain"
failing_console_run "from a console" "$work/screen.plain" "[2/3] b
[3/3] 3 tasks: 2 succeeded, 1 failed" 2 "$status"
check "from a console, one fails: last line" "[3/3] 3 tasks: 2 succeeded, 1 failed" \
  "$(tail -n1 "$work/screen.plain")"

rm -f "$work/out"
status=0
on_console --console "--json=$dosWork\\bad.json" || status=$?
check_status "from a console, bad document: status" 2 "$status" "$work/screen"
check "from a console, bad document: its line on the console" 1 \
  "$(grep -c '^velmora: .*bad.json' "$work/screen" || true)"

# The console shows the program's UTF-8 as the characters, whatever its code page.
document "$(task 'Café ✓' one 0)" >"$work/accents.json"
status=0
on_console --console=log "--json=$dosWork\\accents.json" || status=$?
check_status "from a console, accents: status" 0 "$status" "$work/screen"
check "from a console, accents: task line" "TASK 1 : Café ✓" \
  "$(tr -d '\r' <"$work/screen" | grep '^TASK')"

# An argument outside ASCII reaches the program whole: the document's name goes from UTF-16 to
# UTF-8 in the entry. Wine reads a program's arguments in the locale's character set.
document "$(task a one 0)" >"$work/tâches ✓.json"
rm -f "$work/out"
status=0
LC_ALL=C.UTF-8 run --console "--json=$dosWork\\tâches ✓.json" || status=$?
check_status "a document named outside ASCII: status" 0 "$status"
check "a document named outside ASCII: its task ran" "one" "$(lines)"

# An allowed close of the window while a task runs: the task's job is ended, cmd.exe and its
# ping included, so the line it would write later never comes and the next task never starts;
# status 1, and the report says the run was closed while the task ran, with its output so far.
# Needs the X server the tests run under, which both Wine programs share.
if [ -n "${DISPLAY:-}" ]; then
  rm -f "$work/out" "$work/started" "$work/late"
  printf '{"title":"Stop while running","description":"d","canclose":true,"tasks":[%s,%s]}' \
    "$(printf '{"description":"slow","command":"cmd.exe /C \\"echo begun& echo x>%s\\\\started& ping -n 6 127.0.0.1 >nul& echo late>%s\\\\late\\""}' "$winwork" "$winwork")" \
    "$(task second two 0)" >"$work/stop.json"
  timeout 150 wine "$program" --json="$dosWork\\stop.json" --report="$dosWork\\report.json" \
    >"$work/stdout" 2>"$work/stderr" &
  velmora=$!
  for _ in $(seq 300); do [ -e "$work/started" ] && break; sleep 0.1; done
  closed=0
  timeout 60 wine "$close_window" "Stop while running" || closed=$?
  status=0
  wait "$velmora" || status=$?
  check "closed while running: close sent" 0 "$closed"
  check_status "closed while running: status" 1 "$status"
  sleep 6
  check "closed while running: no later line" "no" "$([ -e "$work/late" ] && echo yes || echo no)"
  check "closed while running: no later task" "no" "$([ -e "$work/out" ] && echo yes || echo no)"
  check "closed while running: outcome" 1 "$(grep -c '"outcome": "closed"' "$work/report.json" || true)"
  check "closed while running: task" 1 "$(grep -c '"status": "interrupted"' "$work/report.json" || true)"
  check "closed while running: output" 1 "$(grep -c '"output": "begun' "$work/report.json" || true)"
fi

exit $((failures > 0))
