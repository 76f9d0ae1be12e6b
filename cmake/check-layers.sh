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
#   tests/support/         the tests' support (support/ in includes), below
#                          every test
#   tests/HOST/            a host's tests: above that host; they include no
#                          other host, nor another host's tests
#   tests/hosts/           the tests that hold the hosts to the same answers:
#                          every host, but none of a host's own tests
#   tests/ fuzz/ bench/    the filter's and kernel's tests, fuzz targets,
#                          benchmarks
#
# An include names the tracked file found first beside the including file or
# under one of INCLUDE_ROOTS, and so that file's unit, however it is spelled
# ("ilbmtool/tool_runner.h" from tests/ is tests/ilbmtool); one naming no
# tracked file (a generated header) has the unit its first folder names.
# Includes without a folder are local to the file's folder. Fails on the
# first broken rule of each include, printing file:line.
#
# Usage: cmake/check-layers.sh [TREE]   (a git work tree; by default the one
# holding this script)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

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

# The folders the build puts on the include path (the include directories
# of the CMakeLists.txt files), searched after the including file's own.
INCLUDE_ROOTS=("" include/ kernel/include/ filter/ codec/ hosts/ tests/)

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

declare -A tracked
while IFS= read -r file; do tracked[$file]=1; done < <(git ls-files)

# The functions below answer in $unit, $path or $target_level: the checker
# asks them about every include, too often for a subshell each.

# unit_of_file PATH: the unit of a file, or "" for one outside the layering.
unit_of_file() {
  local rest=${1#*/}
  local second=${rest%%/*} third=${rest#*/}
  third=${third%%/*}
  case $1 in
    include/*) unit=include ;;
    filter/*/* | codec/*/*) unit=$second ;;
    hosts/ilbmtool/*/*) unit=ilbmtool/$third ;;
    hostside/*/*) unit=hostside/$second ;;
    hosts/*/*) unit=$second ;;
    tests/support/*) unit=support ;;
    tests/ilbmtool/* | tests/wasm/* | tests/pixbuf/* | tests/hosts/*)
      unit=tests/$second ;;
    tests/* | kernel/* | hostside/* | fuzz/* | bench/*) unit=${1%%/*} ;;
    *) unit="" ;;
  esac
}

# normalize PATH: PATH without its "." and ".." steps, into $path ("" when
# it climbs out of the tree).
normalize() {
  local step steps=() IFS=/
  for step in $1; do
    case $step in
      "" | .) ;;
      ..) [ ${#steps[@]} -gt 0 ] || { path=""; return; }
        unset 'steps[-1]' ;;
      *) steps+=("$step") ;;
    esac
  done
  path="${steps[*]}"
}

# unit_of_include FILE TARGET: the unit of the file that FILE's
# #include "TARGET" finds; by its first folder when it finds no tracked file.
unit_of_include() {
  local root rest=${2#*/}
  for root in "${1%/*}/" "${INCLUDE_ROOTS[@]}"; do
    normalize "$root$2"
    if [ -n "$path" ] && [ -n "${tracked[$path]:-}" ]; then
      unit_of_file "$path"
      return
    fi
  done
  case $2 in
    ilbmfilter/*) unit=include ;;
    vxkernel/*) unit=kernel ;;
    tests/*/*) unit_of_file "$2" ;;
    ilbmtool/*/* | hostside/*/*) unit=${2%%/*}/${rest%%/*} ;;
    */*) unit=${2%%/*} ;;
    *) unit="" ;;
  esac
}

# level_of UNIT: its level, into $target_level; an ilbmtool or hostside
# folder counts as ilbmtool or hostside from outside.
level_of() {
  case $1 in
    ilbmtool/*) target_level=${level[ilbmtool]} ;;
    hostside/*) target_level=${level[hostside]} ;;
    *) target_level=${level[$1]:-} ;;
  esac
}

# The tests over one host, and those over all of them: none includes
# another's.
HOST_TESTS=" tests/hosts "
for host in $HOSTS; do HOST_TESTS+="tests/$host "; done
INCLUDE_LINE='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"'

failed=0
fail() {
  echo "$1"
  failed=1
}
while IFS= read -r file; do
  unit_of_file "$file"
  from=$unit
  [ -n "$from" ] && [ -f "$file" ] || continue
  if [[ $file == hosts/ilbmtool/* && -z ${tool_level[$from]:-} ]]; then
    fail "$file: not in one of ilbmtool's folders (${TOOL_LAYERS[*]})"
    continue
  fi
  if [[ $file == hostside/* && -z ${tool_level[$from]:-} ]]; then
    fail "$file: not in one of hostside's folders (${HOSTSIDE_LAYERS[*]})"
    continue
  fi
  level_of "$from"
  source_level=$target_level
  line=0
  while IFS= read -r text; do
    line=$((line + 1))
    [[ $text =~ $INCLUDE_LINE ]] || continue
    target=${BASH_REMATCH[1]}
    unit_of_include "$file" "$target"
    to=$unit
    [ -n "$to" ] || continue
    [ "$to" != "$from" ] || continue
    where="$file:$line: $from/ includes \"$target\""
    # Inside ilbmtool and hostside their folders are the layers.
    if [[ ${from%%/*} == "${to%%/*}" && ($from == ilbmtool/* || $from == hostside/*) ]]; then
      if [ -z "${tool_level[$to]:-}" ]; then
        fail "$where: no such ${to%%/*} folder"
      elif [ "${tool_level[$to]}" -ge "${tool_level[$from]}" ]; then
        fail "$where: ${to#*/}/ is not below ${from#*/}/"
      fi
      continue
    fi
    # What the tests of hosts share lives in tests/support.
    if [[ $HOST_TESTS == *" $from "* && $HOST_TESTS == *" $to "* ]]; then
      fail "$where: $to/ are another host's tests (shared ones go in tests/support/)"
      continue
    fi
    # A host's tests reach their own host only.
    if [[ $from == tests/* && $from != tests/hosts &&
      " $HOSTS " == *" ${to%%/*} "* && $from != "tests/${to%%/*}" ]]; then
      fail "$where: the tests of one host include another host"
      continue
    fi
    level_of "$to"
    if [ -z "$target_level" ]; then
      fail "$where: from an undeclared folder $to/"
    elif [ "$target_level" -ge "$source_level" ]; then
      fail "$where: $to/ is not below $from/"
    fi
  done <"$file"
done < <(git ls-files '*.c' '*.cpp' '*.h' '*.h.in')

if [ "$failed" -ne 0 ]; then
  echo "check-layers: includes against the order (cmake/check-layers.sh)" >&2
  exit 1
fi
echo "check-layers: every include points down"
