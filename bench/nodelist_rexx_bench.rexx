/* RxKelNodelist called from a REXX loop, beside the same loop calling a
   no-op external function. Usage: regina nodelist_rexx_bench.rexx DIR [N]
   where DIR holds nodelist.idx and addresses.txt (see the .sh beside it). */
options noext_commands_as_funcs
parse arg dir calls .
if calls = '' then calls = 20000
call RxFuncAdd 'RxKelLoadFuncs', 'KELPANTO', 'RxKelLoadFuncs'
call RxKelLoadFuncs
index = dir'/nodelist.idx'
list = dir'/addresses.txt'
n = 0
do while lines(list) > 0 & n < calls
  n = n + 1
  address.n = linein(list)
end
call stream list, 'c', 'close'

/* warm up the file cache */
do i = 1 to n; x = RxKelNodelist(index, address.i, 'Sysop'); end

call time 'R'
do i = 1 to n
  x = RxKelNodelist(index, address.i, 'Sysop')
end
lookup = time('E')
if x \== 'Some Sysop' then say 'unexpected answer' x

call time 'R'
do i = 1 to n
  x = RxKelpantoVersion(index, address.i, 'Sysop')
end
noop = time('E')

say 'calls:' n
say 'RxKelNodelist(index, address, ''Sysop''):' format(lookup / n * 1e6, , 2) 'us per call'
say 'no-op external call (RxKelpantoVersion): ' format(noop / n * 1e6, , 2) 'us per call'
