/* A tour of Kelpanto: every capability, run on the sample data that comes
   with it. Usage: regina tour.rexx [examples-folder] */
options noext_commands_as_funcs
parse arg examples
if examples = '' then examples = '.'

call RxFuncAdd 'RxKelLoadFuncs', 'KELPANTO', 'RxKelLoadFuncs'
call RxKelLoadFuncs
say 'Kelpanto' RxKelpantoVersion() 'loaded'

call textUtilities
call messageBase
call filePlacement
call nodelist
call systemServices

say
say 'Usage record: the loader has run' loadCount() 'time(s) with this profile'
exit 0

textUtilities:
  say
  say '-- CRC-32 of strings'
  texts = 'abc 123456789 Kelpanto'
  do i = 1 to words(texts)
    say '  RxKelCRC32('''word(texts, i)''') =' RxKelCRC32(word(texts, i))
  end
  say '  RxKelCRC32('''') =' RxKelCRC32('')
  say
  say '-- Wildcards (one pass, no backtracking)'
  call wildcard 'RxKelWildCard', '*.txt', 'a.txt'
  call wildcard 'RxKelWildCard', '*.txt', 'a.txt.txt'
  call wildcard 'RxKelWildCardI', '*.PKT', 'inbound.pkt'
  call wildcard 'RxKelWildCardQ', '0000????.MO?', '0000FFFE.MO0'
  call wildcard 'RxKelWildCardQI', '*.mo?', '0000FFFE.MO0'
  return

wildcard:
  parse arg function, pattern, string
  interpret 'answer =' function'(pattern, string)'
  say '  'left(function'('''pattern''', '''string''')', 48) answer
  return

messageBase:
  return

filePlacement:
  return

nodelist:
  say
  say '-- Nodelist: kelnodec compiles the sample nodelist and point list'
  command = 'kelnodec -o nodelist.idx' examples'/nodelist.045' examples'/points.045'
  say '  $' command
  address system command '2>&1' with output stem compiled.
  do i = 1 to compiled.0
    say '  'compiled.i
  end
  say
  say '-- RxKelNodelist: one item about one node'
  call nodelistItem '2:250/10', 'Sysop'
  call nodelistItem '2:250/10', 'Host'
  call nodelistItem '2:250/10', 'Location'
  call nodelistItem '2:250/10', 'CM'
  call nodelistItem '2:250/10', 'MO'
  call nodelistItem '2:250/11', 'mo'
  call nodelistItem '3:712/1', 'Node'
  call nodelistItem '2:250/10.2', 'Sysop'
  call nodelistItem '2:250/11.1', 'String'
  call nodelistItem '2:250/99', 'Sysop'
  say
  say '-- RxKelNodeinfo: everything about one node, into a stem'
  call nodeInfo '2:24/1'
  call nodeInfo '2:250/10.2'
  call nodeInfo '2:250/99'
  call nodeInfo '250/10'
  return

nodelistItem:
  parse arg address, keyword
  answer = strip(RxKelNodelist('nodelist.idx', address, keyword), 'T', '0a'x)
  say '  'left('RxKelNodelist(idx, '''address''', '''keyword''')', 44) answer
  return

nodeInfo:
  parse arg address
  answer = RxKelNodeinfo('nodelist.idx', address, 'node')
  say '  RxKelNodeinfo(idx, '''address''', ''node'') =' answer
  if answer = 'OK' then do
    say '    node.SYSOP='node.SYSOP '  node.NAME='node.NAME '  node.LOCATION='node.LOCATION
    say '    node.CM='node.CM '  node.LO='node.LO '  node.MO='node.MO
    say '    node.STR='strip(node.STR, 'T', '0a'x)
  end
  return

systemServices:
  return

loadCount: procedure
  file = value('KELPANTO_PROFILE', , 'ENVIRONMENT')
  count = '?'
  do while lines(file) > 0
    line = linein(file)
    if left(line, 9) == 'Kelpanto=' then
      count = c2d(reverse(x2c(substr(line, 18, 8))))  /* little-endian */
  end
  call stream file, 'c', 'close'
  return count
