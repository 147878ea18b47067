#!/bin/sh
# What the library's handler frame costs a REXX script: RxKelCRC32('abc') in a
# regina loop beside the same loop calling a no-op external function (built
# as bench/libkelbenchnoop.so), and beside the bare loop. Builds nothing.
# Usage: bench/rexx_call_overhead.sh BUILD_DIR [CALLS [ROUNDS]]
# Each loop runs CALLS times per round, the loops taking turns (their order
# turning each round) so that a slow moment hits them alike; the medians of
# ROUNDS rounds (at least 5) count, with the min and max, and the ratio of
# each round's pair with its own min and max. Never the best round.
set -eu
if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [CALLS [ROUNDS]]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
calls=${2:-2000000}
rounds=${3:-9}
for f in "$build/src/libkelpanto.so" "$build/bench/libkelbenchnoop.so"; do
  [ -f "$f" ] || { echo "$f is missing: build $build first" >&2; exit 1; }
done
command -v regina >/dev/null || { echo "regina is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LD_LIBRARY_PATH="$build/src:$build/bench${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
# The library just built, before any installed one in Regina's own folder.
export REGINA_ADDON_DIR="$build/src/regina"
# The functions are registered one by one, so the loader's usage record is
# never touched; the profile still points into the scratch folder.
export KELPANTO_PROFILE="$work/profile.ini"
# roundStats, the round statistics the REXX benches share, is found there.
export REGINA_MACROS="$(cd "$(dirname "$0")" && pwd)"

cat >"$work/loop.rexx" <<'REXX'
options noext_commands_as_funcs
parse arg calls rounds
if RxFuncAdd('RxKelCRC32', 'KELPANTO', 'RXKELCRC32') \= 0 then call fail 'no libkelpanto.so'
if RxFuncAdd('BenchNoop', 'kelbenchnoop', 'KELBENCHNOOP') \= 0 then call fail 'no libkelbenchnoop.so'
if RxKelCRC32('abc') \== 'CADBBE3D' then call fail 'RxKelCRC32 answers' RxKelCRC32('abc')
loops = 'NOOP CRC BARE'
figures = loops 'RATIO NET'
all. = ''  /* each figure's rounds, blank-separated, for roundStats */
do r = 1 to rounds
  do k = 0 to 2
    which = word(loops, (k + r) // 3 + 1)
    call time 'R'
    select
      when which = 'NOOP' then do i = 1 to calls; x = BenchNoop('abc'); end
      when which = 'CRC' then do i = 1 to calls; x = RxKelCRC32('abc'); end
      otherwise do i = 1 to calls; x = 'abc'; end
    end
    t.which = time('E') * 1e9 / calls
  end
  t.RATIO = t.CRC / t.NOOP
  t.NET = (t.CRC - t.BARE) / (t.NOOP - t.BARE)
  do k = 1 to words(figures); which = word(figures, k); all.which = all.which t.which; end
end
numeric digits 12
say 'calls per loop:' calls', rounds:' rounds '(ns per call: median, min, max)'
call show 'BARE', 'bare loop iteration:     '
call show 'NOOP', 'no-op external function: '
call show 'CRC', "RxKelCRC32('abc'):       "
say 'ratio RxKelCRC32 / no-op (median, min, max of the rounds):' roundStats(all.RATIO, digits(), '', 3)
say 'the same without the loop:                               ' roundStats(all.NET, digits(), '', 3)
exit 0
show:
  which = arg(1)
  say arg(2) roundStats(all.which, digits(), 6, 1)
  return
fail: say 'FAIL:' arg(1); exit 1
REXX
cd "$work"
regina ./loop.rexx "$calls" "$rounds"
