#!/usr/bin/env python3
"""The task document's schema and the program agree on a task's options.

Usage: task_options_schema_test.py SOURCE_DIR PROGRAM

For each member of a task's options (given, absent, of a wrong type or value, a document
default the task overrides), the document is valid against docs/task-document.schema.json
exactly when `PROGRAM --check` finds no flag in it (exit status 0, else 1). Whether a work
folder exists is a fact of the machine, not of the document, so every "workdir" used here exists.
Needs Debian's python3-jsonschema."""
import json
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(sys.argv[1])
PROGRAM = sys.argv[2]

# (name, the task's option members, the document's defaults, valid)
CASES = [
    ("nothing", {}, {}, True),
    ("workdir given", {"workdir": "."}, {}, True),
    ("workdir as a default", {}, {"workdir": "."}, True),
    ("workdir a number", {"workdir": 5}, {}, False),
    ("workdir empty", {"workdir": ""}, {}, False),
    ("workdir default overridden", {"WorkDir": "."}, {"workdir": "/"}, True),
    ("env given", {"env": {"VELMORA_A": "1", "VELMORA_B": None}}, {}, True),
    ("env empty", {"env": {}}, {}, True),
    ("env a text", {"env": "A=1"}, {}, False),
    ("env a number value", {"env": {"A": 1}}, {}, False),
    ("env a name with =", {"env": {"A=B": "x"}}, {}, False),
    ("env an empty name", {"env": {"": "x"}}, {}, False),
    ("env a zero byte", {"env": {"A": "x\u0000y"}}, {}, False),
    ("env default overridden", {"ENV": {"A": "task"}}, {"env": {"A": "doc"}}, True),
    ("env default wrong", {"env": {"A": "task"}}, {"env": [1]}, False),
    ("timeout given", {"timeout": 10}, {}, True),
    ("timeout a fraction", {"timeout": 0.25}, {}, True),
    ("timeout a text", {"timeout": "ten"}, {}, False),
    ("timeout zero", {"timeout": 0}, {}, False),
    ("timeout negative", {"timeout": -1}, {}, False),
    ("timeout a Boolean", {"timeout": True}, {}, False),
    ("timeout default overridden", {"Timeout": 30}, {"timeout": 0.1}, True),
    ("timeout default wrong, overridden", {"timeout": 30}, {"timeout": "ten"}, False),
    ("input given", {"input": "yes\n"}, {}, True),
    ("input a number", {"input": 5}, {}, False),
    ("input null", {"input": None}, {}, False),
    ("input default overridden", {"INPUT": "task"}, {"input": "doc"}, True),
    ("shell given", {"shell": True}, {}, True),
    ("shell a text", {"shell": "yes"}, {}, False),
    ("shell a number", {"shell": 1}, {}, False),
    ("shell default overridden", {"Shell": False}, {"shell": True}, True),
    ("stoponfailure given", {"stoponfailure": True}, {}, True),
    ("stoponfailure a text", {"stoponfailure": "no"}, {}, False),
    ("stoponfailure default overridden", {"StopOnFailure": False}, {"stoponfailure": True}, True),
    ("an unknown member", {"workdri": "."}, {}, False),
]


class Agreement(unittest.TestCase):
    def test_schema_and_check_agree(self):
        import jsonschema  # Debian's python3-jsonschema
        schema = json.loads((SOURCE / "docs" / "task-document.schema.json").read_text())
        validator = jsonschema.Draft202012Validator(schema)
        with tempfile.TemporaryDirectory() as folder:
            for name, task, defaults, valid in CASES:
                with self.subTest(name):
                    document = dict({"title": "t", "description": "d", "canclose": True,
                                     "tasks": [dict({"description": "d", "command": "sh -c true"},
                                                    **task)]},
                                    **defaults)
                    errors = [error.message for error in validator.iter_errors(document)]
                    self.assertEqual(not errors, valid, errors)
                    path = Path(folder) / "tasks.json"
                    path.write_text(json.dumps(document))
                    check = subprocess.run([PROGRAM, "--check", f"--json={path}"],
                                           capture_output=True, text=True, timeout=60)
                    self.assertEqual(check.returncode, 0 if valid else 1, check.stdout)
                    self.assertEqual("  Flag: " in check.stdout, not valid, check.stdout)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
