#!/usr/bin/env python3
"""The window as a screen reader finds it: the built program's accessible tree read through
AT-SPI, on an X server and a session bus of the test's own.

Usage: accessible_tree_test.py PROGRAM
Needs Debian's python3-pyatspi, at-spi2-core, dbus, xvfb and xdotool; without them the test is skipped
(status 77). The script starts itself again under dbus-run-session, whose bus starts the
accessibility bus when Qt asks for it, and runs the program on a document whose second task
sleeps, so that the window holds still while the tree is read; xdotool types Shift+Ctrl into
the window to show the log area, whose lines are then read line by line. The tree is polled until it
shows what it should or a deadline passes; the last tree read is printed on a failure."""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SKIPPED = 77
IN_SESSION = "--in-session"
DEADLINE_SECONDS = 90
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

TITLE = "Accessible window"
DESCRIPTION = "What the run does"
WAITING_TASK = "second task, sleeping"


def missing_parts():
    missing = []
    try:
        import pyatspi  # noqa: F401  Debian's python3-pyatspi
    except ImportError:
        missing.append("python3-pyatspi (for " + sys.executable + ")")
    if not os.path.exists(BUS_LAUNCHER):
        missing.append("at-spi2-core (" + BUS_LAUNCHER + ")")
    for program, package in (("dbus-run-session", "dbus"), ("Xvfb", "xvfb"),
                             ("xdotool", "xdotool")):
        if shutil.which(program) is None:
            missing.append(package + " (" + program + ")")
    return missing


