/* A tour of Kelpanto: every capability, run on the sample data that comes
   with it, each from REXX and then from the shell ("$ kelpanto ..."), where
   the answers are the same bytes.
   Usage: regina tour.rexx [EXAMPLES] [keep]
   with kelpanto and kelnodec on the PATH. EXAMPLES is the folder of the
   sample data (the tour's own folder unless given). The tour works in a new
   folder of its own under $TMPDIR (or /tmp), named at the start, and removes
   it at the end unless "keep" is given or a step failed; nothing else is
   written but the library's usage record. It never reads standard input.
   The exit status is 0 when every step did what it shows, 1 when one did
   not, 2 on wrong usage. */
options noext_commands_as_funcs
trace off                        /* a failing command is shown, not traced */
signal on syntax name broken
failures = 0
work = ''
start = directory()
parse arg examples
keep = 0
if words(examples) > 0 then keep = translate(word(examples, words(examples))) == 'KEEP'
if keep then examples = delword(examples, words(examples))
examples = strip(examples)
if examples == '' then do
  parse source . . script
  examples = left(script, max(lastpos('/', script) - 1, 0))
  if examples == '' then examples = '.'
end
if left(examples, 1) \== '/' then examples = directory()'/'examples
if stream(examples'/nodelist.045', 'c', 'query exists') == '' then do
  say 'tour: no sample data in' examples '(nodelist.045);',
      'usage: regina tour.rexx [EXAMPLES] [keep]'
  exit 2
end

loaded = RxFuncAdd('RxKelLoadFuncs', 'KELPANTO', 'RxKelLoadFuncs')
if loaded <> 0 & loaded <> 10 then do
  say 'tour: Regina did not find the library (RxFuncAdd answered' loaded');',
      'see "When RxFuncAdd answers 40" in the README'
  exit 1
end
call RxKelLoadFuncs
say 'Kelpanto' RxKelpantoVersion() 'loaded'
call makeWorkFolder
say 'The tour works in' work

call textUtilities
call messageBase
call filePlacement
call mailerOutbound
call nodelist
call weeklyNodediff
call systemServices

say
say 'Usage record' usageRecord()
exit finish()

/* A new, empty folder under $TMPDIR (or /tmp), made the current one. */
makeWorkFolder:
  address system 'mktemp -d -t kelpanto-tour.XXXXXX' with output stem made. error stem why.
  if rc <> 0 | made.0 <> 1 then do
    do i = 1 to why.0
      say 'tour:' why.i
    end
    say 'tour: cannot make a folder to work in (mktemp -d answered' rc')'
    exit 1
  end
  work = made.1
  if directory(work) \== work then do
    say 'tour: cannot change to' work
    exit 1
  end
  return

/* The summary and the exit status: the work folder is kept when a step
   failed, or when asked to, so that it can be looked at. */
finish:
  say
  if failures > 0 then do
    say 'tour:' failures 'step(s) did not do what they show (marked ** above);',
        'what they made is in' work
    return 1
  end
  if keep then do
    say 'What the tour made is in' work '(rm -r' quoted(work) 'removes it)'
    return 0
  end
  call directory start
  address system 'rm -rf' quoted(work)
  if rc <> 0 then do
    say 'tour: cannot remove' work
    return 1
  end
  say 'Every step did what it shows; removed' work '(give "keep" to keep it for a look)'
  return 0

/* A syntax error (a function missing from the library, say) ends the tour
   with the line it happened on. */
broken:
  say 'tour: error' rc 'on line' sigl':' errortext(rc)
  if work \== '' then say 'tour: what the tour made is in' work
  exit 1

/* Counts a step that did not give the answer it shows. */
check:
  parse arg good, what
  if \good then do
    say '  ** this step failed:' what
    failures = failures + 1
  end
  return

/* A word for the shell: quoted unless it is plain. */
quoted: procedure
  parse arg text
  plain = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+=:,'
  if text \== '' & verify(text, plain) = 0 then return text
  return "'"changestr("'", text, "'\''")"'"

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
  call shell 'kelpanto match ''*.txt'' a.txt.txt', 'refused'
  call shell 'kelpanto match -q -i ''*.mo?'' 0000FFFE.MO0'
  return

/* Runs a shell command and shows it with what it printed (both streams) and
   its exit status when that is not 0. A command the tour shows refusing
   ("refused") must exit non-zero, any other one 0. Its standard input is
   empty, never the tour's own. */
