#!/usr/bin/env bash
# Folder layering: each unit may include its own headers and those of the
# units below it, never one beside it or above it. Reads every tracked
# C/C++ source's #include "folder/..." lines. Units, by where a file lives:
#
#   include/               the public C headers (ilbmfilter/ in includes)
#   codec/LAYER/           what the filter and the hosts share: the format's
#                          facts (format/), the decoding kernels (decode/);
#                          included as "LAYER/..."
#   filter/LAYER/          the filter's layers, included as "LAYER/..."
#   kernel/                the stand-in kernel (vxkernel/ in includes)
#   hostside/FOLDER/       the code every host of the filter shares, one
#                          concern a folder, layers of their own
#                          (HOSTSIDE_LAYERS), included as "hostside/FOLDER/..."
#   hosts/HOST/            each host, included as "HOST/..."; ilbmtool's
#                          own folders are layers of their own (TOOL_LAYERS)
#   tests/support/         the tests' support (support/ in includes)
#   tests/HOST/            a host's tests: above that host, and they include
#                          no other host
#   tests/hosts/           the tests that hold the hosts to the same answers
#   tests/ fuzz/ bench/    the filter's and kernel's tests, fuzz targets,
#                          benchmarks
#
# Includes without a folder are local to the file's folder. Fails on the
# first broken rule of each include, printing file:line.
set -euo pipefail
cd "$(dirname "$0")/.."

# Bottom to top; units on one line share a level and include nothing of
# each other.
LAYERS=(
  "include"
  "format"
  "decode"
  "kernel iff"
  "protocol"
  "read write"
  "pages"
  "handler"
  "entry"
  "hostside"
  "support"
  "tests fuzz bench ilbmtool wasm pixbuf"
  "tests/ilbmtool tests/wasm tests/pixbuf tests/hosts"
)
HOSTS="ilbmtool wasm pixbuf"

# The host library's folders, bottom to top, by the same rule.
HOSTSIDE_LAYERS=(
  "error"
  "iff pixels"
  "driver"
  "kinds"
  "pages"
)

# ilbmtool's own folders, bottom to top, by the same rule. Its sources
# live in these folders only and name them from hosts/
# ("ilbmtool/input/ilbm_input.h").
TOOL_LAYERS=(
  "errors"
  "colour"
  "files formats"
  "input"
  "cli sample"
)

declare -A level
for i in "${!LAYERS[@]}"; do
  for unit in ${LAYERS[$i]}; do level[$unit]=$i; done
done
declare -A tool_level
for i in "${!TOOL_LAYERS[@]}"; do
  for folder in ${TOOL_LAYERS[$i]}; do tool_level[ilbmtool/$folder]=$i; done
done
# Inner levels of the units whose folders are layers of their own.
for i in "${!HOSTSIDE_LAYERS[@]}"; do
  for folder in ${HOSTSIDE_LAYERS[$i]}; do tool_level[hostside/$folder]=$i; done
done

# The unit of a tracked file, or "" for one outside the layering.
unit_of_file() {
  case $1 in
    include/*) echo include ;;
    filter/*/* | codec/*/*) cut -d/ -f2 <<<"$1" ;;
    hosts/ilbmtool/*/*) echo "ilbmtool/$(cut -d/ -f3 <<<"$1")" ;;
    hostside/*/*) echo "hostside/$(cut -d/ -f2 <<<"$1")" ;;
    hosts/*/*) cut -d/ -f2 <<<"$1" ;;
    tests/support/*) echo support ;;
    tests/ilbmtool/* | tests/wasm/* | tests/pixbuf/* | tests/hosts/*)
      cut -d/ -f1,2 <<<"$1" ;;
    tests/* | kernel/* | hostside/* | fuzz/* | bench/*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

# The unit an include names.
unit_of_include() {
  case $1 in
    ilbmfilter/*) echo include ;;
    vxkernel/*) echo kernel ;;
    ilbmtool/*/* | hostside/*/*) cut -d/ -f1,2 <<<"$1" ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

# The level of a unit: an ilbmtool folder counts as ilbmtool from outside.
level_of() {
  case $1 in
    ilbmtool/*) echo "${level[ilbmtool]}" ;;
    hostside/*) echo "${level[hostside]}" ;;
    *) echo "${level[$1]:-}" ;;
  esac
}

failed=0
fail() {
  echo "$1"
  failed=1
}
while IFS= read -r file; do
  from=$(unit_of_file "$file")
  [ -n "$from" ] || continue
  if [[ $file == hosts/ilbmtool/* && -z ${tool_level[$from]:-} ]]; then
    fail "$file: not in one of ilbmtool's folders (${TOOL_LAYERS[*]})"
    continue
  fi
  if [[ $file == hostside/* && -z ${tool_level[$from]:-} ]]; then
    fail "$file: not in one of hostside's folders (${HOSTSIDE_LAYERS[*]})"
    continue
  fi
  while IFS=: read -r line text; do
    target=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' <<<"$text")
    to=$(unit_of_include "$target")
    [ -n "$to" ] || continue
    [ "$to" != "$from" ] || continue
    where="$file:$line: $from/ includes \"$target\""
    # Inside ilbmtool and hostside their folders are the layers.
    if [[ ${from%%/*} == ${to%%/*} && ($from == ilbmtool/* || $from == hostside/*) ]]; then
      if [ -z "${tool_level[$to]:-}" ]; then
        fail "$where: no such ${to%%/*} folder"
      elif [ "${tool_level[$to]}" -ge "${tool_level[$from]}" ]; then
        fail "$where: ${to#*/}/ is not below ${from#*/}/"
      fi
      continue
    fi
    # A host's tests reach their own host only.
    if [[ $from == tests/* && $from != tests/hosts &&
      " $HOSTS " == *" ${to%%/*} "* && $from != "tests/${to%%/*}" ]]; then
      fail "$where: the tests of one host include another host"
      continue
    fi
    source_level=$(level_of "$from") target_level=$(level_of "$to")
    if [ -z "$target_level" ]; then
      fail "$where: from an undeclared folder $to/"
    elif [ "$target_level" -ge "$source_level" ]; then
      fail "$where: $to/ is not below $from/"
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(git ls-files '*.c' '*.cpp' '*.h' '*.h.in')

if [ "$failed" -ne 0 ]; then
  echo "check-layers: includes against the order (cmake/check-layers.sh)" >&2
  exit 1
fi
echo "check-layers: every include points down"
