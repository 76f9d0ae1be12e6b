#!/usr/bin/env bash
# A file stuffed with chunks: a 16 x 16 picture with 10 million empty chunks
# before its own (80 MB), read by each host once: `ilbmtool decode` to PNG,
# `ilbmtool info --json --chunks`, gdk-pixbuf-thumbnailer -s 128 through the
# loader (when it is built) and the web module under node (when ./dev wasm
# built it): the wall time and peak memory of each, against the aim of a
# memory that does not grow with the chunks (at most 64 MiB beside the
# file's own bytes, which the loader holds; for the web module, its own
# memory). When a page
# listed every chunk and a walk read each header on its own (3388d92):
# decode 7.3 s and 1.4 GB, the thumbnailer 6.9 s and 1.4 GB, the web
# module 6.1 s and 1134 MiB of wasm memory (1.07 GB in all).
#
# Needs the default build (./dev bench makes it). KEEP=1 keeps the work
# folder.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ILBM_BUILD_DIR:-$root/build/default}
bin=$build/ilbmtool
mkdir -p "$root/build"
work=$(mktemp -d "$root/build/chunks-bench.XXXXXX")
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
cd "$work"
echo "== a file stuffed with chunks (work folder $work, load $(cut -d' ' -f1-3 /proc/loadavg))"

be32() { # VALUE: four bytes, most significant first
  local v=$1
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v >> 24 & 255)) \
    $((v >> 16 & 255)) $((v >> 8 & 255)) $((v & 255)))"
}

"$bin/ilbm-sample" ppm 16 16 page.ppm
"$bin/ilbmtool" encode page.ppm page.iff
# 10^7 empty chunks, ten times ten times over.
printf 'JUNK\0\0\0\0' >filler
for ((i = 0; i < 7; i++)); do
  for ((j = 0; j < 10; j++)); do cat filler; done >filler.next
  mv filler.next filler
done
chunks=$(($(stat -c %s page.iff) - 12))
{ printf 'FORM'; be32 $((4 + $(stat -c %s filler) + chunks)); printf 'ILBM'
  cat filler; tail -c "$chunks" page.iff; } >stuffed.iff
rm filler

# measure NAME COMMAND...: one run's wall time and peak memory.
measure() {
  local name=$1 start=$EPOCHREALTIME
  shift
  /usr/bin/time -o peak.txt -f '%M' "$@" >/dev/null
  awk -v n="$name" -v s="$start" -v e="$EPOCHREALTIME" -v k="$(cat peak.txt)" \
    -v file="$(stat -c %s stuffed.iff)" 'BEGIN {
      mib = k / 1024; beside = mib - file / 1048576
      printf "%s: %.2f s, peak %.0f MiB (%s)\n", n, e - s, mib,
        (mib <= 64 || beside <= 64 ? "aim met" : "AIM MISSED") }'
}

measure "decode" "$bin/ilbmtool" decode stuffed.iff stuffed.png
measure "info --json --chunks" "$bin/ilbmtool" info stuffed.iff --json --chunks
module=$build/pixbuf/libpixbufloader-ilbm.so
if [ -f "$module" ] && command -v gdk-pixbuf-thumbnailer >/dev/null; then
  moduledir=$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0)
  "$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0)" \
    "$moduledir"/*.so "$module" >loaders.cache
  GDK_PIXBUF_MODULE_FILE=$work/loaders.cache measure "thumbnailer" \
    gdk-pixbuf-thumbnailer -s 128 stuffed.iff thumbnail.png
else
  echo "thumbnailer: skipped (no loader in $build, or no gdk-pixbuf-thumbnailer)"
fi
web=$root/build/wasm/web
if [ -f "$web/ilbm.js" ] && command -v node >/dev/null; then
  # The aim there is the module's own memory; node holds the file besides.
  start=$EPOCHREALTIME
  said=$(/usr/bin/time -o peak.txt -f '%M' node "$root/bench/web_module_pages.js" \
    "$web" stuffed.iff)
  awk -v s="$start" -v e="$EPOCHREALTIME" -v k="$(cat peak.txt)" -v said="$said" 'BEGIN {
    split(said, w, " "); mib = w[length(w) - 1]
    printf "web module (node): %.2f s, module memory %s MiB, node peak %.0f MiB (%s)\n",
      e - s, mib, k / 1024, (mib <= 64 ? "aim met" : "AIM MISSED") }'
else
  echo "web module: skipped (needs ./dev wasm's build and node)"
fi
