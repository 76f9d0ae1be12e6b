#!/usr/bin/env bash
# Folder layering: each folder may include its own headers and those of the
# folders below it, never one beside it or above it. Reads every tracked
# C/C++ source's #include "folder/..." lines; an include names its folder by
# its first path part, except the public headers (ilbmfilter/, in include/),
# the kernel's (vxkernel/, in kernel/) and the test support (support/, in
# tests/). Includes without a folder are local to the file's folder.
# Fails on the first broken rule of each file, printing file:line.
set -euo pipefail
cd "$(dirname "$0")/.."

# Bottom to top; folders on one line share a level and include nothing of
# each other. The tests' support sits above the filter and the kernel, and
# the fuzz targets, benchmarks and ilbmtool above it.
LAYERS=(
  "include"
  "host"
  "kernel iff"
  "protocol"
  "read write"
  "pages"
  "handler"
  "entry"
  "tests"
  "fuzz bench ilbmtool"
)

declare -A level
for i in "${!LAYERS[@]}"; do
  for folder in ${LAYERS[$i]}; do level[$folder]=$i; done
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

failed=0
while IFS= read -r file; do
  from=${file%%/*}
  [ -n "${level[$from]:-}" ] || continue
  while IFS=: read -r line text; do
    target=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' <<<"$text")
    to=$(folder_of_include "$target")
    [ -n "$to" ] && [ "$to" != "$from" ] || continue
    if [ -z "${level[$to]:-}" ]; then
      echo "$file:$line: includes \"$target\" from an undeclared folder $to/"
      failed=1
    elif [ "${level[$to]}" -ge "${level[$from]}" ]; then
      echo "$file:$line: $from/ includes \"$target\": $to/ is not below $from/"
      failed=1
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(git ls-files '*.c' '*.cpp' '*.h' '*.h.in')

if [ "$failed" -ne 0 ]; then
  echo "check-layers: includes against the order (cmake/check-layers.sh)" >&2
  exit 1
fi
echo "check-layers: every include points down"
