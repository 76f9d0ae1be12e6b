#!/usr/bin/env bash
# Checks the two DLLs as the host's loader sees them, from objdump -p:
#  - ilbmfilter.dll exports exactly fltInfo, fltLoad, fltSave, fltDeletePage
#    and DllMain, by those names;
#  - it imports from VXKERNEL.dll by number only, exactly the ten service
#    numbers; every other DLL it needs is the system's own;
#  - VXKERNEL.dll exports the ten services at those numbers, with no names
#    (only the vx* host and test functions have names).
# Usage: check-win32-dlls.sh OBJDUMP ilbmfilter.dll VXKERNEL.dll
set -euo pipefail
objdump=$1 filter=$2 kernel=$3

SERVICES="126 162 188 189 190 191 192 221 282 283"
SYSTEM_DLLS='^(KERNEL32\.dll|msvcrt\.dll|ucrtbase\.dll|api-ms-win-crt-[a-z0-9-]+\.dll)$'
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
sorted() { tr ' ' '\n' | sed '/^$/d' | sort -n | tr '\n' ' ' | sed 's/ $//'; }

# Each function reads one objdump -p listing on its input.
# Named exports: the lines of the "[Ordinal/Name Pointer] Table".
export_names() {
  awk '/^\[Ordinal\/Name Pointer\] Table/ {on = 1; next}
    on && /^$/ {exit} on {print $NF}' | sort | tr '\n' ' ' | sed 's/ $//'
}
# Numbers of every export: "[ i] +base[ n] rva Export RVA" lines.
export_numbers() {
  sed -n 's/.*+base\[ *\([0-9]*\)\].*Export RVA.*/\1/p' |
    tr '\n' ' '
}
# "DLL ordinal name" for every import.
imports() {
  awk '/DLL Name:/ {dll = $3; next}
    dll && /^\t[0-9a-f]+\t/ {print dll, $2, $3}
    /^$/ && dll {dll = ""}'
}

filter_dump=$("$objdump" -p "$filter")
kernel_dump=$("$objdump" -p "$kernel")

names=$(export_names <<<"$filter_dump")
[ "$names" = "DllMain fltDeletePage fltInfo fltLoad fltSave" ] ||
  fail "ilbmfilter.dll exports '$names'"
count=$(export_numbers <<<"$filter_dump" | wc -w)
[ "$count" -eq 5 ] || fail "ilbmfilter.dll has $count exports, not 5"

filter_imports=$(imports <<<"$filter_dump")
while read -r dll ordinal name; do
  [ -n "$dll" ] || continue
  if [ "$dll" = VXKERNEL.dll ]; then
    [ "$name" = "<none>" ] || fail "VXKERNEL.dll import by name: $name"
    [[ " $SERVICES " == *" $ordinal "* ]] ||
      fail "VXKERNEL.dll import of number $ordinal"
  elif ! [[ $dll =~ $SYSTEM_DLLS ]]; then
    fail "ilbmfilter.dll needs $dll ($name)"
  fi
done <<<"$filter_imports"
used=$(awk '$1 == "VXKERNEL.dll" && $3 == "<none>" {print $2}' <<<"$filter_imports" | sorted)
[ "$used" = "$SERVICES" ] ||
  fail "ilbmfilter.dll imports numbers '$used' from VXKERNEL.dll, not all ten"

kernel_numbers=$(export_numbers <<<"$kernel_dump" | sorted)
kernel_names=$(export_names <<<"$kernel_dump")
for n in $SERVICES; do
  [[ " $kernel_numbers " == *" $n "* ]] || fail "VXKERNEL.dll lacks number $n"
done
for name in $kernel_names; do
  [[ $name == vx* ]] || fail "VXKERNEL.dll exports $name by name"
done

echo "ilbmfilter.dll exports: $names"
echo "ilbmfilter.dll imports from VXKERNEL.dll by number: ${used:-none}"
echo "ilbmfilter.dll other DLLs:" $(awk '$1 != "VXKERNEL.dll" {print $1}' <<<"$filter_imports" | sort -u)
echo "VXKERNEL.dll export numbers: $kernel_numbers; names: $kernel_names"
exit $failed
