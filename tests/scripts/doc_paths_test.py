#!/usr/bin/env python3
"""Checks that every repository path that the docs cite exists.

The docs are HACKING.md, README.md and the Markdown files of docs/. A path is looked for in
three places, never in the prose around them: the targets of Markdown links, the inline code
spans (`...`) and the lines of fenced code blocks. Each of those is split at blanks into words,
and a word is a cited path when, after the brackets, quotes and trailing punctuation around it
are taken off:

- it is a link target: relative to the folder of the file that holds it, as Markdown renders it
  (a URL, a pure "#anchor" and the part from "#" on are left out);
- else it holds a slash and its first component is a top-level entry of the repository:
  relative to the repository (a leading "./" is dropped);
- else it holds a slash and its first component is a folder of src/, or it names a C++ source
  (.h, .cpp, .ui, .qrc): relative to src/, the way the includes and HACKING.md's map name
  sources.

A word of the form `file:Function` (or `file:line`) is checked for its file part. Placeholders
stand for any text within one component: `<name>`, `*` and `...` match what a shell glob's `*`
matches, and `{h,cpp}` means each of its alternatives, every one of which must exist. Not
checked: build outputs (a first component `build`), absolute and home paths
(`/usr/share/...`, `~/...`), options (`--json=FILE`), words holding a variable
(`$XDG_STATE_HOME/...`) or a backslash (Windows paths), and words without a slash
(`velmora.exe`, `tasks.json`), which name files the program makes as often as files here.

What exists is what git knows in the work tree: the tracked files and the new ones it does not
ignore, so that an empty folder left behind by a move does not keep its old path alive (the
whole tree when git cannot tell). A folder exists when a file below it does.

Usage: doc_paths_test.py SOURCE_DIR. Prints each missing path with the file and line that
cite it, and fails when one is missing or when HACKING.md or README.md cites no path at all.
"""
import os
import re
import subprocess
import sys
from pathlib import Path

root = Path(sys.argv[1]).resolve()


def repository_files():
    """The files of the work tree, as paths relative to the root with "/" between components."""
    try:
        command = ["git", "-C", str(root), "ls-files", "-z", "--cached", "--others",
                   "--exclude-standard"]
        listed = subprocess.run(command, check=True, capture_output=True).stdout
        names = listed.decode("utf-8").split("\0")
        return {name for name in names if name and (root / name).is_file()}
    except (OSError, subprocess.CalledProcessError):
        return {path.relative_to(root).as_posix() for path in root.rglob("*")
                if path.is_file() and path.relative_to(root).parts[0] not in ("build", ".git")}


files = repository_files()
folders = {"/".join(name.split("/")[:depth]) for name in files
           for depth in range(1, name.count("/") + 1)}
top_entries = {name.split("/", 1)[0] for name in files}
src_folders = {name.split("/")[1] for name in files
               if name.startswith("src/") and name.count("/") > 1}
source_suffixes = (".h", ".cpp", ".ui", ".qrc")

fence = re.compile(r"^\s*(```|~~~)")
code_span = re.compile(r"(`+)(.+?)\1", re.S)
link = re.compile(r"\[[^\]]*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")


def cited_words(text):
    """(line number, word, whether it is a link target) of every word a Markdown text cites."""
    in_fence = False
    paragraph = []  # (line number, text) of the lines outside fences since the last blank line
    for number, line in enumerate(text.splitlines() + [""], 1):
        if fence.match(line):
            in_fence = not in_fence
            continue
        if in_fence:
            for word in line.split():
                yield number, word, False
            continue
        if line.strip():
            paragraph.append((number, line))
            continue
        # A code span or a link may go on over a line break, never past a paragraph's end.
        joined = "\n".join(part for _, part in paragraph)
        ends = []
        for _, part in paragraph:
            ends.append((ends[-1] if ends else -1) + len(part) + 1)

        def line_of(offset):
            return next(paragraph[i][0] for i, end in enumerate(ends) if end >= offset)

        outside = []
        last = 0
        for match in code_span.finditer(joined):
            outside.append(joined[last:match.start()] + " " * len(match.group(0)))
            last = match.end()
            for word in match.group(2).split():
                yield line_of(match.start()), word, False
        outside.append(joined[last:])
        for match in link.finditer("".join(outside)):
            yield line_of(match.start()), match.group(1), True
        paragraph = []


def trimmed(word):
    word = word.strip("()[]\"'`,;")
    return word if word.endswith("...") else word.rstrip(".:")


def expansions(pattern):
    """The pattern with its first {a,b} replaced by each alternative, recursively."""
    match = re.search(r"\{([^{}]*)\}", pattern)
    if not match:
        return [pattern]
    head, tail = pattern[:match.start()], pattern[match.end():]
    return [expanded for alternative in match.group(1).split(",")
            for expanded in expansions(head + alternative + tail)]


def exists(path):
    """Whether every alternative of `path` (relative to the root) names a file or a folder."""
    pattern = re.sub(r"<[^<>]*>|\.\.\.|…", "*", path)
    for alternative in expansions(pattern):
        alternative = alternative.rstrip("/")
        if "*" in alternative:
            wanted = re.compile("".join("[^/]*" if part == "*" else re.escape(part)
                                        for part in re.split(r"(\*)", alternative)) + r"\Z")
            if not any(wanted.match(name) for name in files | folders):
                return False
        elif alternative not in files and alternative not in folders:
            return False
    return True


def repository_path(word, is_link, document):
    """The path that `word` cites, relative to the root, or None when it cites none."""
    if is_link:
        if re.match(r"[a-z][a-z0-9+.-]*:", word) or word.startswith("#"):
            return None
        target = word.split("#", 1)[0]
        resolved = os.path.normpath(os.path.join(os.path.dirname(document), target))
        return None if resolved.startswith("..") else resolved.replace(os.sep, "/")
    path = trimmed(word)
    if "/" not in path or re.match(r"[a-z][a-z0-9+.-]*://", path):
        return None
    path = path.split(":", 1)[0]
    while path.startswith("./"):
        path = path[2:]
    if (not path or path.startswith(("/", "~", "-")) or "$" in path or "\\" in path
            or path.split("/", 1)[0] == "build"):
        return None
    first = path.split("/", 1)[0]
    if first in top_entries:
        return path
    if first == "..":
        return None
    if first in src_folders or path.endswith(source_suffixes):
        return "src/" + path
    return None


documents = ["HACKING.md", "README.md"] + sorted(
    name for name in files if name.startswith("docs/") and name.endswith(".md"))
faults = []
total = 0
for document in documents:
    cited = 0
    text = (root / document).read_text(encoding="utf-8")
    for number, word, is_link in cited_words(text):
        path = repository_path(word, is_link, document)
        if path is None:
            continue
        cited += 1
        if not exists(path):
            faults.append(f"{document}:{number}: {word} -> {path} does not exist")
    total += cited
    if cited == 0 and document in ("HACKING.md", "README.md"):
        faults.append(f"{document}: cites no path at all")

for fault in faults:
    print(fault)
print(f"{total} cited paths in {len(documents)} documents, {len(faults)} faults")
sys.exit(1 if faults else 0)
