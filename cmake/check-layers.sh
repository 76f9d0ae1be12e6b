#!/usr/bin/env bash
# Folder layering: each folder may include its own headers and those of the
# folders below it, never one beside it or above it. Reads every tracked
# C/C++ source's #include "folder/..." lines; an include names its folder by
# its first path part, except the public headers (ilbmfilter/, in include/),
# the kernel's (vxkernel/, in kernel/) and the test support (support/, in
# tests/). Includes without a folder are local to the file's folder. Inside
# ilbmtool/ its subfolders are layers of their own (TOOL_LAYERS).
# Fails on the first broken rule of each file, printing file:line.
set -euo pipefail
cd "$(dirname "$0")/.."

# Bottom to top; folders on one line share a level and include nothing of
# each other. hostside/ is the code every host of the filter shares (it
# drives the filter through its entry points). The tests' support sits
# above it, and the fuzz targets, benchmarks, ilbmtool, the web page's
# module (wasm/) and the gdk-pixbuf loader above that.
LAYERS=(
  "include"
  "host"
  "kernel iff"
  "protocol"
  "read write"
  "pages"
  "handler"
  "entry"
  "hostside"
  "tests"
  "fuzz bench ilbmtool wasm pixbuf"
)

# ilbmtool's own folders, bottom to top, by the same rule. Its sources
# live in these folders only and name them from the project root
# ("ilbmtool/host/ilbm_input.h").
TOOL_LAYERS=(
  "files formats"
  "host"
  "cli sample"
)

declare -A level
for i in "${!LAYERS[@]}"; do
  for folder in ${LAYERS[$i]}; do level[$folder]=$i; done
done
declare -A tool_level
for i in "${!TOOL_LAYERS[@]}"; do
  for folder in ${TOOL_LAYERS[$i]}; do tool_level[ilbmtool/$folder]=$i; done
done

folder_of_include() {
  case $1 in
    ilbmfilter/*) echo include ;;
    vxkernel/*) echo kernel ;;
    support/*) echo tests ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

# The folder of an ilbmtool path ("ilbmtool/host/x.h" -> ilbmtool/host),
# any other path's first part.
unit_of() {
  case $1 in
    ilbmtool/*/*) echo "ilbmtool/$(cut -d/ -f2 <<<"$1")" ;;
    *) echo "${1%%/*}" ;;
  esac
}

failed=0
while IFS= read -r file; do
  from=${file%%/*}
  [ -n "${level[$from]:-}" ] || continue
  levels=level
  if [ "$from" = ilbmtool ]; then
    from=$(unit_of "$file")
    levels=tool_level
    if [ -z "${tool_level[$from]:-}" ]; then
      echo "$file: not in one of ilbmtool's folders (${TOOL_LAYERS[*]})"
      failed=1
      continue
    fi
  fi
  while IFS=: read -r line text; do
    target=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' <<<"$text")
    to=$(folder_of_include "$target")
    [ -n "$to" ] || continue
    check=$levels source=$from
    # Inside ilbmtool its folders are the layers; below it, the project's.
    if [ "$levels" = tool_level ]; then
      if [ "$to" = ilbmtool ]; then to=$(unit_of "$target"); else check=level source=ilbmtool; fi
    fi
    [ "$to" != "$source" ] || continue
    declare -n order=$check
    if [ -z "${order[$to]:-}" ]; then
      echo "$file:$line: includes \"$target\" from an undeclared folder $to/"
      failed=1
    elif [ "${order[$to]}" -ge "${order[$source]}" ]; then
      echo "$file:$line: $source/ includes \"$target\": $to/ is not below $source/"
      failed=1
    fi
    unset -n order
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(git ls-files '*.c' '*.cpp' '*.h' '*.h.in')

if [ "$failed" -ne 0 ]; then
  echo "check-layers: includes against the order (cmake/check-layers.sh)" >&2
  exit 1
fi
echo "check-layers: every include points down"
