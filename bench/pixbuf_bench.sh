#!/usr/bin/env bash
# The gdk-pixbuf loader against gdk-pixbuf's PNG loader on the same
# picture: a 640 x 480 HAM6 picture (ppmtoilbm -ham6) and ilbmtool's PNG of
# it, each loaded RUNS times (default 200) through gdk_pixbuf_new_from_file;
# medians and fastest loads. Then the module's size, stripped. Then
# gdk-pixbuf-thumbnailer -s 128 on 22000 x 22000 pictures, one of one plane
# (about 1 MB) and one of 8 planes (142 MB): its time and peak memory. The
# loader made the whole picture before gdk-pixbuf scaled it: 4.44 s and
# 1.37 GiB, 2.59 s and 1.37 GiB (15a3c5a); it now shrinks the rows as they
# come.
#
# Needs the default build (./dev bench makes it) with the loader, and
# netpbm. KEEP=1 keeps the work folder.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ILBM_BUILD_DIR:-$root/build/default}
module=$build/pixbuf/libpixbufloader-ilbm.so
if [ ! -f "$module" ] || [ ! -x "$build/pixbuf/pixbuf_load_times" ]; then
  echo "== pixbuf benchmark: no loader in $build (ILBM_BUILD_PIXBUF), skipped"
  exit 0
fi
mkdir -p "$root/build"
work=$(mktemp -d "$root/build/pixbuf-bench.XXXXXX")
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
echo "== gdk-pixbuf loader benchmark (work folder $work)"
cd "$work" && "$build/ilbmtool/ilbm-sample" ppm 640 480 sample.ppm
ppmtoilbm -ham6 sample.ppm >ham6.iff 2>/dev/null
"$build/ilbmtool/ilbmtool" decode ham6.iff ham6.png
moduledir=$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0)
"$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0)" \
  "$moduledir"/*.so "$module" >loaders.cache
GDK_PIXBUF_MODULE_FILE=$work/loaders.cache \
  "$build/pixbuf/pixbuf_load_times" "${RUNS:-200}" ham6.iff ham6.png
strip -o stripped.so "$module"
echo "module: $(stat -c %s "$module") bytes, $(stat -c %s stripped.so) stripped"

# thumbnail NAME FILE [TIME-AIM]: the thumbnailer's wall time and peak
# memory, once; TIME-AIM "-" for none.
thumbnail() {
  local start=$EPOCHREALTIME seconds kib time_aim=${3:-2.5}
  GDK_PIXBUF_MODULE_FILE=$work/loaders.cache /usr/bin/time -f "%M" -o peak.txt \
    gdk-pixbuf-thumbnailer -s 128 "$2" thumbnail.png
  seconds=$(awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.2f", e - s }')
  kib=$(cat peak.txt)
  awk -v n="$1" -v t="$seconds" -v k="$kib" -v a="$time_aim" 'BEGIN {
    m = k / 1024
    printf "thumbnail 128 of %s: %s s (aim %s), peak %.1f MiB (aim < 64): %s\n",
      n, t, (a == "-" ? "none" : "<= " a), m,
      ((a == "-" || t <= a) && m < 64 ? "aim met" : "AIM MISSED") }'
}

{ printf 'P4\n22000 22000\n'; head -c $((2750 * 22000)) /dev/zero; } |
  "$build/ilbmtool/ilbmtool" encode - one-plane.iff
"$build/ilbmtool/ilbm-sample" pgm 22000 22000 - |
  "$build/ilbmtool/ilbmtool" encode - eight-planes.iff
thumbnail "22000x22000, 1 plane ($(stat -c %s one-plane.iff) bytes)" one-plane.iff
thumbnail "22000x22000, 8 planes ($(stat -c %s eight-planes.iff) bytes)" eight-planes.iff
# A small file that codes planes far larger than itself: the planes are
# decoded a band of rows at a time, never held. Every one of its 4096
# million pixels is decoded and shrunk, so no time aim.
"$build/bench/ilbm-kind-pictures" runs 64000 64000 4 2 0 vertical-runs.iff
thumbnail "64000x64000, 4 vertically coded planes ($(stat -c %s vertical-runs.iff) bytes)" \
  vertical-runs.iff -
