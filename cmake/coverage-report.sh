#!/usr/bin/env bash
# Line and branch coverage of the filter's folders, of the stand-in kernel
# and of the hosts' reader of other IFF kinds, from the profiles a coverage
# build's runs left: one table on standard output (Markdown, to paste as
# it is), an HTML report beside it.
# Usage: coverage-report.sh BUILD_DIR PROFILE_DIR OUT_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1 profiles=$2 out=$3

# The filter's own folders, bottom to top (cmake/check-layers.sh), with
# the decoding kernels it shares with the hosts.
FILTER_FOLDERS=(include codec/decode filter/iff filter/protocol filter/read
  filter/write filter/pages filter/handler filter/entry)
LLVM_COV=llvm-cov-14
LLVM_PROFDATA=llvm-profdata-14

mkdir -p "$out"
data=$out/coverage.profdata
"$LLVM_PROFDATA" merge -sparse "$profiles"/*.profraw -o "$data"

# Every program and library of the build that holds the filter or the
# kernel; llvm-cov takes the first as it is, the others after -object. Not
# the copies the install tests make, nor the crash-point kernel: built from
# the same sources with other code, its functions would not match.
objects=()
while IFS= read -r file; do
  [ ${#objects[@]} -gt 0 ] && objects+=(-object)
  objects+=("$file")
done < <(find "$build" \( -path "$build/googletest" -o -path '*/prefix' \
  -o -path "$build/kernel/crashpoints" \) \
  -prune -o -type f \( -name 'test_*' -o -name 'fuzz_*' -o -name clink_test \
  -o -name ilbmtool -o -name 'lib*.so*' \) -perm -u+x -print | sort)

report() {
  # A folder of headers without code has no report: no line.
  "$LLVM_COV" report -instr-profile "$data" "${objects[@]}" "$@" 2>/dev/null || true
}

# The TOTAL line of the report over the given folders, as a table row:
# lines, missed, cover, branches, missed, cover.
row() {
  local name=$1 paths=() folder
  shift
  # A folder's path ends in a slash; a file's is taken as it is.
  for folder in "$@"; do
    if [ -f "$folder" ]; then paths+=("$PWD/$folder"); else paths+=("$PWD/$folder/"); fi
  done
  report "${paths[@]}" | awk -v name="$name" '
    /^TOTAL/ { found = 1
      printf "| %s | %d | %d | %s | %d | %d | %s |\n", name, $8, $9, $10, $11,
             $12, $13 }
    END { if (!found) printf "| %s | 0 | 0 | - | 0 | 0 | - |\n", name }'
}

echo "| Folder | Lines | Missed | Line cover | Branches | Missed | Branch cover |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for folder in "${FILTER_FOLDERS[@]}"; do
  row "$folder/" "$folder"
done
row "**filter**" "${FILTER_FOLDERS[@]}"
row "kernel/" kernel
# The hosts' own reader of the other IFF picture kinds, in hostside/.
KINDS_FILES=(hostside/kinds/kind_scan.cpp hostside/kinds/kind_load.cpp
  hostside/pages/kind_fallback.cpp hostside/iff/chunk_stream.cpp
  hostside/kinds/vertical_rle.cpp hostside/kinds/line_palettes.cpp)
row "hostside/ IFF kinds reader" "${KINDS_FILES[@]}"

folders=()
for folder in "${FILTER_FOLDERS[@]}" kernel; do folders+=("$PWD/$folder/"); done
for file in "${KINDS_FILES[@]}"; do folders+=("$PWD/$file"); done
"$LLVM_COV" show -format=html -output-dir="$out/html" -show-branches=count \
  -instr-profile "$data" "${objects[@]}" "${folders[@]}" 2>/dev/null
echo
echo "HTML report: $out/html/index.html"
