/* RxKelNodelist(index, address, 'Sysop') from a REXX loop, beside the same
   loop calling BenchBareLookup, an external function that finds the same
   field the least costly way there is (open, binary search, one line read,
   close; see noop_rexx_function.cpp), and beside a no-op external call.
   The loops take turns, round after round; medians, min and max, and the
   ratio of each round's pair. Usage: regina nodelist_rexx_bench.rexx DIR
   [CALLS [ROUNDS]], DIR holding nodelist.idx and addresses.txt and bench/
   on REGINA_MACROS (see the .sh beside it). */
options noext_commands_as_funcs
parse arg dir calls rounds .
if calls = '' then calls = 20000
if rounds = '' then rounds = 9
if RxFuncAdd('RxKelNodelist', 'KELPANTO', 'RXKELNODELIST') \= 0 then call fail 'no libkelpanto.so'
if RxFuncAdd('BenchNoop', 'kelbenchnoop', 'KELBENCHNOOP') \= 0 then call fail 'no libkelbenchnoop.so'
call RxFuncAdd 'BenchBareLookup', 'kelbenchnoop', 'KELBENCHBARELOOKUP'
index = dir'/nodelist.idx'
addressFile = dir'/addresses.txt'
n = 0
do while lines(addressFile) > 0 & n < calls
  n = n + 1
  address.n = linein(addressFile)
end
call stream addressFile, 'c', 'close'

/* one untimed pass of each, which must agree */
do i = 1 to n
  if RxKelNodelist(index, address.i, 'Sysop') \== BenchBareLookup(index, address.i, 'Sysop') then
    call fail 'the two answer differently for' address.i
end

loops = 'LOOKUP BARE NOOP'  /* upper case, as the tails t.LOOKUP... */
figures = loops 'RATIO'
all. = ''  /* each figure's rounds, blank-separated, for roundStats */
do r = 1 to rounds
  do k = 0 to 2
    which = word(loops, (k + r) // 3 + 1)
    call time 'R'
    select
      when which = 'LOOKUP' then do i = 1 to n; x = RxKelNodelist(index, address.i, 'Sysop'); end
      when which = 'BARE' then do i = 1 to n; x = BenchBareLookup(index, address.i, 'Sysop'); end
      otherwise do i = 1 to n; x = BenchNoop(index, address.i, 'Sysop'); end
    end
    t.which = time('E') / n * 1e6
  end
  t.RATIO = t.LOOKUP / t.BARE
  do k = 1 to words(figures); which = word(figures, k); all.which = all.which t.which; end
end

say 'calls per loop:' n', rounds:' rounds '(us per call: median, min, max)'
call show 'LOOKUP', "RxKelNodelist(index, address, 'Sysop')"
call show 'BARE', 'the bare lookup as an external function'
call show 'NOOP', 'no-op external call'
numeric digits 12
say 'ratio RxKelNodelist / bare lookup (median, min, max of the rounds):',
    roundStats(all.RATIO, digits(), '', 3) ' goal 1.20'
exit 0

show:
  which = arg(1)
  say left(arg(2), 44) roundStats(all.which, digits(), 4, 3)
  return

fail: say 'FAIL:' arg(1); exit 1
