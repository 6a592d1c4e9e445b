#!/usr/bin/env python3
"""Drops the paragraph macros that scdoc writes where no paragraph begins.

scdoc puts ".P" after every section heading and between blocks; mandoc -Tlint warns about
each one that starts no text ("PP after SH", "PP empty"). Reads the page on standard input
and writes it on standard output.
"""
import sys

# Macros before which a paragraph break says nothing: they begin or end a block themselves
# (an indented block, .RS, is not one: the break before it shows as a blank line).
BLOCK_MACROS = (".SH", ".SS", ".P", ".PP", ".TP", ".RE", ".IP", ".TH")


def macro(line):
    return line.split(" ", 1)[0] if line.startswith(".") else ""


def tidy(lines):
    # A break that ends an indented block belongs after the block's end, where text follows.
    lines = list(lines)
    for index in range(len(lines) - 1):
        if macro(lines[index]) in (".P", ".PP") and macro(lines[index + 1]) == ".RE":
            lines[index], lines[index + 1] = lines[index + 1], lines[index]
    kept = []
    for index, line in enumerate(lines):
        if macro(line) in (".P", ".PP"):
            before = macro(kept[-1]) if kept else ".TH"
            following = next((l for l in lines[index + 1:] if l.strip()), "")
            if before in (".SH", ".SS", ".TH", ".P", ".PP") or not following or macro(
                    following) in BLOCK_MACROS:
                continue
        kept.append(line)
    return kept


def main():
    lines = sys.stdin.read().split("\n")
    sys.stdout.write("\n".join(tidy(lines)))


if __name__ == "__main__":
    main()
