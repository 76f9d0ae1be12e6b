#!/usr/bin/env bash
# The gdk-pixbuf loader against gdk-pixbuf's PNG loader on the same
# picture: a 640 x 480 HAM6 picture (ppmtoilbm -ham6) and ilbmtool's PNG of
# it, each loaded RUNS times (default 200) through gdk_pixbuf_new_from_file;
# medians and fastest loads. Then the module's size, stripped.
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
