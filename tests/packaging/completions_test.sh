#!/usr/bin/env bash
# The shell completions of packaging/completions, each loaded in its own shell (bash with
# bash-completion, zsh with compinit, fish): every shell offers exactly the option names of
# `velmora --help`, so that the two never drift apart, and completes the task document (the
# operand, `--json=` and `-j`) with the .json files (and folders) of the folder, not other
# files, and "demo" as the first argument only.
# Usage: completions_test.sh SOURCE_DIR PROGRAM
set -euo pipefail

source_dir="$(realpath "$1")"
program="$(realpath "$2")"
completions="$source_dir/packaging/completions"
source "$(dirname "${BASH_SOURCE[0]}")/failures.sh"

missing=()
[ -f /usr/share/bash-completion/bash_completion ] || missing+=(bash-completion)
command -v zsh >/dev/null 2>&1 || missing+=(zsh)
command -v fish >/dev/null 2>&1 || missing+=(fish)
if [ "${#missing[@]}" -ne 0 ]; then
  echo "skipped: missing the Debian packages ${missing[*]} (scripts/test.sh installs them)"
  exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The folder the completions look in: one task document, one other file, one folder.
mkdir -p "$work/here/jobs"
touch "$work/here/tasks.json" "$work/here/notes.txt"
cd "$work/here"

# The option names of the usage text's "Options:" section: its entry lines are indented by at
# most six blanks and their term ends at the first two blanks; "--console=log" names --console.
usage_options() {
  "$program" --help | awk '
    /^[^ ]/ { inside = ($0 == "Options:"); next }
    inside && match($0, /^ +-/) && RLENGTH <= 7 { sub(/^ +/, ""); sub(/  .*/, ""); print }' |
    grep -oE -- '(^|[ ,])--?[A-Za-z][A-Za-z-]*' | tr -d ' ,' | sort -u
}

# complete_SHELL LINE: the words the shell offers for LINE (the cursor at its end), one a line
# (fish's with the "--name=" they complete after).
complete_bash() {
  bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    COMP_LINE="$2"
    COMP_POINT=${#COMP_LINE}
    # The words as readline splits them: "=" is a word of its own (COMP_WORDBREAKS).
    read -ra COMP_WORDS <<<"${COMP_LINE//=/ = }"
    [[ $COMP_LINE == *[\ =] ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _velmora velmora "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    printf "%s\n" "${COMPREPLY[@]}"' bash "$completions/velmora.bash" "$1"
}
# zsh's completion system runs in an interactive zsh on a pseudo terminal (zsh/zpty); compadd
# is wrapped to print every match it adds, then a key bound to the completion and a mark after
# it is typed after the line. The line is cleared only once the mark shows: keys typed ahead
# would cut the completion short. The marks are printed from split words ("<rea""dy>"), so
# that the echo of the line typed does not match them.
complete_zsh() {
  timeout 60 zsh -f -c '
    zmodload zsh/zpty
    zpty -b session zsh -f -i
    zpty -w session "PS1= RPS1=; fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D"
    zpty -w session "compadd() { local -a found; builtin compadd -O found \"\$@\";
      local m; for m in \$found; do print -r -- \"<match>\$m\"; done; builtin compadd \"\$@\"; }"
    zpty -w session "complete-then-mark() { zle complete-word; print -r -- \"<comp\"\"leted>\"; }"
    zpty -w session "zle -N complete-then-mark; bindkey \"^X^T\" complete-then-mark"
    zpty -w session "zstyle \":completion:*\" menu no; print -r -- \"<rea\"\"dy>\""
    zpty -r -m session out "*<ready>*"
    zpty -w -n session "$2"$'\''\C-x\C-t'\''
    zpty -r -m session completed "*<completed>*"
    zpty -w session $'\''\C-u'\''"print -r -- \"<done>\""
    zpty -r -m session out "*<done>*<done>*"
    zpty -d session
    print -r -- "$completed" | grep -a -o "<match>[^[:cntrl:]]*" | sed "s/^<match>//"' \
    zsh "$completions" "$1"
}
complete_fish() {
  fish --no-config -c 'source $argv[1]; complete -C $argv[2]' "$completions/velmora.fish" "$1" |
    cut -f1
}

expected="$(usage_options)"
[ "$(wc -l <<<"$expected")" -ge 5 ] && grep -qx -- --console <<<"$expected" ||
  fail "the usage text's options were not read: [$expected]"
for shell in bash zsh fish; do
  offered="$(complete_"$shell" "velmora -" | sed 's/=.*//' | sort -u)"
  if [ "$offered" = "$expected" ]; then
    echo "ok: $shell offers the options of --help"
  else
    fail "$shell's options differ from --help's (- --help, + $shell):"
    diff <(echo "$expected") <(echo "$offered") | grep '^[<>]' | sed 's/^</-/; s/^>/+/' || true
  fi
  grep -qx -- --console <<<"$offered" && echo "ok: $shell offers --console" ||
    fail "$shell does not offer --console"
  # The line typed, then what must be offered (the .json file and the folder, not notes.txt;
  # "demo" as the first argument only).
  for case in "velmora --json=|jobs tasks.json" "velmora -j |jobs tasks.json" \
    "velmora --console --json=|jobs tasks.json" "velmora |demo jobs tasks.json" \
    "velmora --console |jobs tasks.json" "velmora --live t|tasks.json"; do
    line="${case%|*}"
    offered="$(complete_"$shell" "$line" | sed -E 's/^--[a-z-]+=//; s:/$::' | sort -u | xargs)"
    [ "$offered" = "${case#*|}" ] && echo "ok: $shell completes [$line]" ||
      fail "$shell completes [$line] with [$offered], not [${case#*|}]"
  done
done

[ "$failures" -eq 0 ] || exit 1
