#!/bin/sh
# What the library's handler frame costs a REXX script: RxKelCRC32('abc') in a
# regina loop beside the same loop calling a no-op external function (built
# as bench/libkelbenchnoop.so), and beside the bare loop. Builds nothing.
# Usage: bench/rexx_call_overhead.sh BUILD_DIR [CALLS [ROUNDS]]
# Each loop runs CALLS times per round; the best of ROUNDS rounds counts, the
# loops taking turns so that a slow moment hits them alike.
set -eu
if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [CALLS [ROUNDS]]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
calls=${2:-2000000}
rounds=${3:-5}
for f in "$build/src/libkelpanto.so" "$build/bench/libkelbenchnoop.so"; do
  [ -f "$f" ] || { echo "$f is missing: build $build first" >&2; exit 1; }
done
command -v regina >/dev/null || { echo "regina is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LD_LIBRARY_PATH="$build/src:$build/bench${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
# The functions are registered one by one, so the loader's usage record is
# never touched; the profile still points into the scratch folder.
export KELPANTO_PROFILE="$work/profile.ini"

cat >"$work/loop.rexx" <<'REXX'
options noext_commands_as_funcs
parse arg calls rounds
if RxFuncAdd('RxKelCRC32', 'KELPANTO', 'RXKELCRC32') \= 0 then call fail 'no libkelpanto.so'
if RxFuncAdd('BenchNoop', 'kelbenchnoop', 'KELBENCHNOOP') \= 0 then call fail 'no libkelbenchnoop.so'
if RxKelCRC32('abc') \== 'CADBBE3D' then call fail 'RxKelCRC32 answers' RxKelCRC32('abc')
best.crc = 1e9; best.noop = 1e9; best.bare = 1e9
do round = 1 to rounds
  call time 'R'
  do i = 1 to calls; x = BenchNoop('abc'); end
  best.noop = min(best.noop, time('E'))
  call time 'R'
  do i = 1 to calls; x = RxKelCRC32('abc'); end
  best.crc = min(best.crc, time('E'))
  call time 'R'
  do i = 1 to calls; x = 'abc'; end
  best.bare = min(best.bare, time('E'))
end
numeric digits 12
say 'calls per loop:' calls', best of' rounds 'rounds'
say 'bare loop iteration:       ' ns(best.bare)
say 'no-op external function:   ' ns(best.noop)
say "RxKelCRC32('abc'):         " ns(best.crc)
say 'ratio RxKelCRC32 / no-op:  ' format(best.crc / best.noop, , 3)
say 'ratio without the loop:    ' format((best.crc - best.bare) / (best.noop - best.bare), , 3)
exit 0
ns: return format(arg(1) * 1e9 / calls, , 1) 'ns per call'
fail: say 'FAIL:' arg(1); exit 1
REXX
cd "$work"
regina ./loop.rexx "$calls" "$rounds"
