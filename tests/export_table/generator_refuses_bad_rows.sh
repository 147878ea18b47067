#!/bin/sh
# The export-table generator stops at every table it cannot read without
# guessing, naming the reason, and accepts a good one.
set -eu
cmake=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work"
good='KELPANTO_EXPORT(1, RXKELLOADFUNCS, loader, "RxKelLoadFuncs", 0)
KELPANTO_EXPORT(10, KELMSGINFO, plain, "", 0)
KELPANTO_EXPORT(11, RXKELMSGINFO, rexx, "RxKelMsgInfo", 1)'
failures=0
# expect: a row added to the good table, and the words the refusal must hold.
check() {
  printf '%s\n%s\n' "$good" "$1" > "$work/table.def"
  if output=$("$cmake" -DTABLE="$work/table.def" -DOUT="$work/out" -P "$here/generate.cmake" 2>&1); then
    echo "FAIL: accepted: $1"; failures=$((failures + 1))
  elif ! echo "$output" | tr -s ' \n' '  ' | grep -qF "$2"; then
    echo "FAIL: refused without \"$2\": $1"; echo "$output"; failures=$((failures + 1))
  fi
}
check 'KELPANTO_EXPORT(12, KELMAXMSG, plain, "", 0' 'not a row of the export table'
check 'KELPANTO_EXPORT(12, KELMAXMSG, other, "", 0)' 'not a row of the export table'
check 'KELPANTO_EXPORT(10, KELMAXMSG, plain, "", 0)' 'appears twice'
check 'KELPANTO_EXPORT(12, KELMSGINFO, plain, "", 0)' 'appears twice'
check 'KELPANTO_EXPORT(12, KELMAXMSG, plain, "RxKelMaxMsg", 0)' 'have a REXX name'
check 'KELPANTO_EXPORT(13, RXKELMAXMSG, rexx, "", 2)' 'have a REXX name'
check 'KELPANTO_EXPORT(13, RXKELMAXMSG, rexx, "RxKelMaxMsg", 1)' 'loader position 1 appears twice'
check 'KELPANTO_EXPORT(12, KELMAXMSG, plain, "", 2)' 'only REXX functions are registered'
check 'KELPANTO_EXPORT(12, KELMAXMSG, plain, "", 0, 1.4)' 'not a row of the export table'

printf '%s\n' "$good" > "$work/table.def"
"$cmake" -DTABLE="$work/table.def" -DOUT="$work/out" -P "$here/generate.cmake"
expected='KELPANTO_9.9 {
  global:
    RXKELLOADFUNCS;
    KELMSGINFO;
    RXKELMSGINFO;
  local:
    *;
};'
if [ "$(cat "$work/out/kelpanto.map")" != "$expected" ]; then
  echo "FAIL: linker script of the good table:"; cat "$work/out/kelpanto.map"; failures=$((failures + 1))
fi
grep -q 'kLoaderOrder\[\] = {2};' "$work/out/include/rexx/export_table_data.h" ||
  { echo "FAIL: loader order of the good table"; failures=$((failures + 1)); }
# Names added later go into a node of their own that inherits the first.
printf '%s\n%s\n' "$good" 'KELPANTO_EXPORT(200, KELATTACHFILE, plain, "", 0, KELPANTO_10.0)' > "$work/table.def"
"$cmake" -DTABLE="$work/table.def" -DOUT="$work/out" -P "$here/generate.cmake"
expected='KELPANTO_9.9 {
  global:
    RXKELLOADFUNCS;
    KELMSGINFO;
    RXKELMSGINFO;
  local:
    *;
};

KELPANTO_10.0 {
  global:
    KELATTACHFILE;
} KELPANTO_9.9;'
if [ "$(cat "$work/out/kelpanto.map")" != "$expected" ]; then
  echo "FAIL: linker script of a table with two nodes:"; cat "$work/out/kelpanto.map"; failures=$((failures + 1))
fi
grep -qx 'KELATTACHFILE@@KELPANTO_10.0' "$work/out/exports.txt" ||
  { echo "FAIL: export list of a table with two nodes"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "the generator refuses every bad row and reads the good table"
[ "$failures" -eq 0 ]
