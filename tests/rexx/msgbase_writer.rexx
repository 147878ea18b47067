/* Writing netmail and asking for the highest message number, as a script
   does it. */
options noext_commands_as_funcs
failures = 0
call RxFuncAdd 'RxKelLoadFuncs', 'KELPANTO', 'RxKelLoadFuncs'
call RxKelLoadFuncs

failures = failures + expect('missing folder', RxKelMaxMsg('net'), '-1')
address system 'mkdir net'
failures = failures + expect('empty folder', RxKelMaxMsg('net'), '0')

path = send('net', 'Hello' || '0d'x)
failures = failures + expect('first message', path, 'net/1.msg')
failures = failures + expect('highest after one', RxKelMaxMsg('net'), '1')
text = charin(path, 1, chars(path))
call stream path, 'c', 'close'
failures = failures + expect('to name', strip(substr(text, 37, 36), 'T', '00'x), 'Sysop')
failures = failures + expect('from name', strip(substr(text, 1, 36), 'T', '00'x), 'Script')
failures = failures + expect('date field length', pos('00'x, substr(text, 145, 20)), 20)
failures = failures + expect('FMPT then INTL right after the header',,
  pos('01'x || 'FMPT 1' || '0d'x || '01'x || 'INTL 2:50/20 2:50/7' || '0d'x, text), 191)
failures = failures + expect('MSGID line', pos('01'x || 'MSGID: 2:50/7.1 ', text) > 0, 1)
failures = failures + expect('PID line', pos('01'x || 'PID: Tester' || '0d'x, text) > 0, 1)
failures = failures + expect('ends with the text and NUL', right(text, 7), 'Hello' || '0d00'x)

call touch 'net/41.msg'
failures = failures + expect('after 41.msg', send('net', 'x'), 'net/42.msg')
failures = failures + expect('trailing slash', send('net/', 'x'), 'net/43.msg')
call touch 'net/50.MSG'
failures = failures + expect('upper-case name counts', RxKelMaxMsg('net/'), '50')
failures = failures + expect('empty folder is the current one', send('', 'x'), '1.msg')
failures = failures + expect('current folder count', RxKelMaxMsg(''), '1')

/* Addresses that do not read, or are left out, write nothing. */
failures = failures + expect('omitted destination',,
  RxKelSendMail('net', 'a', 'b', , '2:50/7', 's', '', '', '', 'x'), 'ERROR')
failures = failures + expect('omitted origin',,
  RxKelSendMail('net', 'a', 'b', '2:50/7', , 's', '', '', '', 'x'), 'ERROR')
failures = failures + expect('zone 0', RxKelSendMail('net', 'a', 'b', '0:50/7', '2:50/7',,
                                                     's', '', '', '', 'x'), 'ERROR')
failures = failures + expect('no zone', RxKelSendMail('net', 'a', 'b', '2:50/7', '50/7',,
                                                      's', '', '', '', 'x'), 'ERROR')
failures = failures + expect('nothing written', RxKelMaxMsg('net'), '50')
failures = failures + expect('missing folder writes nothing', send('nowhere', 'x'), 'ERROR')

/* A path longer than the classic 255 characters comes back whole. */
deep = copies('d', 100) || '/' || copies('e', 100) || '/' || copies('f', 100)
address system 'mkdir -p' deep
path = send(deep, 'x')
failures = failures + expect('long path', path, deep'/1.msg')
failures = failures + expect('long path length', length(path), 308)

failures = failures + expect('max no argument', callRc('RxKelMaxMsg()'), 40)
failures = failures + expect('max two arguments', callRc("RxKelMaxMsg('a', 'b')"), 40)
failures = failures + expect('send nine arguments',,
  callRc("RxKelSendMail('net', 'a', 'b', '2:1/1', '2:1/2', 's', '', '', '')"), 40)
exit failures <> 0

send: procedure
  parse arg folder, body
  return RxKelSendMail(folder, 'Sysop', 'Script', '2:50/20', '2:50/7.1', 'Test', '', 'pk',,
                       'Tester', body)

touch: procedure
  parse arg file
  call charout file, 'x'
  call stream file, 'c', 'close'
  return
