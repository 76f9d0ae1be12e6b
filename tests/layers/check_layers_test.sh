#!/usr/bin/env bash
# cmake/check-layers.sh on a copy of the tracked tree: the copy as it is
# passes; with one planted file for each rule the checker holds, it fails and
# names exactly the planted includes, each with its rule.
#
# Usage: check_layers_test.sh SOURCE_DIR SCRATCH_DIR
# Exits 77 (skipped) where SOURCE_DIR is not a git work tree.
set -euo pipefail
src=$1 scratch=$2
checker=$src/cmake/check-layers.sh
tree=$scratch/tree

if ! git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "check_layers_test: $src is not a git work tree"
  exit 77
fi
rm -rf "$scratch"
mkdir -p "$tree"
# The tracked files as they are in the working tree (one deleted there
# is left out).
git -C "$src" ls-files -z |
  tar -C "$src" --null --ignore-failed-read -T - -cf - 2>/dev/null |
  tar -C "$tree" -xf -
git -C "$tree" init -q
git -C "$tree" add -A

failed=0
problem() {
  echo "check_layers_test: $1"
  failed=1
}

# The clean tree.
if ! out=$(bash "$checker" "$tree" 2>&1); then
  problem "the clean tree is refused:"
  echo "$out"
fi

# plant FILE INCLUDE: FILE holds a comment, then #include "INCLUDE" on its
# second line.
plant() {
  mkdir -p "$tree/$(dirname "$1")"
  printf '// planted\n#include "%s"\n' "$2" >"$tree/$1"
  git -C "$tree" add "$1"
}
plant filter/read/up.h entry/load_frame.h
plant filter/read/sideways.h write/body_writer.h
plant filter/read/undeclared.h nowhere/thing.h
plant hosts/pixbuf/other_host.c wasm/page_api.h
plant tests/pixbuf/other_host.cpp wasm/page_api.h
plant tests/hosts/by_root.cpp tests/ilbmtool/tool_fixture.h
plant tests/pixbuf/by_tests.cpp ilbmtool/png_files.h
plant tests/wasm/by_parent.cpp ../pixbuf/loader_host.h
plant tests/support/up.h ilbmtool/tool_fixture.h
plant hosts/ilbmtool/errors/up.h ilbmtool/cli/commands.h
plant hosts/ilbmtool/colour/nowhere.h ilbmtool/nowhere/thing.h
plant hostside/error/up.h hostside/pages/page_json.h
plant hostside/loose.cpp hostside/error/host_error.h
plant hosts/ilbmtool/loose.cpp ilbmtool/errors/usage_error.h

expected=$(
  sort <<'EXPECTED'
filter/read/up.h:2: read/ includes "entry/load_frame.h": entry/ is not below read/
filter/read/sideways.h:2: read/ includes "write/body_writer.h": write/ is not below read/
filter/read/undeclared.h:2: read/ includes "nowhere/thing.h": from an undeclared folder nowhere/
hosts/pixbuf/other_host.c:2: pixbuf/ includes "wasm/page_api.h": wasm/ is not below pixbuf/
tests/pixbuf/other_host.cpp:2: tests/pixbuf/ includes "wasm/page_api.h": the tests of one host include another host
tests/hosts/by_root.cpp:2: tests/hosts/ includes "tests/ilbmtool/tool_fixture.h": tests/ilbmtool/ are another host's tests (shared ones go in tests/support/)
tests/pixbuf/by_tests.cpp:2: tests/pixbuf/ includes "ilbmtool/png_files.h": tests/ilbmtool/ are another host's tests (shared ones go in tests/support/)
tests/wasm/by_parent.cpp:2: tests/wasm/ includes "../pixbuf/loader_host.h": tests/pixbuf/ are another host's tests (shared ones go in tests/support/)
tests/support/up.h:2: support/ includes "ilbmtool/tool_fixture.h": tests/ilbmtool/ is not below support/
hosts/ilbmtool/errors/up.h:2: ilbmtool/errors/ includes "ilbmtool/cli/commands.h": cli/ is not below errors/
hosts/ilbmtool/colour/nowhere.h:2: ilbmtool/colour/ includes "ilbmtool/nowhere/thing.h": no such ilbmtool folder
hostside/error/up.h:2: hostside/error/ includes "hostside/pages/page_json.h": pages/ is not below error/
hostside/loose.cpp: not in one of hostside's folders (error iff pixels driver kinds pages)
hosts/ilbmtool/loose.cpp: not in one of ilbmtool's folders (errors colour files formats input cli sample)
EXPECTED
)
if out=$(bash "$checker" "$tree" 2>/dev/null); then
  problem "the planted includes pass"
fi
if [ "$(sort <<<"$out")" != "$expected" ]; then
  problem "the planted includes, refused (+) against expected (-):"
  diff <(echo "$expected") <(sort <<<"$out") || true
fi

[ "$failed" -eq 0 ] && echo "check_layers_test: the clean tree passes, every planted include is refused"
exit "$failed"
