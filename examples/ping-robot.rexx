/* ping-robot.rexx: answers "ping" netmails addressed to the robot with a
   "pong" netmail, and marks each ping it answered as received, so that the
   next run leaves it alone.
   Usage: regina ping-robot.rexx FOLDER ADDRESS [NAME]
   A message is a ping when it is to NAME (PingRobot unless given, any
   letter case) at ADDRESS, its subject is "ping" (any case) and it is not
   marked received (letter Y). The pong goes from NAME at ADDRESS to the
   sender, with a REPLY kludge naming the ping's MSGID, marked private and
   local (PL) so that the tosser exports it. Run it from cron after the
   tosser has tossed. */
options noext_commands_as_funcs
parse arg folder address name
if address = '' then do
  say 'usage: regina ping-robot.rexx FOLDER ADDRESS [NAME]'
  exit 2
end
if name = '' then name = 'PingRobot'
call RxFuncAdd 'RxKelLoadFuncs', 'KELPANTO', 'RxKelLoadFuncs'
call RxKelLoadFuncs
/* A message without INTL line (a tosser writes none for mail within a
   zone) is read in KELPANTO_ZONE; unless the sysop set it, that is the
   robot's own zone, so that a robot in zone 1 reads 1:229/100, not 2:229/100. */
parse var address zone ':' .
if value('KELPANTO_ZONE', , 'ENVIRONMENT') = '' & datatype(zone, 'W') then
  call value 'KELPANTO_ZONE', zone + 0, 'ENVIRONMENT'

highest = RxKelMaxMsg(folder)
if highest < 0 then do
  say 'cannot read' folder
  exit 1
end
/* The folder's messages as they are now (the pongs written meanwhile are
   not pings): its names, not every number up to the highest, which a stray
   2147483647.msg would make two thousand million. */
if \messageNames(folder) then do
  say 'cannot read' folder
  exit 1
end
answered = 0
do i = 1 to names.0
  file = strip(folder, 'T', '/')'/'names.i
  if RxKelMsgInfo(file, 'm') <> 'OK' then iterate
  if translate(m.TO) <> translate(name) | m.ATO <> address then iterate
  if translate(strip(m.SUBJ)) <> 'PING' | pos('Y', m.ATTR) > 0 then iterate
  text = 'Pong! Your ping reached' address'.'||'0d'x
  pong = RxKelSendMail(folder, m.FROM, name, m.AFROM, address, 'pong', msgId(file),,
                       'PL', 'ping-robot.rexx', text)
  if pong = 'ERROR' then do
    say 'cannot answer' file
    exit 1
  end
  call markReceived file
  answered = answered + 1
  say 'answered' file 'from' m.FROM 'at' m.AFROM 'with' pong
end
say answered 'ping(s) answered'
exit 0

/* Fills names. with the folder's names of the form N.msg (any letter
   case, N decimal digits); false when the folder cannot be listed. The
   folder goes to the shell in single quotes, each of its own quotes
   written as '\''. Names with blanks or line ends are no messages and
   fall out by their form. */
messageNames: procedure expose names.
  parse arg folder
  quoted = "'"changestr("'", folder, "'\''")"'"
  names.0 = 0
  address system 'ls -1 -A --' quoted with output stem listed. error stem ignored.
  if rc <> 0 then return 0
  do i = 1 to listed.0
    name = listed.i
    parse upper var name number '.MSG' rest
    if number = '' | rest <> '' | verify(number, '0123456789') > 0 then iterate
    if translate(right(name, 4)) <> '.MSG' then iterate
    n = names.0 + 1
    names.n = name
    names.0 = n
  end
  return 1

/* The MSGID kludge's text, for the REPLY of the answer ('' without one). */
msgId: procedure
  parse arg file
  data = charin(file, 1, min(chars(file), 64190))
  call stream file, 'c', 'close'
  mark = '01'x'MSGID: '
  parse var data (mark) id '0d'x
  return id

/* Sets the Recd bit (0x0004) of the 16-bit attribute word at byte 187 of
   the header, little-endian. */
markReceived: procedure
  parse arg file
  call stream file, 'c', 'open both'
  word = c2d(reverse(charin(file, 187, 2)))
  word = c2d(bitor(d2c(word, 2), '0004'x))
  call charout file, reverse(d2c(word, 2)), 187
  call stream file, 'c', 'close'
  return
