#!/usr/bin/env python3
"""Checks the example task documents and the documents shown in the guide.

Usage: examples_test.py schema SOURCE_DIR
           every example and every ```json block of docs/task-document.md is valid against
           docs/task-document.schema.json, and the schema rejects documents that would not run
       examples_test.py run SOURCE_DIR PROGRAM
           PROGRAM runs every example headless with the exit status meant for it
Needs Debian's python3-jsonschema for the first form."""
import json
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

# The exit status each example is meant to end with; a new example must be added here.
EXPECTED_STATUS = {
    "plain_run.json": 0,
    "no_early_close.json": 0,
    "second_task_fails.json": 1,
    "set_up_workstation.json": 1,
}

TASK = {"description": "d", "command": "true"}

# Documents the schema must reject, each with the reason the program would not run it well.
REJECTED = [
    ("no tasks array", {"title": "t", "description": "d", "canclose": True}),
    ("no title", {"description": "d", "canclose": True, "tasks": [TASK]}),
    ("task without command", {"title": "t", "description": "d", "canclose": True,
                              "tasks": [{"description": "d"}]}),
    ("task without description", {"title": "t", "description": "d", "canclose": True,
                                  "tasks": [{"command": "true"}]}),
    ("blank command", {"title": "t", "description": "d", "canclose": True,
                       "tasks": [{"description": "d", "command": "  "}]}),
    ("task given as a text", {"title": "t", "description": "d", "canclose": True,
                              "tasks": ["uname -a"]}),
    ("task given as an array", {"title": "t", "description": "d", "canclose": True,
                                "tasks": [["d", "true"]]}),
    ("canclose as a text", {"title": "t", "description": "d", "canclose": "no",
                            "tasks": [TASK]}),
    ("title in another case, wrong type", {"title": "t", "TITLE": 5, "description": "d",
                                           "canclose": True, "tasks": [TASK]}),
    ("command in another case, wrong type", {"title": "t", "description": "d",
                                             "canclose": True,
                                             "tasks": [{"description": "d", "command": "x",
                                                        "Command": False}]}),
    ("top-level array", [TASK]),
    ("an unknown task member", {"title": "t", "description": "d", "canclose": True,
                                "tasks": [dict(TASK, note="n")]}),
    ("a timeout of a text", {"title": "t", "description": "d", "canclose": True,
                             "tasks": [dict(TASK, timeout="ten")]}),
]

# Documents the schema must accept although they differ from the examples.
ACCEPTED = [
    ("members in another case as well", {"title": "t", "Title": "T", "description": "d",
                                         "canclose": False, "tasks": [TASK]}),
    ("other members", {"$schema": "x", "title": "t", "description": "d", "canclose": True,
                       "comment": 1, "tasks": [TASK]}),
    ("no tasks", {"title": "t", "description": "d", "canclose": True, "tasks": []}),
]


def examples(source):
    return sorted((source / "examples").glob("*.json"))


def guide_documents(source):
    text = (source / "docs" / "task-document.md").read_text(encoding="utf-8")
    return re.findall(r"^```json\n(.*?)^```$", text, flags=re.MULTILINE | re.DOTALL)


def check_schema(source):
    import jsonschema  # Debian's python3-jsonschema

    schema = json.loads((source / "docs" / "task-document.schema.json").read_text())
    validator_class = jsonschema.Draft202012Validator
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    failures = []

    documents = [(path.name, json.loads(path.read_text(encoding="utf-8")))
                 for path in examples(source)]
    blocks = guide_documents(source)
    if len(examples(source)) < 3 or len(blocks) < 2:
        failures.append(f"expected the three examples and the guide's documents, found "
                        f"{len(documents)} examples and {len(blocks)} json blocks")
    documents += [(f"task-document.md json block {n}", json.loads(block))
                  for n, block in enumerate(blocks, 1)]
    documents += [(f"accepted case: {name}", document) for name, document in ACCEPTED]
    for name, document in documents:
        for error in validator.iter_errors(document):
            failures.append(f"{name}: {error.json_path}: {error.message}")
    for name, document in REJECTED:
        if validator.is_valid(document):
            failures.append(f"rejected case passed the schema: {name}")
    return failures


def check_runs(source, program):
    failures = []
    found = {path.name for path in examples(source)}
    if found != set(EXPECTED_STATUS):
        failures.append(f"examples {sorted(found)} differ from the table "
                        f"{sorted(EXPECTED_STATUS)}")
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    for path in examples(source):
        if path.name not in EXPECTED_STATUS:
            continue
        # A scratch folder as current folder and home: the example leaves nothing behind.
        with tempfile.TemporaryDirectory() as scratch:
            environment["HOME"] = scratch
            result = subprocess.run([program, f"--json={path}"], cwd=scratch, env=environment,
                                    capture_output=True, timeout=120, check=False)
        if result.returncode != EXPECTED_STATUS[path.name]:
            failures.append(f"{path.name}: exit status {result.returncode}, expected "
                            f"{EXPECTED_STATUS[path.name]}; standard error: {result.stderr!r}")
        elif result.stdout or result.stderr:
            failures.append(f"{path.name}: printed {result.stdout + result.stderr!r}, "
                            f"expected nothing")
        else:
            print(f"ok: {path.name} ended with status {result.returncode}")
    return failures


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("schema", "run") or (
            sys.argv[1] == "run" and len(sys.argv) != 4):
        sys.exit(__doc__)
    source = Path(sys.argv[2]).resolve()
    if sys.argv[1] == "schema":
        failures = check_schema(source)
    else:
        failures = check_runs(source, str(Path(sys.argv[3]).resolve()))
    for failure in failures:
        print(f"FAIL: {failure}")
    if failures:
        sys.exit(1)
    print(f"{sys.argv[1]}: all checks passed")


if __name__ == "__main__":
    main()
