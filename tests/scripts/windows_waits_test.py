#!/usr/bin/env python3
"""Checks that no source built for Windows waits through libstdc++'s atomic waits.

The MinGW build's libstdc++ 12 waits on an atomic through a shared table of condition
variables that can miss a wake-up: a std::latch in a test and a stop callback's removal in the
program both hung under Wine now and then. So the sources that the Windows build compiles (all
of src/, tests/ and bench/ but the POSIX and Qt ones) use a mutex and a condition variable
instead (docs/windows.md).
Usage: windows_waits_test.py SOURCE_DIR
"""
import re
import sys
from pathlib import Path

root = Path(sys.argv[1])
forbidden = re.compile(
    r"#\s*include\s*<(latch|barrier|semaphore)>"
    r"|\bstd::(latch|barrier|counting_semaphore|binary_semaphore|stop_callback"
    r"|condition_variable_any)\b"
    r"|\.(wait|notify_one|notify_all)\s*\(\s*[^()]*memory_order")


def built_for_windows(file):
    if "qt" in file.relative_to(root).parts[:-1]:
        return False
    return not re.search(r"_posix(_test)?\.(cpp|h)$", file.name)


faults = []
for folder in ("src", "tests", "bench"):
    for file in sorted((root / folder).rglob("*")):
        if file.suffix not in (".h", ".cpp") or not file.is_file() or not built_for_windows(file):
            continue
        for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
            if not line.lstrip().startswith("//") and forbidden.search(line):
                faults.append(f"{file.relative_to(root)}:{number}: {line.strip()}")
if faults:
    print("atomic waits in sources built for Windows:")
    print("\n".join(faults))
    sys.exit(1)
print("no atomic waits in the sources built for Windows")
