# Bash completion for ilbmtool(1): the commands, each command's options, the
# values of --format, --png-compression, --depth and --background, folders
# after -o, file names elsewhere.
# Installed as share/bash-completion/completions/ilbmtool; without the
# bash-completion package, "source" this file from ~/.bashrc.

# The options of each command, as "ilbmtool COMMAND --help" lists them.
_ilbmtool_options() {
  case $1 in
    info) echo "-h --help --page --json --chunks" ;;
    decode) echo "-h --help --page --all-pages --format --opaque --png-compression -o --output-dir -j --jobs -q --quiet" ;;
    encode) echo "-h --help --depth --raw --force --dither --background --cat --append --insert --replace --in-place --no-wait -o --output-dir -j --jobs -q --quiet" ;;
    delete) echo "-h --help --page --in-place --no-wait" ;;
    repair) echo "-h --help --dry-run --unmark --no-wait" ;;
  esac
}

# COMPREPLY from a list of words, or from compgen's other actions.
_ilbmtool_reply() {
  mapfile -t COMPREPLY < <(compgen "$@")
}

_ilbmtool() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local command="" i
  # --format=png: bash splits the word at "=", so the option is two back.
  if [ "$cur" = "=" ]; then
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    cur=""
  elif [ "$prev" = "=" ] && [ "$COMP_CWORD" -ge 2 ]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      info | decode | encode | delete | repair)
        command=${COMP_WORDS[i]}
        break
        ;;
    esac
  done
  if [ -z "$command" ]; then
    _ilbmtool_reply -W "info decode encode delete repair -h --help --version" -- "$cur"
    return
  fi
  case $prev in
    --format)
      # The tool's table (hosts/ilbmtool/formats/output_format.h), as its --help
      # lists it; tests/ilbmtool/completion_test.sh holds them equal.
      _ilbmtool_reply -W "png ppm pgm pam pnm" -- "$cur"
      return
      ;;
    --png-compression)
      _ilbmtool_reply -W "fast default small" -- "$cur"
      return
      ;;
    --depth)
      _ilbmtool_reply -W "1 2 3 4 5 6 7 8 24" -- "$cur"
      return
      ;;
    --background)
      # The names of hosts/ilbmtool/formats/alpha.cpp, as the tool's refusal of an
      # unknown one lists them (tests/ilbmtool/completion_test.sh); #rrggbb
      # is typed.
      _ilbmtool_reply -W "black white gray red green blue" -- "$cur"
      return
      ;;
    -o | --output-dir)
      compopt -o filenames 2>/dev/null
      _ilbmtool_reply -d -- "$cur"
      return
      ;;
    --page | --insert | --replace | -j | --jobs)
      COMPREPLY=() # a number
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    _ilbmtool_reply -W "$(_ilbmtool_options "$command")" -- "$cur"
    return
  fi
  compopt -o filenames 2>/dev/null
  _ilbmtool_reply -f -- "$cur"
}

complete -F _ilbmtool ilbmtool
