#!/usr/bin/env python3
"""The built program's run report and document check, the program started offscreen.

Usage: report_program_test.py SOURCE_DIR PROGRAM
The reports are checked against docs/run-report.schema.json (Debian's python3-jsonschema).
The commands are shell scripts that leave marks in a scratch folder, so that a test can tell
what ran."""
import json
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

SOURCE = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(".")
PROGRAM = sys.argv[2] if len(sys.argv) > 2 else "velmora"


def validator():
    import jsonschema  # Debian's python3-jsonschema

    schema = json.loads((SOURCE / "docs" / "run-report.schema.json").read_text())
    jsonschema.Draft202012Validator.check_schema(schema)
    return jsonschema.Draft202012Validator(schema)


class ProgramCase(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="velmora-report-")
        self.dir = Path(self.scratch.name)
        self.report = self.dir / "report.json"
        self.validator = validator()
        self.process = None

    def tearDown(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        # A command the program left running on purpose leads its own process group.
        for pid_file in self.dir.glob("*.pid"):
            try:
                os.killpg(int(pid_file.read_text()), signal.SIGKILL)
            except (ProcessLookupError, ValueError):
                pass
        self.scratch.cleanup()

    def script(self, name, body):
        """A command running `body` in sh, which first records its process id in NAME.pid."""
        path = self.dir / (name + ".sh")
        path.write_text(f"echo $$ > '{self.dir}/{name}.pid'\n" + body.replace("DIR", str(self.dir)))
        return f"sh '{path}'"

    def document(self, tasks, canclose=False, title="Report test"):
        path = self.dir / "tasks.json"
        path.write_text(json.dumps({"title": title, "description": "d", "canclose": canclose,
                                    "tasks": tasks}))
        return str(path)

    def start(self, *arguments, environment=None):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen") if environment is None else environment
        self.process = subprocess.Popen([PROGRAM, *arguments], env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)

    def finish(self, timeout=60):
        out, err = self.process.communicate(timeout=timeout)
        return self.process.returncode, out, err

    def run_program(self, *arguments, environment=None):
        self.start(*arguments, environment=environment)
        return self.finish()

    def wait_for(self, path, timeout=30):
        deadline = time.monotonic() + timeout
        while not path.exists():
            self.assertLess(time.monotonic(), deadline, f"{path} never appeared")
            time.sleep(0.01)

    def read_report(self):
        report = json.loads(self.report.read_text(encoding="utf-8"))
        errors = sorted(self.validator.iter_errors(report), key=str)
        self.assertEqual([], [e.message for e in errors], "report not valid against the schema")
        return report

    def assert_no_temporary_file(self):
        self.assertEqual([], [p.name for p in self.dir.iterdir() if p.name.startswith(".")])


class Report(ProgramCase):
    def test_succeeding_failing_and_not_run_tasks(self):
        document = self.document([
            {"description": "says hello",
             "command": self.script("one", "printf 'hello\\n\\377'; echo 'disk nearly full' >&2")},
            "passed over",
            {"description": "fails", "command": self.script("two", "echo partial; echo why >&2; exit 4")},
            {"description": "no command"},
            {"description": "never", "command": self.script("four", "touch DIR/four-ran")},
        ])
        status, _, err = self.run_program("--json=" + document, "--report=" + str(self.report))
        self.assertEqual(status, 1)
        self.assertEqual(err, "")
        report = self.read_report()
        self.assertEqual(report["document"], document)
        self.assertEqual(report["title"], "Report test")
        self.assertEqual(report["outcome"], "ended-by-error")
        self.assertEqual(report["exit_status"], 1)
        self.assertRegex(report["version"], r"^\d+\.\d+\.\d+\.\d+$")
        self.assertGreaterEqual(report["ended"], report["started"])
        tasks = report["tasks"]
        self.assertEqual([(t["number"], t["index"], t["status"]) for t in tasks],
                         [(1, 0, "succeeded"), (2, 2, "failed"), (3, 3, "failed"), (4, 4, "not-run")])
        self.assertEqual((tasks[0]["exit_code"], tasks[0]["output"], tasks[0]["output_bytes"]),
                         (0, "hello\n\ufffd", 7))
        self.assertEqual((tasks[1]["exit_code"], tasks[1]["output"]), (4, "partial\n"))
        # The system error's line end is LF in the report, as in the log.
        self.assertEqual(tasks[1]["error"], "System error, (OS Code 4):\n : why\n")
        # Each task's standard error, a successful one's too; none for a task that never ran.
        self.assertEqual([(t["stderr"], t["stderr_bytes"], t["stderr_truncated"]) for t in tasks],
                         [("disk nearly full\n", 17, False), ("why\n", 4, False), ("", 0, False),
                          (None, None, None)])
        self.assertEqual(tasks[2]["error"], "[command] property not found")
        self.assertIsNone(tasks[2]["exit_code"])
        self.assertEqual(tasks[3]["description"], "never")
        self.assertFalse((self.dir / "four-ran").exists())
        self.assert_no_temporary_file()

    def test_output_over_one_mebibyte_keeps_its_last_mebibyte(self):
        # 1.5 MiB of three-byte characters: the last MiB begins inside one of them.
        body = "python3 -c \"import sys; sys.stdout.buffer.write('\\u20ac'.encode() * 524288)\""
        document = self.document([{"description": "big", "command": self.script("big", body)}])
        status, _, _ = self.run_program("--json=" + document, "--report=" + str(self.report))
        self.assertEqual(status, 0)
        task = self.read_report()["tasks"][0]
        self.assertEqual(task["output_bytes"], 3 * 524288)
        self.assertTrue(task["output_truncated"])
        self.assertEqual(task["output"], "\u20ac" * 349525)

    def test_standard_error_over_one_mebibyte_keeps_its_last_mebibyte(self):
        # 3 MiB of three-byte characters in small writes: the report keeps the last MiB of them,
        # in live mode too.
        body = ("python3 -c \"import sys\nfor _ in range(1048576): "
                "sys.stderr.buffer.write('\\u20ac'.encode()); sys.stderr.flush()\"")
        document = self.document([{"description": "big", "command": self.script("big", body)}])
        for live in ([], ["--live"]):
            status, _, _ = self.run_program("--json=" + document, "--report=" + str(self.report),
                                            *live)
            self.assertEqual(status, 0)
            task = self.read_report()["tasks"][0]
            self.assertEqual(task["stderr_bytes"], 3 * 1048576)
            self.assertTrue(task["stderr_truncated"])
            self.assertEqual(task["stderr"], "\u20ac" * 349525)

    def test_closed_by_interrupt_where_canclose_allows(self):
        document = self.document([
            {"description": "waits",
             "command": self.script("one", "echo so far; touch DIR/started; exec sleep 30")},
            {"description": "later", "command": self.script("two", "touch DIR/two-ran")},
        ], canclose=True)
        self.start("--json=" + document, "--report=" + str(self.report))
        self.wait_for(self.dir / "started")
        self.process.send_signal(signal.SIGINT)
        status, _, _ = self.finish()
        self.assertEqual(status, 1)
        report = self.read_report()
        self.assertEqual((report["outcome"], report["exit_status"]), ("closed", 1))
        self.assertEqual([t["status"] for t in report["tasks"]], ["interrupted", "not-run"])
        # Stopped by the interrupt, it leaves what it wrote until then.
        self.assertEqual(report["tasks"][0]["output"], "so far\n")
        self.assertFalse((self.dir / "two-ran").exists())

    def test_terminated(self):
        document = self.document([
            {"description": "waits", "command": self.script("one", "touch DIR/started; exec sleep 30")},
        ])
        self.start("--json=" + document, "--report=" + str(self.report))
        self.wait_for(self.dir / "started")
        self.process.send_signal(signal.SIGTERM)
        status, _, _ = self.finish()
        self.assertEqual(status, 128 + signal.SIGTERM)
        report = self.read_report()
        self.assertEqual((report["outcome"], report["exit_status"]), ("terminated", 143))
        self.assertEqual(report["tasks"][0]["status"], "interrupted")

    def test_no_document(self):
        missing = str(self.dir / "missing.json")
        status, _, err = self.run_program("--json=" + missing, "--report=" + str(self.report))
        self.assertEqual(status, 2)
        self.assertIn(missing, err)
        report = self.read_report()
        self.assertEqual((report["outcome"], report["title"], report["tasks"]),
                         ("no-document", None, []))

    def test_a_report_that_cannot_be_written_stops_the_run_before_it_starts(self):
        document = self.document([{"description": "a", "command": self.script("one", "touch DIR/ran")}])
        for target, reason in [(self.dir / "missing" / "r.json", "No such file or directory"),
                               (self.dir, "Is a directory")]:
            with self.subTest(target=target):
                status, out, err = self.run_program("--json=" + document, f"--report={target}")
                self.assertEqual(status, 2)
                self.assertEqual(out, "")
                self.assertEqual(err, f'velmora: cannot write the report "{target}": {reason}\n')
                self.assertFalse((self.dir / "ran").exists())
        self.assert_no_temporary_file()

    def test_an_existing_report_is_replaced_whole(self):
        self.report.write_text("x" * 100000)
        document = self.document([{"description": "a", "command": "true"}])
        status, _, _ = self.run_program("--json=" + document, "--report=" + str(self.report))
        self.assertEqual(status, 0)
        self.assertEqual(self.read_report()["outcome"], "completed")
        self.assertEqual(self.report.stat().st_mode & 0o777, 0o600)
        self.assert_no_temporary_file()


class Check(ProgramCase):
    def test_exit_statuses_without_a_display(self):
        # No display at all: the check must not need one.
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        task = {"description": "a", "command": self.script("one", "touch DIR/ran")}
        cases = [
            ("every task would run", [task, task], 0, "Result: every task would run\n"),
            ("task 2 without a command", [task, {"description": "b"}, task], 1,
             "Result: the walk would stop at task 2, tasks[1]: \"command\" is missing; "
             "1 later task would not run\n"),
        ]
        for name, tasks, expected, last_line in cases:
            with self.subTest(name):
                status, out, err = self.run_program("--check", "--json=" + self.document(tasks),
                                                    environment=environment)
                self.assertEqual((status, err), (expected, ""))
                self.assertTrue(out.endswith(last_line), out)
        (self.dir / "empty.json").write_text("{}")
        status, out, err = self.run_program("--check", f"--json={self.dir}/empty.json",
                                            environment=environment)
        self.assertEqual((status, out), (2, ""))
        self.assertEqual(err, f'velmora: The task document "{self.dir}/empty.json" is an empty object\n')
        self.assertFalse((self.dir / "ran").exists())


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