def start_xvfb():
    """An X server of our own; its display number comes back through a pipe."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as display:
        number = display.readline().strip()
    if not number:
        server.kill()
        server.wait()
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number


def node_of(accessible):
    """One accessible as a dict of what the test reads, with its children."""
    import pyatspi

    interfaces = pyatspi.listInterfaces(accessible)
    node = {"role": accessible.getRoleName(), "name": accessible.name, "children": []}
    if "Value" in interfaces:
        value = accessible.queryValue()
        node["value"] = (value.currentValue, value.minimumValue, value.maximumValue)
    if "Text" in interfaces and accessible.getRole() == pyatspi.ROLE_PROGRESS_BAR:
        node["text"] = accessible.queryText().getText(0, -1)
    if "Text" in interfaces and accessible.getRole() == pyatspi.ROLE_TEXT:
        node["text"] = accessible.queryText().getText(0, -1)
        node["lines"] = lines_read(accessible.queryText(), node["text"])
    for child in accessible:
        if child is not None:
            node["children"].append(node_of(child))
    return node


def line_offsets(text):
    """The offsets of each line's first character, its middle and its line break."""
    offsets, start = [], 0
    for line in text.split("\n"):
        offsets.extend(sorted({start, start + len(line) // 2, start + len(line)}))
        start += len(line) + 1
    return [offset for offset in offsets if offset < len(text)]


def lines_read(text_interface, text):
    """[offset, line, start, end] for the line that AT-SPI gives at each offset of line_offsets."""
    import pyatspi

    read = []
    for offset in line_offsets(text):
        line, start, end = text_interface.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
        read.append([offset, line, start, end])
    return read


def line_problems(text, lines):
    """The log area's lines as a screen reader reads them: separated by line feeds, and the line
    asked for at an offset (its start, middle or break) is the one that holds that offset."""
    problems = []
    if "\u2028" in text or "\u2029" in text:
        problems.append("the log area's text holds Unicode line or paragraph separators")
    for offset, line, start, end in lines:
        line_start = text.rfind("\n", 0, offset) + 1
        line_end = text.find("\n", offset)
        line_end = len(text) if line_end < 0 else line_end + 1
        if (line, start, end) != (text[line_start:line_end], line_start, line_end):
            problems.append("the line at offset %d reads %r (%d..%d), not %r (%d..%d)" % (
                offset, line, start, end, text[line_start:line_end], line_start, line_end))
    return problems


def program_windows(pid):
    """The tree of each top-level window of the application with process id `pid`."""
    import pyatspi

    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        if application is not None and application.get_process_id() == pid:
            return [node_of(window) for window in application if window is not None]
    return []


def walk(node):
    yield node
    for child in node["children"]:
        yield from walk(child)


def problems_in(windows):
    """What the tree does not show yet, as texts; empty when it shows all of it."""
    if len(windows) != 1:
        return ["one window expected, found %d" % len(windows)]
    window = windows[0]
    problems = []
    if window["name"] != TITLE:
        problems.append("window named %r, not its title %r" % (window["name"], TITLE))
    if window["role"] != "frame":
        problems.append("the window's role is %r, not 'frame'" % window["role"])
    nodes = list(walk(window))
    labels = [node["name"] for node in nodes if node["role"] == "label"]
    if labels != [DESCRIPTION, WAITING_TASK]:
        problems.append("labels %r, not %r" % (labels, [DESCRIPTION, WAITING_TASK]))
    bars = [node for node in nodes if node["role"] == "progress bar"]
    if len(bars) != 1:
        problems.append("one progress bar expected, found %d" % len(bars))
    else:
        bar = bars[0]
        if bar["name"] != "Progress":
            problems.append("progress bar named %r" % bar["name"])
        # The second task of three has started: the bar stands at 2 of 3.
        if bar.get("text") != "2 of 3":
            problems.append("progress bar reads %r, not '2 of 3'" % bar.get("text"))
        if bar.get("value") != (2.0, 0.0, 3.0):
            problems.append("progress bar's value %r, not 2 in 0..3" % (bar.get("value"),))
    logs = [node for node in nodes if node["role"] == "text"]
    if [log["name"] for log in logs] != ["Log"]:
        problems.append("text areas named %r, not ['Log']" % [log["name"] for log in logs])
    else:
        # The first task's lines and the second one's start: lines of several kinds, an empty
        # one (the first task's output) among them.
        text = logs[0]["text"]
        if "TASK 2 : " + WAITING_TASK not in text.replace("\u2028", "\n").split("\n"):
            problems.append("the log area does not show the second task yet: %r" % text)
        else:
            problems.extend(line_problems(text, logs[0]["lines"]))
    return problems


def document(folder):
    """Three tasks: one at once, one that sleeps until the test ends it, one never reached."""
    sleeper = folder / "sleeper.sh"
    sleeper.write_text("echo $$ > '%s'\nexec sleep 300\n" % (folder / "sleeper.pid"))
    path = folder / "tasks.json"
    path.write_text(json.dumps({
        "title": TITLE, "description": DESCRIPTION, "canclose": True,
        "tasks": [{"description": "first task", "command": "true"},
                  {"description": WAITING_TASK, "command": "sh '%s'" % sleeper},
                  {"description": "third task", "command": "true"}]}))
    return path


def show_log_area(display, pid):
    """Shift+Ctrl typed into the program's window (given the focus: there is no window manager),
    as a user shows the log area; hidden, it takes no lines."""
    subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name",
                    "^%s$" % TITLE, "windowfocus", "--sync", "key", "ctrl+shift"],
                   env=dict(os.environ, DISPLAY=display), timeout=30, check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def end(process):
    """A termination as a user's, then a kill if it does not end in time."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def run_in_session(program):
    with tempfile.TemporaryDirectory(prefix="velmora-a11y-") as scratch:
        folder = Path(scratch)
        server, display = start_xvfb()
        process = None
        try:
            environment = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
            environment.pop("WAYLAND_DISPLAY", None)
            process = subprocess.Popen([program, "--json=" + str(document(folder))],
                                       env=environment)
            deadline = time.monotonic() + DEADLINE_SECONDS
            problems = ["the program's accessible tree was never read"]
            windows = []
            log_shown = False
            while time.monotonic() < deadline and process.poll() is None:
                try:
                    windows = program_windows(process.pid)
                    problems = problems_in(windows)
                except Exception as error:  # a tree still being built, or the bus not yet up
                    problems = ["reading the tree failed: %r" % error]
                if not problems:
                    break
                if windows and not log_shown:
                    show_log_area(display, process.pid)
                    log_shown = True
                time.sleep(0.2)
            if process.poll() is not None:
                problems.append("the program ended early with status %d" % process.returncode)
            if problems:
                print("the accessible tree last read:\n" + json.dumps(windows, indent=1))
                print("\n".join(problems))
                return 1
            print("window, labels, progress bar, log area and its lines as expected")
            return 0
        finally:
            if process is not None:
                end(process)
            pid_file = folder / "sleeper.pid"
            if pid_file.exists():
                try:
                    os.kill(int(pid_file.read_text()), signal.SIGKILL)
                except (ProcessLookupError, ValueError):
                    pass
            server.terminate()
            server.wait()


def main():
    program = sys.argv[-1]
    if IN_SESSION in sys.argv:
        return run_in_session(program)
    missing = missing_parts()
    if missing:
        print("velmora: skipped, the AT-SPI test needs: " + ", ".join(missing))
        return SKIPPED
    return subprocess.call(["dbus-run-session", "--", sys.executable, __file__, IN_SESSION,
                            program])


if __name__ == "__main__":
    sys.exit(main())
