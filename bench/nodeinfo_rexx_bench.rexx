/* What RxKelNodeinfo adds to RxKelNodelist, against what setting its seven
   stem variables costs at the least. Four loops over the same addresses
   take turns, round after round:
     info   RxKelNodeinfo(index, address, 'node')
     list   RxKelNodelist(index, address, 'Sysop')   the same lookup
     seven  BenchSetSeven(index, address, 'node')    sets node.SYSOP ... node.STR
                                                     in one variable-pool request,
                                                     to the values info sets
     noop   BenchNoop(index, address, 'node')        an external call, nothing more
   The extra of RxKelNodeinfo is info - list; its floor is seven - noop.
   Usage: regina nodeinfo_rexx_bench.rexx DIR [CALLS [ROUNDS]], DIR holding
   nodelist.idx and addresses.txt and bench/ on REGINA_MACROS (see
   nodeinfo_rexx_bench.sh). */
options noext_commands_as_funcs
parse arg dir calls rounds .
if calls = '' then calls = 20000
if rounds = '' then rounds = 9
if RxFuncAdd('RxKelNodeinfo', 'KELPANTO', 'RXKELNODEINFO') \= 0 then call fail 'no libkelpanto.so'
call RxFuncAdd 'RxKelNodelist', 'KELPANTO', 'RXKELNODELIST'
if RxFuncAdd('BenchNoop', 'kelbenchnoop', 'KELBENCHNOOP') \= 0 then call fail 'no libkelbenchnoop.so'
call RxFuncAdd 'BenchSetSeven', 'kelbenchnoop', 'KELBENCHSETSEVEN'
index = dir'/nodelist.idx'
addressFile = dir'/addresses.txt'
n = 0
do while lines(addressFile) > 0 & n < calls
  n = n + 1
  address.n = linein(addressFile)
end
call stream addressFile, 'c', 'close'
if RxKelNodeinfo(index, address.1, 'node') \== 'OK' then call fail 'RxKelNodeinfo did not answer OK'

/* One untimed pass of each, so that every loop meets warm caches; the
   first one keeps the values RxKelNodeinfo sets, for the floor to set the
   very same ones in the same order. */
tab = '09'x
values = dir'/values.txt'
do i = 1 to n
  x = RxKelNodeinfo(index, address.i, 'node')
  str = node.STR
  if right(str, 1) == '0a'x then str = left(str, length(str) - 1)
  else call fail 'a line without its LF:' str
  call lineout values, node.SYSOP || tab || node.NAME || tab || node.LOCATION || tab ||,
                       node.CM || tab || node.LO || tab || node.MO || tab || str
end
call stream values, 'c', 'close'
call RxFuncAdd 'BenchLoadSeven', 'kelbenchnoop', 'KELBENCHLOADSEVEN'
if BenchLoadSeven(values) \= n then call fail 'the floor did not load' n 'rows'
do i = 1 to n; x = RxKelNodelist(index, address.i, 'Sysop'); end

loops = 'INFO LIST SEVEN NOOP'  /* upper case, as the tails t.INFO... */
figures = loops 'EXTRA FLOOR RATIO'
all. = ''  /* each figure's rounds, blank-separated, for roundStats */
do r = 1 to rounds
  /* the order turns each round, so that no loop always runs first */
  do k = 0 to 3
    which = word(loops, (k + r) // 4 + 1)
    call time 'R'
    select
      when which = 'INFO' then do i = 1 to n; x = RxKelNodeinfo(index, address.i, 'node'); end
      when which = 'LIST' then do i = 1 to n; x = RxKelNodelist(index, address.i, 'Sysop'); end
      when which = 'SEVEN' then do i = 1 to n; x = BenchSetSeven(index, address.i, 'node'); end
      otherwise do i = 1 to n; x = BenchNoop(index, address.i, 'node'); end
    end
    t.which = time('E') / n * 1e6
  end
  t.EXTRA = t.INFO - t.LIST
  t.FLOOR = t.SEVEN - t.NOOP
  t.RATIO = t.EXTRA / t.FLOOR
  do k = 1 to words(figures); which = word(figures, k); all.which = all.which t.which; end
end

say 'calls per loop:' n', rounds:' rounds '(us per call: median, min, max)'
do k = 1 to 4
  which = word(loops, k)
  call show which, left(translate(which, xrange('a', 'z'), xrange('A', 'Z')), 6) describe(which)
end
call show 'EXTRA', 'info - list:  what RxKelNodeinfo adds'
call show 'FLOOR', 'seven - noop: setting the seven variables'
numeric digits 12
say 'ratio extra / floor (median, min, max of the rounds):' roundStats(all.RATIO, digits(), '', 3),
    ' ratio of the medians:' format(median('EXTRA') / median('FLOOR'), , 3) ' goal 1.20'
exit 0

describe: procedure
  select
    when arg(1) = 'INFO' then return 'RxKelNodeinfo(index, address, stem)'
    when arg(1) = 'LIST' then return "RxKelNodelist(index, address, 'Sysop')"
    when arg(1) = 'SEVEN' then return 'seven variables in one pool request'
    otherwise return 'no-op external call'
  end

show:
  which = arg(1)
  say left(arg(2), 52) roundStats(all.which, digits(), 4, 3)
  return

median:
  which = arg(1)
  return word(roundStats(all.which, digits()), 1)

fail: say 'FAIL:' arg(1); exit 1
