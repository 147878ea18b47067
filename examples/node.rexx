/* node.rexx: what the nodelist says about one address.
   Usage: regina node.rexx INDEX ADDRESS   (make INDEX with kelnodec) */
options noext_commands_as_funcs
parse arg index address .
if address = '' then do
  say 'usage: regina node.rexx INDEX ZONE:NET/NODE[.POINT]'
  exit 2
end
call RxFuncAdd 'RxKelLoadFuncs', 'KELPANTO', 'RxKelLoadFuncs'
call RxKelLoadFuncs

answer = RxKelNodeinfo(index, address, 'node')
select
  when answer = 'OK' then do
    say address':' node.NAME 'in' node.LOCATION', sysop' node.SYSOP
    flags = ''
    if node.CM then flags = flags 'CM'
    if node.MO then flags = flags 'MO'
    if node.LO then flags = flags 'LO'
    if flags <> '' then say 'flags:'flags
    say 'line: ' strip(node.STR, 'T', '0a'x)
  end
  when answer = 'UNLISTED' then say address 'is not listed'
  when answer = 'INVALID' then say address 'is no full address (zone:net/node)'
  otherwise say 'cannot read the index' index
end
exit answer <> 'OK'