shell: procedure expose failures
  parse arg command, expected
  say '  $' command
  address system '(' command ') </dev/null 2>&1' with output stem out.
  status = rc
  do i = 1 to out.0
    say '  'out.i
  end
  if status <> 0 then say '  (exit status' status')'
  if status = 127 then call check 0, 'no such command (are kelpanto and kelnodec on the PATH?)'
  else if expected == 'refused' then call check status <> 0, 'it should have been refused'
  else call check status = 0, 'it exited with status' status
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
  call makeFolder folder
  count = RxKelMaxMsg(folder)
  say '  RxKelMaxMsg('''folder''') =' count copies('(empty folder)', count = 0)
  call check count = 0, 'a new folder holds no message'
  path = RxKelSendMail(folder, 'Sysop', 'Tour Script', '2:50/20', '2:50/7.1',,
                       'Hello from the tour', '', 'PKD', 'Kelpanto tour',,
                       'First line' || '0d'x || 'Second line' || '0d'x)
  say '  RxKelSendMail(...) =' path
  call check path == folder'/1.msg', 'the first message is' folder'/1.msg'
  count = RxKelMaxMsg(folder)
  say '  RxKelMaxMsg('''folder''') =' count
  call check count = 1, 'the folder holds one message'
  say '  RxKelMaxMsg(''no-such-folder'') =' RxKelMaxMsg('no-such-folder')
  say '  RxKelSendMail with destination 50/20 (no zone) =',
      RxKelSendMail(folder, 'Sysop', 'Tour', '50/20', '2:50/7', 'x', '', '', '', 'x')
  say
  say '-- Netmail: reading it back'
  answer = RxKelMsgInfo(path, 'msg')
  say '  RxKelMsgInfo('''path''', ''msg'') =' answer
  call check answer == 'OK', 'the message just written reads back'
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
  call shell 'kelpanto maxmsg no-such-folder', 'refused'
  say
  say '-- A message without INTL line (a tosser writes none for mail within its zone)'
  say '   is read in the system''s own zone: --zone Z, else $KELPANTO_ZONE, else 2'
  call makeFolder 'tosser'
  call writeZonelessMessage 'tosser/2.msg'
  saved = value('KELPANTO_ZONE', '', 'ENVIRONMENT')  /* none for a while */
  answer = RxKelMsgInfo('tosser/2.msg', 'msg')
  say '  RxKelMsgInfo(''tosser/2.msg'', ''msg'') =' answer '  msg.ATO =' msg.ATO,
      '  msg.AFROM =' msg.AFROM
  call check answer == 'OK' & msg.ATO == '2:123/4', 'without a setting the zone is 2'
  call value 'KELPANTO_ZONE', 1, 'ENVIRONMENT'
  answer = RxKelMsgInfo('tosser/2.msg', 'msg')
  say '  with KELPANTO_ZONE=1:' answer '  msg.ATO =' msg.ATO '  msg.AFROM =' msg.AFROM
  call check answer == 'OK' & msg.ATO == '1:123/4', 'KELPANTO_ZONE=1 reads zone 1'
  call value 'KELPANTO_ZONE', saved, 'ENVIRONMENT'
  call shell 'KELPANTO_ZONE=1 kelpanto info tosser/2.msg | grep -e ^dest -e ^orig'
  call shell 'kelpanto info --zone 3 tosser/2.msg | grep ^dest'
  return

/* A message as a tosser writes it for mail within its zone: the header's
   net and node numbers, no INTL, FMPT, TOPT or MSGID line to name a zone. */
writeZonelessMessage:
  parse arg file
  header = left('Tosser', 36, '00'x) || left('Sysop', 36, '00'x) ||,
           left('Zone one', 72, '00'x) || left('04 Jan 27  12:00:00', 20, '00'x)
  /* times read, destination node, origin node, cost, origin net,
     destination net, four words left 0 (zones and points to some writers,
     dates to others), reply to, attributes, next reply */
  numbers = '0 4 5 0 123 123 0 0 0 0 0 0 0'
  do i = 1 to words(numbers)
    header = header || reverse(d2c(word(numbers, i), 2))  /* little-endian */
  end
  call charout file, header || 'Hello from zone 1' || '0d00'x
  call stream file, 'c', 'close'
  return

showExport:
  parse arg message, out, option
  if option == '' then answer = RxKelWriteMsgToFile(message, out)
  else answer = RxKelWriteMsgToFile(message, out, option)
  say '  RxKelWriteMsgToFile('''message''', '''out'''' ||,
      copies(', '''option'''', option \== '') || ') =' answer
  call check answer == 'OK', 'the message exports'
  if answer \== 'OK' then return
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
  call makeFolder 'outbound'
  call makeFolder 'inbound'
  files = '0000FFFE.MO0 0000FFFE.MO0 0000FFFE.MO0 report.txt report.txt 00320014.pkt 00320014.pkt'
  do i = 1 to words(files)
    source = 'outbound/'word(files, i)
    call charout source, 'file' i
    call stream source, 'c', 'close'
    before = listing('inbound')
    answer = RxKelMoveFileTo(source, 'inbound')
    placed = newName(before, listing('inbound'))
    say '  'left('RxKelMoveFileTo('''source''', ''inbound'')', 52) answer,
        '  placed as inbound/'placed
    call check answer == 'OK', 'the file is placed'
    /* A packet whose name is taken keeps .pkt, which tossers look for. */
    if i = words(files) then
      call check length(placed) = 12 & right(placed, 4) == '.pkt' &,
                 verify(left(placed, 8), '0123456789abcdef') = 0,,
                 'a second packet gets eight hex digits and .pkt'
  end
  say '  (a packet whose name is taken gets eight hex digits of its own and keeps .pkt)'
  say '  'left('RxKelMoveFileTo(''outbound/none.pkt'', ''inbound'')', 52),
      RxKelMoveFileTo('outbound/none.pkt', 'inbound') '(no such file)'
  say
  say '-- The same from the shell: kelpanto place says where each file went'
  call charout 'outbound/0000FFFE.MO0', 'file 6'
  call stream 'outbound/0000FFFE.MO0', 'c', 'close'
  call shell 'kelpanto place --copy outbound/0000FFFE.MO0 inbound'
  call shell 'kelpanto place outbound/none.pkt inbound', 'refused'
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

mailerOutbound:
  say
  say '-- Sending files through the mailer: flow files that binkd reads'
  say '   (in an outbound of the tour''s own, "outb" with default zone 2; other zones'
  say '   go into outb.zzz beside it, points into nnnnffff.pnt/; no binkd needed)'
  outb = 'outb'
  call makeFolder outb
  call charout 'report.zip', 'a report'
  call stream 'report.zip', 'c', 'close'
  call charout 'notes.txt', 'some notes'
  call stream 'notes.txt', 'c', 'close'
  report = work'/report.zip'
  say '  report =' report
  call outboundStep 'RxKelAttachFile(outb, 2, ''2:250/10'', report, ''crash'', ''DELETE'')', 'OK'
  call outboundStep 'RxKelAttachFile(outb, 2, ''2:250/10'', ''notes.txt'', ''normal'', ''KEEP'')', 'OK'
  call outboundStep 'RxKelPollNode(outb, 2, ''3:712/1'')', 'OK'
  call outboundStep 'RxKelRequestFiles(outb, 2, ''2:24/1'', ''FILES NEWS.TXT'')', 'OK'
  say '  (a relative name is written absolute; a file that is not there is refused)'
  call outboundStep 'RxKelAttachFile(outb, 2, ''2:250/10'', ''missing.zip'')', 'ERROR'
  say
  say '-- What binkd will read: the flow files and their lines (^ deletes the file once sent)'
  call showOutbound outb
  say
  say '-- A busy flag that another program holds: nothing is touched, the answer is BUSY'
  flag = outb'/00fa000a.bsy'
  call charout flag, '4242'
  call stream flag, 'c', 'close'
  say '  planted' flag
  call outboundStep 'RxKelAttachFile(outb, 2, ''2:250/10'', ''notes.txt'')', 'BUSY'
  call shell 'kelpanto attach --outbound' outb '--zone 2 2:250/10 notes.txt', 'refused'
  call queueReport outb
  address system 'rm' flag
  call check rc = 0, 'rm' flag 'answered' rc
  say '  removed' flag '(Kelpanto never removes another program''s flag)'
  call outboundStep 'RxKelPollNode(outb, 2, ''2:250/10'')', 'OK'
  say
  say '-- The same from the shell (--outbound DIR --zone Z; without them binkd''s own config)'
  call shell 'kelpanto attach --outbound' outb '--zone 2 --delete 2:250/11.1 report.zip'
  call shell 'kelpanto poll --outbound' outb '--zone 2 --flavour crash 2:250/11'
  call shell 'kelpanto request --outbound' outb '--zone 2 3:712/1 FILES'
  call shell 'kelpanto attach --outbound' outb '--zone 2 2:250/11 missing.zip', 'refused'
  call shell 'kelpanto outbound --outbound' outb '--zone 2'
  call shell 'kelpanto outbound --json --outbound' outb '--zone 2'
  say
  say '-- The flow files now'
  call showOutbound outb
  return

/* Runs one call of the outbound functions and checks its answer. */
outboundStep:
  parse arg expression, expected
  interpret 'answer =' expression
  say '  'left(expression, 72) answer
  call check answer == expected, 'the answer should be' expected
  return

/* What RxKelOutbound says of each node, stem value by stem value. */
queueReport:
  parse arg folder
  drop q.
  answer = RxKelOutbound(folder, 2, 'q.')
  say '  RxKelOutbound(outb, 2, ''q.'') =' answer '  q.0 =' q.0
  call check answer == 'OK', 'the outbound reads'
  if answer \== 'OK' then return
  tails = 'ADDRESS FLAVOURS FILES BYTES MAIL BUSY HELDUNTIL TRIES ERROR'
  do i = 1 to q.0
    line = ''
    do t = 1 to words(tails)
      line = line 'q.'i'.'word(tails, t)'='value('q.'i'.'word(tails, t))
    end
    say '   'line
  end
  return

/* Every file of the outbound folder and of the zones' folders beside it,
   with its lines. */
showOutbound:
  parse arg folder
  address system 'find' folder folder'.* -type f 2>/dev/null | sort' with output stem found.
  do i = 1 to found.0
    file = found.i
    say '  'file':'
    if chars(file) = 0 then say '    (empty: a poll)'
    do while lines(file) > 0
      say '    |' linein(file)
    end
    call stream file, 'c', 'close'
  end
  return

nodelist:
  say
  say '-- Nodelist: kelnodec compiles the sample nodelist and point list'
  call shell 'kelnodec -o nodelist.idx' quoted(examples'/nodelist.045'),
             quoted(examples'/points.045')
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
  call nodelistItem '2:250/99', 'Sysop', 'refused'
  say
  say '-- RxKelNodeinfo: everything about one node, into a stem'
  call nodeInfo '2:24/1'
  call nodeInfo '2:250/10.2'
  call nodeInfo '2:250/99', 'refused'
  call nodeInfo '250/10', 'refused'
  say
  say '-- The same from the shell; kelnodec takes the newest list of a base name'
  say '   (copies in a folder of the tour''s own: kelnodec writes the weekly lists beside them)'
  call makeFolder 'fido'
  call shell 'cp' quoted(examples'/nodelist.045') quoted(examples'/points.045') 'fido/'
  call shell 'kelnodec -o nodelist.idx fido/nodelist fido/points'
  call shell 'kelpanto node nodelist.idx 2:250/10 sysop'
  call shell 'kelpanto node nodelist.idx 2:250/11.1 string'
  call shell 'kelpanto nodeinfo nodelist.idx 2:250/11'
  call shell 'kelpanto nodeinfo --json nodelist.idx 2:24/1'
  call shell 'kelpanto node nodelist.idx 2:250/99 sysop', 'refused'
  return

nodelistItem:
  parse arg address, keyword, expected, index
  if index == '' then index = 'nodelist.idx'
  answer = strip(RxKelNodelist(index, address, keyword), 'T', '0a'x)
  name = 'idx'
  if index \== 'nodelist.idx' then name = "'"index"'"
  shown = 'RxKelNodelist('name', '''address''', '''keyword''')'
  say '  'left(shown, max(44, length(shown) + 1)) answer
  call check (answer == 'ERROR') = (expected == 'refused'), 'the index answers otherwise'
  return

nodeInfo:
  parse arg address, expected
  answer = RxKelNodeinfo('nodelist.idx', address, 'node')
  say '  RxKelNodeinfo(idx, '''address''', ''node'') =' answer
  call check (answer == 'OK') = (expected \== 'refused'), 'the index answers otherwise'
  if answer = 'OK' then do
    say '    node.SYSOP='node.SYSOP '  node.NAME='node.NAME '  node.LOCATION='node.LOCATION
    say '    node.CM='node.CM '  node.LO='node.LO '  node.MO='node.MO
    say '    node.STR='strip(node.STR, 'T', '0a'x)
  end
  return

weeklyNodediff:
  say
  say '-- The weekly nodediff: NODEDIFF.052 turns nodelist.045 into the list of day 052'
  say '   (its first line is the old list''s, then An adds n lines, Cn copies, Dn deletes)'
  diff = examples'/NODEDIFF.052'
  do while lines(diff) > 0
    say '  |' strip(linein(diff), 'T', '0d'x)
  end
  call stream diff, 'c', 'close'
  say '  (2:250/14 goes, 2:250/15 gets CM and 9600, 2:251/103 comes; the CRC is checked)'
  call shell 'kelpanto nodediff -o nodelist.052' quoted(examples'/nodelist.045') quoted(diff)
  call shell 'kelnodec -o week052.idx nodelist.052'
  call nodelistItem '2:251/103', 'Sysop', , 'week052.idx'
  call nodelistItem '2:250/15', 'CM', , 'week052.idx'
  call nodelistItem '2:250/14', 'Sysop', 'refused', 'week052.idx'
  call shell 'kelpanto nodediff -o again.052 nodelist.052' quoted(diff), 'refused'
  say
  say '-- kelnodec applies the waiting diffs of a base name itself: the diff beside the lists'
  call shell 'cp' quoted(diff) 'fido/'
  call shell 'kelnodec -o nodelist.idx fido/nodelist fido/points'
  call shell 'cmp fido/nodelist.052 nodelist.052 && echo "the same list as kelpanto nodediff made"'
  call shell 'kelpanto node nodelist.idx 2:251/103 sysop'
  call shell 'kelpanto node nodelist.idx 2:250/14 sysop', 'refused'
  return

systemServices:
  say
  say '-- System report mailed as netmail (kelpanto sysinfo calls KELPANTOSENDSYSINFO)'
  folder = 'sysinfo'
  call makeFolder folder
  call shell 'kelpanto sysinfo -d 2:50/20 -o 2:50/7 -a PL' folder
  file = folder'/'RxKelMaxMsg(folder)'.msg'
  if RxKelMsgInfo(file, 'report') \== 'OK' then do
    call check 0, 'no report to read in' folder
    return
  end
  say '  'file': from' report.FROM 'to' report.TO 'subject "'report.SUBJ'",',
      report.AFROM '->' report.ATO
  /* The text, exported with CR LF line ends: the values, the drives and the
     first processes of the tree. */
  call check RxKelWriteMsgToFile(file, 'sysinfo.txt') == 'OK', 'the report exports'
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
  call shell 'kelsysinfo' folder '"2:50/20 2:50/7"', 'refused'
  say
  say '-- Reboot (the script registers RxKelReboot itself)'
  call RxFuncAdd 'RxKelReboot', 'KELPANTO', 'RxKelReboot'
  say '  RxKelReboot() =' RxKelReboot() '(Linux has no shutdown device: nothing shut down)'
  return

/* Makes a folder of the work folder, which is new: none is there yet. */
makeFolder:
  parse arg name
  address system 'mkdir' name
  call check rc = 0, 'mkdir' name 'answered' rc
  return

/* What the usage record says, read where the library keeps it:
   $KELPANTO_PROFILE, else $XDG_CONFIG_HOME/kelpanto/profile.ini, else
   ~/.config/kelpanto/profile.ini. */
usageRecord: procedure
  file = value('KELPANTO_PROFILE', , 'ENVIRONMENT')
  if file == '' then do
    config = value('XDG_CONFIG_HOME', , 'ENVIRONMENT')
    if config == '' then do
      home = value('HOME', , 'ENVIRONMENT')
      if home == '' then home = '.'
      config = home'/.config'
    end
    file = config'/kelpanto/profile.ini'
  end
  /* Read only a regular file: an empty name would be standard input, and a
     FIFO would wait for a writer. */
  address system 'test -f' quoted(file)
  if rc <> 0 then return file': not there, or no regular file'
  count = ''
  do while lines(file) > 0
    line = linein(file)
    if left(line, 9) == 'Kelpanto=' then
      count = c2d(reverse(x2c(substr(line, 18, 8))))  /* little-endian */
  end
  call stream file, 'c', 'close'
  if count == '' then return file': it holds no load count'
  return file': the loader has run' count 'time(s) with it'
