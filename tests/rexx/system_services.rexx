/* The reboot function a script registers itself, and the system report
   mailed by the kelsysinfo tool. Nothing here can shut the machine down:
   Linux has no shutdown device, so the reboot fails at its first step. */
options noext_commands_as_funcs
failures = 0
call RxFuncAdd 'RxKelLoadFuncs', 'KELPANTO', 'RxKelLoadFuncs'
call RxKelLoadFuncs
failures = failures + expect('loader leaves RxKelReboot out', RxFuncQuery('RxKelReboot'), 1)
failures = failures + expect('register RxKelReboot',,
                             RxFuncAdd('RxKelReboot', 'KELPANTO', 'RxKelReboot'), 0)
failures = failures + expect('reboot answers', RxKelReboot(), 'NO')
call RxKelReboot
failures = failures + expect('reboot by call', result, 'NO')
failures = failures + expect('reboot with an argument', callRc("RxKelReboot('now')"), 40)
failures = failures + expect('reboot with an empty argument', callRc("RxKelReboot('')"), 40)

/* The report, through the tool that calls the plain export. */
/* Quoted for the shell: the checkout's path may hold blanks. */
tool = "'"value('KELPANTO_TOOLS_DIR', , 'ENVIRONMENT')"'/kelsysinfo"
address system 'mkdir reports'
address system tool 'reports "2:50/20 2:50/7 PK"'
failures = failures + expect('report mailed', rc, 0)
failures = failures + expect('one message', RxKelMaxMsg('reports'), 1)
file = 'reports/1.msg'
message = charin(file, 1, chars(file))
call stream file, 'c', 'close'
failures = failures + expect('subject', strip(substr(message, 73, 72), 't', '00'x),,
                             'Query SysInfo')
body = substr(message, 191)
do while left(body, 1) == '01'x
  parse var body . '0d'x body
end
failures = failures + expect('first line', left(body, 20), 'Max pathname      - ')
/* Which file systems are listed depends on the machine (a chroot may list
   none); the unit tests check the one holding their folder. Here: every
   drive line is whole, and the sizes follow the first one that has them. */
drives = 0
rest = body
marker = '0d'x'Drive '
do while pos(marker, rest) > 0
  parse var rest (marker) line '0d'x rest
  drives = drives + 1
  failures = failures + expect('drive line' drives, right(line, 1) == ')' & pos(' (', line) > 1, 1)
end
if drives = 0 then say 'no drive listed: the mount table here has no storage-backed entry'
failures = failures + expect('process list', pos('0d'x' Process list'||'0d'x, body) > 0, 1)
failures = failures + expect('end', right(body, 7), '0d'x'---'||'0d0d00'x)
failures = failures + expect('no line feeds', pos('0a'x, body), 0)

address system tool 'reports "2:50/20 2:50/7"'
failures = failures + expect('two words', rc, 1)
address system tool 'reports "50/20 2:50/7 P"'
failures = failures + expect('no zone', rc, 1)
failures = failures + expect('still one message', RxKelMaxMsg('reports'), 1)
exit failures <> 0
