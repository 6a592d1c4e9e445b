# bash completion for velmora(1): the options of `velmora --help`, .json files (and folders) for
# the task document (the operand or --json) and the reports, folders for the base directory,
# the words of the values.
# Installed in bash-completion's completionsdir, where it is loaded on the first <Tab>.
# shellcheck shell=bash

_velmora() {
  # shellcheck disable=SC2034 # words is _init_completion's, unused here
  local cur prev words cword split
  _init_completion -s || return

  # The long forms take their value after "=" only; the short ones also in the next word.
  if [[ $split == true ]]; then
    case $prev in
      --json | --report | --estimate-from) _filedir json ;;
      --kespbasedir) _filedir -d ;;
      --loglevel) mapfile -t COMPREPLY < <(compgen -W 'debug info' -- "$cur") ;;
      --console) mapfile -t COMPREPLY < <(compgen -W 'log' -- "$cur") ;;
    esac
    return
  fi
  case $prev in
    -j)
      _filedir json
      return
      ;;
    -l)
      mapfile -t COMPREPLY < <(compgen -W 'debug info' -- "$cur")
      return
      ;;
  esac

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-j --json= -l --loglevel= --kespbasedir= --report=
      --estimate-from= --console --console=log --notify --live --check -h --help --version' \
      -- "$cur")
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace
  else
    # The task document as the lone operand, and "demo" as the first argument.
    _filedir json
    [[ $cword -eq 1 ]] && mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -W 'demo' -- "$cur")
  fi
}
complete -F _velmora velmora
