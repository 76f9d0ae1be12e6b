#!/usr/bin/env bash
# ilbmtool's bash completion, run as bash runs it at a Tab: the commands,
# each command's options and the values of --format are those that the
# built tool's --help lists (the format names from the tool's one table of
# them), the --background colours those its refusal of another names; the
# values of --depth, folders after -o, file names elsewhere.
#   completion_test.sh ILBMTOOL COMPLETION_FILE WORK_DIR
set -euo pipefail
tool=$1 completion=$2 work=$3
rm -rf "$work"
mkdir -p "$work/out dir" "$work/png"
touch "$work/a.iff" "$work/a b.iff" "$work/pic.png"
cd "$work"
# shellcheck source=/dev/null
source "$completion"
failures=0

# complete_line LINE: the sorted completions of LINE's last word, one a line
# (a LINE ending in a space completes an empty word).
complete_line() {
  local line=$1
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _ilbmtool 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

# expect LINE WORD...: the completions of LINE are exactly the WORDs.
expect() {
  local line=$1 got want
  shift
  got=$(complete_line "$line")
  want=$(printf '%s\n' "$@" | LC_ALL=C sort)
  if [ "$got" != "$want" ]; then
    echo "'$line<Tab>' gave: ${got//$'\n'/ }"
    echo "    expected: ${want//$'\n'/ }"
    failures=$((failures + 1))
  fi
}

commands=$("$tool" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z]\+\) .*/\1/p')
# shellcheck disable=SC2086
expect "ilbmtool " $commands -h --help --version
expect "ilbmtool de" decode delete
for command in $commands; do
  options=$("$tool" "$command" --help |
    sed -n '/^Options:/,/^$/s/^  \(-[^ ]*\).*/\1/p' | tr ',' ' ')
  # shellcheck disable=SC2086
  expect "ilbmtool $command -" $options
  # Options come before or after the files.
  # shellcheck disable=SC2086
  expect "ilbmtool $command a.iff -" $options
done
expect "ilbmtool decode --all" --all-pages
# "--format FORMAT  output format: png, ppm, pgm, pam or pnm (PGM ...)".
kinds=$("$tool" decode --help |
  sed -n 's/^ *--format .*output format: \([^(]*\) (.*/\1/p' |
  sed 's/,//g; s/ or / /')
[ -n "$kinds" ] || { echo "decode --help lists no output formats"; exit 1; }
# shellcheck disable=SC2086
expect "ilbmtool decode a.iff x.png --format " $kinds
# shellcheck disable=SC2046,SC2086
expect "ilbmtool decode a.iff x --format = p" $(printf '%s\n' $kinds | grep '^p')
expect "ilbmtool encode pic.png a.iff --depth " 1 2 3 4 5 6 7 8 24
expect "ilbmtool encode --depth 2" 2 24
# The names the tool's refusal of an unknown colour lists ("... use #rrggbb
# or black, white, ...").
colours=$({ "$tool" encode pic.png a.iff --background nope 2>&1 || true; } |
  sed -n 's/.*#rrggbb or \([^(]*\) (.*/\1/p' | tr -d ',')
[ -n "$colours" ] || { echo "encode names no background colours"; exit 1; }
# shellcheck disable=SC2086
expect "ilbmtool encode pic.png a.iff --background " $colours
# shellcheck disable=SC2046,SC2086
expect "ilbmtool encode --background g" $(printf '%s\n' $colours | grep '^g')
expect "ilbmtool decode -o " "out dir" png
expect "ilbmtool encode --output-dir o" "out dir"
expect "ilbmtool delete a.iff --page " # a number: nothing to offer
expect "ilbmtool info a" a.iff "a b.iff"
expect "ilbmtool encode p" pic.png png
expect "ilbmtool repair " a.iff "a b.iff" pic.png "out dir" png

if [ "$failures" -ne 0 ]; then
  echo "completion: $failures failed"
  exit 1
fi
echo "completion: commands, options of every command, values and file names"
