/* RxKelNodelist(index, address, 'Sysop') from a REXX loop, beside the same
   loop calling BenchBareLookup, an external function that finds the same
   field the least costly way there is (open, binary search, one line read,
   close; see noop_rexx_function.cpp), and beside a no-op external call.
   The loops take turns, round after round; medians, min and max, and the
   ratio of each round's pair. Usage: regina nodelist_rexx_bench.rexx DIR
   [CALLS [ROUNDS]], DIR holding nodelist.idx and addresses.txt (see the .sh
   beside it). */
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
do r = 1 to rounds
  do k = 0 to 2
    which = word(loops, (k + r) // 3 + 1)
    call time 'R'
    select
      when which = 'LOOKUP' then do i = 1 to n; x = RxKelNodelist(index, address.i, 'Sysop'); end
      when which = 'BARE' then do i = 1 to n; x = BenchBareLookup(index, address.i, 'Sysop'); end
      otherwise do i = 1 to n; x = BenchNoop(index, address.i, 'Sysop'); end
    end
    t.which.r = time('E') / n * 1e6
  end
  t.RATIO.r = t.LOOKUP.r / t.BARE.r
end

say 'calls per loop:' n', rounds:' rounds '(us per call: median, min, max)'
call show 'LOOKUP', "RxKelNodelist(index, address, 'Sysop')"
call show 'BARE', 'the bare lookup as an external function'
call show 'NOOP', 'no-op external call'
numeric digits 12
say 'ratio RxKelNodelist / bare lookup (median, min, max of the rounds):',
    format(median('RATIO'), , 3) format(least('RATIO'), , 3) format(most('RATIO'), , 3),
    ' goal 1.20'
exit 0

show:
  say left(arg(2), 44) format(median(arg(1)), 4, 3) format(least(arg(1)), 4, 3),
      format(most(arg(1)), 4, 3)
  return

/* median, least and most of t.NAME.1 ... t.NAME.rounds; plain variables
   only, as tails take the values of simple symbols */
median:
  _n = arg(1)
  do _i = 1 to rounds; _v._i = t._n._i; end
  do _i = 2 to rounds
    _x = _v._i
    do _j = _i - 1 to 1 by -1 while _v._j > _x
      _k = _j + 1; _v._k = _v._j
    end
    _k = _j + 1; _v._k = _x
  end
  _k = (rounds + 1) % 2
  if rounds // 2 = 1 then return _v._k
  _j = _k + 1
  return (_v._k + _v._j) / 2
least:
  _n = arg(1); _x = t._n.1
  do _i = 2 to rounds; _x = min(_x, t._n._i); end
  return _x
most:
  _n = arg(1); _x = t._n.1
  do _i = 2 to rounds; _x = max(_x, t._n._i); end
  return _x

fail: say 'FAIL:' arg(1); exit 1
