#!/usr/bin/env bash
# ilbmtool's batches, eight jobs at a time, over a few dozen small pictures:
# PNM to ILBM, ILBM to PNG, PNG to ILBM, ILBM to PNM. The pictures hold at
# most 256 colours, so every step is lossless: the last PNM files must be the
# first ones, and both ILBM generations the same bytes. Then one picture
# large enough that its PNG is compressed in bands on every core, through
# the same round trip. Last, truecolour noise, written with 24 planes (its
# rows read ahead of the filter on a thread of each job), and back.
# Usage: tool_batches.sh ILBMTOOL ILBM-SAMPLE WORKDIR
set -euo pipefail
tool=$(realpath "$1") sample=$(realpath "$2") work=$3

rm -rf "$work"
mkdir -p "$work/src"
for i in $(seq 0 31); do
  kind=ppm
  [ $((i % 4)) -eq 3 ] && kind=pgm
  "$sample" "$kind" $((5 + 3 * i)) $((3 + 2 * i)) "$work/src/p$i.$kind"
done

cd "$work"
"$tool" encode -o iff src/* -j 8 -q
"$tool" decode -o png iff/*.iff -j 8 -q
"$tool" encode -o iff2 png/*.png -j 8 -q
"$tool" decode -o pnm iff2/*.iff -j 8 -q --format pnm

"$sample" ppm 3000 3000 big.ppm
"$tool" encode big.ppm big.iff
"$tool" decode big.iff big.png
"$tool" encode big.png big2.iff
"$tool" decode big2.iff big2.ppm

mkdir -p deep
for i in $(seq 0 7); do
  w=$((400 + i))
  { printf 'P6\n%d 300\n255\n' "$w"; head -c $((w * 300 * 3)) /dev/urandom; } >"deep/d$i.ppm"
done
"$tool" encode -o deep-iff deep/*.ppm -j 8 -q
"$tool" decode -o deep-back deep-iff/*.iff -j 8 -q --format pnm

failed=0
for source in deep/*.ppm; do
  back=deep-back/$(basename "${source%.ppm}").pnm
  cmp -s "$source" "$back" || {
    echo "$back is not $source"
    failed=1
  }
done
cmp -s big.ppm big2.ppm || {
  echo "big2.ppm is not big.ppm"
  failed=1
}
for source in src/*; do
  name=$(basename "${source%.*}")
  cmp -s "$source" "pnm/$name.pnm" || {
    echo "pnm/$name.pnm is not $source"
    failed=1
  }
  cmp -s "iff/$name.iff" "iff2/$name.iff" || {
    echo "iff2/$name.iff is not iff/$name.iff"
    failed=1
  }
done
exit $failed
