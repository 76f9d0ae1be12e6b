#!/bin/bash
# A fixed set of runs of every host, each output hashed: ilbmtool (info,
# decode, encode, page edits, messages), the gdk-pixbuf loader (through
# gdk-pixbuf-csource) and the web module (under node). Run it before and
# after a change that must not change behaviour and compare the lines:
#
#   tests/behaviour/fixed_runs.sh build/default build/wasm > before.txt
#
# The web module's lines are left out when its build is not given.
set -euo pipefail
build=$(realpath "$1")
wasm=${2:+$(realpath "$2")}
here=$(dirname "$(realpath "$0")")
tool=$build/ilbmtool/ilbmtool
sample=$build/ilbmtool/ilbm-sample
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# "LABEL HASH" of what a command printed (both streams) and its exit code.
run() {
  local label=$1
  shift
  local out code=0
  out=$("$@" 2>&1) || code=$?
  # The work folder's name differs from run to run.
  out=${out//$work/WORK}
  printf '%s %s\n' "$label" "$(printf '%s\nexit %s\n' "$out" "$code" | sha256sum | cut -c1-16)"
}

# "LABEL HASH" of a file.
file() { printf '%s %s\n' "$1" "$(sha256sum < "$2" | cut -c1-16)"; }

# Inputs: the sample in colour and gray, netpbm's ILBM kinds, our own.
"$sample" ppm 97 61 s.ppm
"$sample" pgm 64 40 g.pgm
pnmquant 32 s.ppm > q32.ppm 2>/dev/null
ppmtoilbm -ham6 s.ppm > ham6.iff 2>/dev/null
ppmtoilbm -ham8 s.ppm > ham8.iff 2>/dev/null
ppmtoilbm -24force s.ppm > deep.iff 2>/dev/null
ppmtoilbm -mp 5 q32.ppm > q32.iff 2>/dev/null
ppmtopgm s.ppm | pgmtopbm -threshold > m.pbm 2>/dev/null
ppmtoilbm -24force -maskfile m.pbm -mmethod maskplane s.ppm > deepmask.iff 2>/dev/null
pnmtopng s.ppm > s.png 2>/dev/null
pnmtopng -alpha <(pgmramp -lr 97 61) s.ppm > alpha.png 2>/dev/null
"$tool" encode s.ppm s.iff
"$tool" encode g.pgm g.iff
"$tool" encode q32.ppm raw.iff --raw
"$tool" encode s.ppm d3.iff --depth 3 --dither
for p in s.ppm g.pgm q32.ppm; do "$tool" encode "$p" book.iff --cat; done
printf 'FORM\0\0\0\x04PBM ' > pbm.iff
head -c 30 s.iff > cut.iff
cp s.iff padded.iff && printf 'pad!' >> padded.iff
pictures=(s.iff g.iff raw.iff d3.iff ham6.iff ham8.iff deep.iff deepmask.iff q32.iff book.iff)
refused=(pbm.iff cut.iff padded.iff s.png missing.iff)

for f in "${pictures[@]}" "${refused[@]}"; do
  run "info $f" "$tool" info "$f"
  run "info --json $f" "$tool" info "$f" --json
  run "info --page 9 $f" "$tool" info "$f" --page 9
done
for f in "${pictures[@]}"; do
  for fmt in png ppm pam; do
    rm -rf out && mkdir out
    run "decode $f $fmt" "$tool" decode "$f" "out/o.$fmt" --all-pages
    for o in out/*; do file "decode $f $fmt $(basename "$o")" "$o"; done
  done
done
for f in "${refused[@]}"; do run "decode $f" "$tool" decode "$f" o.png; done
for input in s.ppm g.pgm q32.ppm s.png alpha.png; do
  for opts in "" "--depth 4" "--depth 24" "--raw" "--background white"; do
    rm -f e.iff
    # shellcheck disable=SC2086
    run "encode $input $opts" "$tool" encode "$input" e.iff $opts
    [ -f e.iff ] && file "encode $input $opts e.iff" e.iff
  done
done
cp book.iff b.iff
run "insert" "$tool" encode s.png b.iff --insert 2
run "replace" "$tool" encode g.pgm b.iff --replace 1
run "delete" "$tool" delete b.iff --page 3
run "delete only" "$tool" delete s.iff --page 1
run "delete 9" "$tool" delete b.iff --page 9
file "edited book" b.iff
run "repair" "$tool" repair padded.iff --dry-run

# The loader, as every GTK program meets it.
export GDK_PIXBUF_MODULE_FILE=$build/pixbuf/tests/loaders.cache
for f in "${pictures[@]}" "${refused[@]}"; do
  run "loader $f" gdk-pixbuf-csource --raw "$f"
done

# The web module's C interface.
if [ -n "$wasm" ]; then
  NODE_PATH=${NODE_PATH:-/usr/share/nodejs} node "$here/web_module_runs.js" \
    "$wasm/wasm/ilbm.js" "${pictures[@]}" "${refused[@]}" s.ppm
fi
