#!/usr/bin/env bash
# The install as a host meets it: installs the build into a fresh prefix,
# checks where the headers land, builds the C99 host of tests/clink against
# the installed CMake package and runs it, and builds a version probe with
# the pkg-config flags alone.
#   check-install.sh BUILD_DIR SOURCE_DIR WORK_DIR VERSION C_COMPILER [C_FLAGS]
set -euo pipefail
build=$1 source=$2 work=$3 version=$4 cc=$5 cflags=${6:-}
prefix=$work/prefix
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

for header in ilbmfilter/ilbmfilter.h ilbmfilter/version.h \
  ilbmfilter/kernel_services.h vxkernel/vxkernel.h; do
  [ -f "$prefix/include/$header" ] || { echo "missing include/$header"; exit 1; }
done
if [ -e "$prefix/include/vxkernel/vxkernel" ]; then
  echo "include/vxkernel/vxkernel/ should not exist"
  exit 1
fi
libdir=$(dirname "$(find "$prefix" -name 'libilbmfilter.so' | head -n 1)")

cmake -S "$source/tests/install" -B "$work/consumer" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="$cflags" \
  -DCLINK_SOURCE="$source/tests/clink/clink_test.c" >"$work/consumer.log"
cmake --build "$work/consumer" >>"$work/consumer.log"
LD_LIBRARY_PATH=$libdir "$work/consumer/clink_installed" "$work/clink.iff"

cat >"$work/version_probe.c" <<'PROBE'
#include <stdio.h>

#include "ilbmfilter/ilbmfilter.h"
#include "vxkernel/vxkernel.h"

int main(void) {
  printf("%s %d.%d.%d\n", ILBMFILTER_VERSION, ILBMFILTER_VERSION_MAJOR,
         ILBMFILTER_VERSION_MINOR, ILBMFILTER_VERSION_PATCH);
  return 0;
}
PROBE
pc_dir=$(dirname "$(find "$prefix" -name ilbmfilter.pc | head -n 1)")
# shellcheck disable=SC2086
"$cc" -std=c99 -pedantic -Wall -Werror $cflags \
  $(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags ilbmfilter) \
  "$work/version_probe.c" -o "$work/version_probe" \
  $(PKG_CONFIG_PATH=$pc_dir pkg-config --libs ilbmfilter)
shown=$(LD_LIBRARY_PATH=$libdir "$work/version_probe")
if [ "$shown" != "$version $version" ]; then
  echo "the installed header shows '$shown', the project is $version"
  exit 1
fi
echo "install: headers, CMake package and pkg-config work from $prefix"
