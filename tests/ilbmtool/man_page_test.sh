#!/usr/bin/env bash
# The man page names the output formats the built tool's --help names (from
# the tool's one table of them): every list in the page that names one of
# them, with or without its dot, names all of them, in the same order. It
# names every key that info --json --chunks prints, and points to no file
# of the source tree (it is installed without one), and its SYNOPSIS names
# every option of info, delete and repair.
#   man_page_test.sh ILBMTOOL MAN_PAGE
set -euo pipefail
tool=$1 page=$2

# Words of a list in prose, one space apart: "png, ppm or pnm" -> "png ppm
# pnm", and ".png, .ppm or .pnm" the same.
list_words() { sed 's/,//g; s/ or / /; s/\.\([a-z0-9]\)/\1/g' <<<"$1" | xargs; }

# "--format FORMAT  output format: png, ppm, pgm, pam or pnm (PGM ...)".
kinds=$(list_words "$("$tool" decode --help |
  sed -n 's/^ *--format .*output format: \([^(]*\) (.*/\1/p')")
[ -n "$kinds" ] || { echo "decode --help lists no output formats"; exit 1; }

# The page as running text: a font request gives its words (".BR png ," is
# "png,"), any other request nothing, "\-" is "-".
text=$(sed -e 's/\\-/-/g' \
  -e '/^\.[BI][RI]\{0,1\} /{s///;b words' -e '}' \
  -e 's/^\..*//' -e ':words' -e 's/ \([,.;:)]\)$/\1/' "$page" | tr '\n' ' ')

names_a_kind() {
  local word
  for word in $1; do
    [[ " $kinds " == *" $word "* ]] && return 0
  done
  return 1
}

failures=0 lists=0
while IFS= read -r list; do
  words=$(list_words "$list")
  names_a_kind "$words" || continue
  lists=$((lists + 1))
  if [ "$words" != "$kinds" ]; then
    echo "the man page lists \"$list\"; the tool writes: $kinds"
    failures=$((failures + 1))
  fi
done < <(grep -oE '(\.?[a-z0-9]+, )+\.?[a-z0-9]+ or \.?[a-z0-9]+' <<<"$text")

# Keys: of a picture the tool encodes itself, and of a file it cannot read.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'P6\n2 1\n255\n\0\0\0\377\377\377' >"$work/two.ppm"
"$tool" encode "$work/two.ppm" "$work/two.iff"
keys=$({ "$tool" info --json --chunks "$work/two.iff" "$work/none.iff" || true; } |
  grep -oE '"[A-Za-z]+":' | tr -d '":' | sort -u)
[ -n "$keys" ] || { echo "info --json printed no keys"; exit 1; }
for key in $keys; do
  if ! grep -qw -- "$key" <<<"$text"; then
    echo "the man page does not name the JSON key $key"
    failures=$((failures + 1))
  fi
done
if grep -nE 'doc/|README' "$page" | grep -v '^[0-9]*:\.\\"'; then
  echo "the man page points into the source tree, which is not installed"
  failures=$((failures + 1))
fi
# The commands whose SYNOPSIS lists their options (decode and encode have
# "[options]").
for command in info delete repair; do
  synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH /p' "$page" |
    sed -n "/^\\.B $command\$/,/^\\.SY/p")
  for option in $("$tool" "$command" --help |
    sed -n '/^Options:/,/^$/s/^  \(--[a-z-]*\).*/\1/p' | grep -v -e --help); do
    grep -qF -- "${option//-/\\-}" <<<"$synopsis" || {
      echo "the SYNOPSIS of $command lacks $option"
      failures=$((failures + 1))
    }
  done
done

if [ "$lists" -eq 0 ]; then
  echo "the man page lists no output formats"
  exit 1
fi
if [ "$failures" -ne 0 ]; then
  echo "man page: $failures lists, keys or options differ from the tool's"
  exit 1
fi
echo "man page: its $lists lists of output formats, the JSON keys and the options in its SYNOPSIS are the tool's"
