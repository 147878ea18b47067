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
  say
  say '-- Netmail: writing a message and numbering'
  folder = 'netmail'
  address system 'mkdir' folder
  say '  RxKelMaxMsg('''folder''') =' RxKelMaxMsg(folder) '(empty folder)'
  path = RxKelSendMail(folder, 'Sysop', 'Tour Script', '2:50/20', '2:50/7.1',,
                       'Hello from the tour', '', 'PKD', 'Kelpanto tour',,
                       'First line' || '0d'x || 'Second line' || '0d'x)
  say '  RxKelSendMail(...) =' path
  say '  RxKelMaxMsg('''folder''') =' RxKelMaxMsg(folder)
  say '  RxKelMaxMsg(''no-such-folder'') =' RxKelMaxMsg('no-such-folder')
  say '  RxKelSendMail with destination 50/20 (no zone) =',
      RxKelSendMail(folder, 'Sysop', 'Tour', '50/20', '2:50/7', 'x', '', '', '', 'x')
  say
  say '-- Netmail: reading it back'
  say '  RxKelMsgInfo('''path''', ''msg'') =' RxKelMsgInfo(path, 'msg')
  tails = 'TO FROM SUBJ ATO AFROM ATTR'
  do i = 1 to words(tails)
    say '    msg.'left(word(tails, i), 6) '=' value('msg.'word(tails, i))
  end
  say '  RxKelMsgInfo(''missing.msg'', ''msg'') =' RxKelMsgInfo('missing.msg', 'msg')
  say
  say '-- Netmail: exporting its text (^A is the byte 01, a lone . the closing NUL)'
  call showExport path, 'text.txt'
  call showExport path, 'kludges.txt', 'KLUDGE'
  return

showExport:
  parse arg message, out, option
  if option == '' then answer = RxKelWriteMsgToFile(message, out)
  else answer = RxKelWriteMsgToFile(message, out, option)
  say '  RxKelWriteMsgToFile('''message''', '''out'''' ||,
      copies(', '''option'''', option \== '') || ') =' answer
  text = charin(out, 1, chars(out))
  call stream out, 'c', 'close'
  do while text \== ''
    parse var text line '0d0a'x text
    say '    |' translate(changestr('01'x, line, '^A'), '.', '00'x)
  end
  return

filePlacement:
  return

nodelist:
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
