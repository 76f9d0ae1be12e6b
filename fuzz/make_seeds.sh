#!/usr/bin/env bash
# Makes the seed corpora of the fuzz targets in OUT_DIR/<target>: pictures
# written by netpbm's ppmtoilbm, pictures written by the filter itself, CAT
# files of them and byte edits of all of these, each input with the option
# trailer its target reads; and for the kinds target, pictures of the other
# IFF kinds the hosts read (tests/support/iff_kinds.h).
# Usage: make_seeds.sh SEEDS_PROGRAM OUT_DIR
set -euo pipefail
program=$1
out=$2
peer=$(mktemp -d)
trap 'rm -rf "$peer"' EXIT

if command -v ppmtoilbm >/dev/null; then
  ppmpat -gingham2 24 10 >"$peer/colours.ppm"
  pgmramp -lr 17 5 >"$peer/ramp.pgm"
  pbmmake -g 20 4 >"$peer/dots.pbm"
  pbmmake -b 24 10 >"$peer/mask.pbm"
  ppmpat -poles 32 12 >"$peer/many.ppm"
  n=0
  while read -r input options; do
    n=$((n + 1))
    options=${options//MASK/$peer/mask.pbm}
    # shellcheck disable=SC2086
    ppmtoilbm $options "$peer/$input" >"$peer/peer$n.iff" 2>/dev/null ||
      rm -f "$peer/peer$n.iff"
  done <<'LIST'
colours.ppm
colours.ppm -nocompress
colours.ppm -24force
colours.ppm -24force -cmethod none
colours.ppm -ham6
colours.ppm -ham8 -nocompress
colours.ppm -dcforce
colours.ppm -deepforce
colours.ppm -maskfile MASK
colours.ppm -annotation seed -lace -hires
colours.ppm -rgb8
ramp.pgm
ramp.pgm -fixplanes 8 -nocompress
dots.pbm
colours.ppm -compress -mp 3
colours.ppm -cmaponly
many.ppm -hamforce
many.ppm -ecs
many.ppm -aga -nocompress
many.ppm -ham6 -compress
many.ppm -dcbits 5 5 5
many.ppm -24force -nocompress
LIST
else
  echo "make_seeds: ppmtoilbm missing, seeds without peer pictures" >&2
fi
rm -f "$peer"/*.p?m
mkdir -p "$out"
"$program" "$peer" "$out"
