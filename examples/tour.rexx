/* A tour of Kelpanto: every capability, run on the sample data that comes
   with it, each from REXX and then from the shell ("$ kelpanto ..."), where
   the answers are the same bytes. Usage: regina tour.rexx [examples-folder]
   with kelpanto and kelnodec on the PATH. */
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
  say
  say '-- The same from the shell'
  call shell 'kelpanto crc32 abc 123456789 Kelpanto'
  call shell 'kelpanto match ''*.txt'' a.txt.txt'
  call shell 'kelpanto match -q -i ''*.mo?'' 0000FFFE.MO0'
  return

/* Runs a shell command and shows it with what it printed (both streams) and
   its exit status when that is not 0. */
shell: procedure
  parse arg command
  say '  $' command
  trace off                         /* a failing command is shown, not traced */
  address system command '2>&1' with output stem out.
  status = rc
  do i = 1 to out.0
    say '  'out.i
  end
  if status <> 0 then say '  (exit status' status')'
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
  say
  say '-- Netmail from the shell: L marks it local, so that a tosser exports it'
  say '   (--leave-1msg would leave 1.msg to a tosser''s high-water record)'
  call shell 'kelpanto send -d 2:50/20 -o 2:50/7 -t Sysop -f Cron -s "Disk check" -a PL',
             '--text "All disks fine." netmail'
  batch = '{"to":"Ann","dest":"2:50/8","orig":"2:50/7","subject":"Pong","text":"Pong"}'
  call shell 'echo '''batch''' | kelpanto send --batch -a PL netmail'
  call shell 'kelpanto maxmsg netmail'
  call shell 'kelpanto list netmail'
  call shell 'kelpanto info' path
  call shell 'kelpanto info --json' path
  call shell 'kelpanto export --lf' path
  call shell 'kelpanto maxmsg no-such-folder'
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
  say
  say '-- File placement (a taken name is never replaced: the file gets the next free one)'
  address system 'mkdir -p outbound inbound'
  files = '0000FFFE.MO0 0000FFFE.MO0 0000FFFE.MO0 report.txt report.txt'
  do i = 1 to words(files)
    source = 'outbound/'word(files, i)
    call charout source, 'file' i
    call stream source, 'c', 'close'
    before = listing('inbound')
    answer = RxKelMoveFileTo(source, 'inbound')
    say '  'left('RxKelMoveFileTo('''source''', ''inbound'')', 52) answer,
        '  placed as inbound/'newName(before, listing('inbound'))
  end
  say '  'left('RxKelMoveFileTo(''outbound/none.pkt'', ''inbound'')', 52),
      RxKelMoveFileTo('outbound/none.pkt', 'inbound') '(no such file)'
  say
  say '-- The same from the shell: kelpanto place says where each file went'
  call charout 'outbound/0000FFFE.MO0', 'file 6'
  call stream 'outbound/0000FFFE.MO0', 'c', 'close'
  call shell 'kelpanto place --copy outbound/0000FFFE.MO0 inbound'
  call shell 'kelpanto place outbound/none.pkt inbound'
  return

/* The names in a folder, separated by blanks. */
listing: procedure
  parse arg folder
  address system 'ls -1' folder with output stem names.
  text = ''
  do i = 1 to names.0
    text = text names.i
  end
  return text

/* The one name in after that is not in before. */
newName: procedure
  parse arg before, after
  do i = 1 to words(after)
    if wordpos(word(after, i), before) = 0 then return word(after, i)
  end
  return '(none)'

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
  say
  say '-- The same from the shell; kelnodec takes the newest list of a base name'
  call shell 'kelnodec -o nodelist.idx' examples'/nodelist' examples'/points'
  call shell 'kelpanto node nodelist.idx 2:250/10 sysop'
  call shell 'kelpanto node nodelist.idx 2:250/11.1 string'
  call shell 'kelpanto nodeinfo nodelist.idx 2:250/11'
  call shell 'kelpanto nodeinfo --json nodelist.idx 2:24/1'
  call shell 'kelpanto node nodelist.idx 2:250/99 sysop'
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
  say
  say '-- System report mailed as netmail (kelpanto sysinfo calls KELPANTOSENDSYSINFO)'
  folder = 'sysinfo'
  address system 'mkdir' folder
  call shell 'kelpanto sysinfo -d 2:50/20 -o 2:50/7 -a PL' folder
  file = folder'/'RxKelMaxMsg(folder)'.msg'
  call RxKelMsgInfo file, 'report'
  say '  'file': from' report.FROM 'to' report.TO 'subject "'report.SUBJ'",',
      report.AFROM '->' report.ATO
  /* The text, exported with CR LF line ends: the values, the drives and the
     first processes of the tree. */
  call RxKelWriteMsgToFile file, 'sysinfo.txt'
  lineCount = 0
  shown = 0
  processes = 0
  do while lines('sysinfo.txt') > 0
    line = strip(linein('sysinfo.txt'), 'T', '0d'x)
    if line == '00'x then iterate            /* the NUL that ends a message */
    lineCount = lineCount + 1
    if left(line, 6) == '------' then processes = 1
    else if processes > 0 then processes = processes + 1
    if processes <= 6 then do
      say '  |' line
      shown = lineCount
    end
  end
  call stream 'sysinfo.txt', 'c', 'close'
  say '  | ... ('lineCount - shown - 3 'more process lines)'
  say '  | (empty line)'
  say '  | ---'
  say '  | (empty line)'
  trace off                                  /* a refused route is no news */
  call shell 'kelsysinfo' folder '"2:50/20 2:50/7"'
  say
  say '-- Reboot (the script registers RxKelReboot itself)'
  call RxFuncAdd 'RxKelReboot', 'KELPANTO', 'RxKelReboot'
  say '  RxKelReboot() =' RxKelReboot() '(Linux has no shutdown device: nothing shut down)'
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
