#!/usr/bin/env bash
# The loader as doc/hosts.md says to install it for one user: into a private
# prefix (the system's loader cache and MIME database untouched, with a
# message saying so), a loader cache of the system's loaders and ours for
# GDK_PIXBUF_MODULE_FILE, the MIME database under XDG_DATA_HOME; then a
# thumbnail of a CAT file, found to be ILBM by its bytes. A DESTDIR install
# registers nothing either.
#   install_test.sh BUILD_DIR WORK_DIR QUERY_LOADERS SYSTEM_MODULEDIR ILBMTOOL SAMPLE
set -euo pipefail
build=$1 work=$2 query_loaders=$3 system_moduledir=$4 ilbmtool=$5 sample=$6
prefix=$work/prefix
rm -rf "$work"
mkdir -p "$work"

fail() {
  echo "pixbuf_install: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log"
grep -q "not updating the system's loader cache" "$work/install.log" ||
  fail "no message about the private prefix in $work/install.log"
module=$(find "$prefix" -name libpixbufloader-ilbm.so -path '*/loaders/*')
[ -n "$module" ] || fail "no libpixbufloader-ilbm.so in a loaders folder of $prefix"
[ -f "$prefix/share/mime/packages/ilbm-cat.xml" ] || fail "no MIME rule"
[ -f "$prefix/share/thumbnailers/ilbm.thumbnailer" ] || fail "no thumbnailer entry"

# The per-user steps of doc/hosts.md.
"$query_loaders" "$system_moduledir"/*.so "$module" >"$work/loaders.cache"
update-mime-database "$prefix/share/mime"
export GDK_PIXBUF_MODULE_FILE=$work/loaders.cache XDG_DATA_HOME=$prefix/share

"$sample" ppm 300 100 "$work/a.ppm"
"$ilbmtool" encode "$work/a.ppm" "$work/book" --cat >/dev/null
"$ilbmtool" encode "$work/a.ppm" "$work/book" --cat >/dev/null
# A blank CAT type, as files of mixed contents have: the stock MIME rule
# only knows "ILBM" there.
printf '    ' | dd of="$work/book" bs=1 seek=8 conv=notrunc status=none
type=$(gio info -a standard::content-type "$work/book" | sed -n 's/^ *standard::content-type: //p')
[ "$type" = image/x-ilbm ] || fail "gio says a CAT file is '$type'"
gdk-pixbuf-thumbnailer -s 128 "$work/book" "$work/thumb.png"
file "$work/thumb.png" | grep -q "PNG image data, 128 x 43" ||
  fail "thumbnail: $(file "$work/thumb.png")"

DESTDIR=$work/stage cmake --install "$build" --prefix /usr >"$work/stage.log"
grep -q "DESTDIR is set" "$work/stage.log" || fail "no DESTDIR message"
[ -n "$(find "$work/stage/usr" -name libpixbufloader-ilbm.so)" ] ||
  fail "DESTDIR install put no module under $work/stage"
echo "pixbuf_install: private prefix, per-user cache and MIME rule, DESTDIR"
