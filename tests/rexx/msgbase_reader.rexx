/* Reading a message back into stem variables and exporting its text, as a
   script does it. */
options noext_commands_as_funcs
failures = 0
call RxFuncAdd 'RxKelLoadFuncs', 'KELPANTO', 'RxKelLoadFuncs'
call RxKelLoadFuncs

address system 'mkdir net'
cr = '0d'x
path = RxKelSendMail('net', 'Sysop', 'Script', '3:60/20.4', '2:50/7.1', 'Round trip', '',,
                     'pkD', 'Tester', 'Line one' || cr || 'Line two' || cr)
failures = failures + expect('written', path, 'net/1.msg')

failures = failures + expect('read', RxKelMsgInfo(path, 'msg'), 'OK')
failures = failures + expect('TO', msg.TO, 'Sysop')
failures = failures + expect('FROM', msg.FROM, 'Script')
failures = failures + expect('SUBJ', msg.SUBJ, 'Round trip')
failures = failures + expect('ATO', msg.ATO, '3:60/20.4')
failures = failures + expect('AFROM', msg.AFROM, '2:50/7.1')
failures = failures + expect('ATTR', msg.ATTR, 'PKD')
failures = failures + expect('a stem without its dot', RxKelMsgInfo(path, 'other'), 'OK')
failures = failures + expect('other.TO', other.TO, 'Sysop')

/* Failure leaves every variable as it was. */
keep.TO = 'old to'; keep.ATTR = 'old attr'
failures = failures + expect('missing file', RxKelMsgInfo('net/9.msg', 'keep'), 'ERROR')
failures = failures + expect('folder', RxKelMsgInfo('net', 'keep'), 'ERROR')
call charout 'short.msg', 'too short'
call stream 'short.msg', 'c', 'close'
failures = failures + expect('short file', RxKelMsgInfo('short.msg', 'keep'), 'ERROR')
failures = failures + expect('untouched TO', keep.TO, 'old to')
failures = failures + expect('untouched ATTR', keep.ATTR, 'old attr')
failures = failures + expect('FROM never set', symbol('keep.FROM'), 'LIT')
/* A stem left out at the end is no argument at all for the interpreter. */
failures = failures + expect('omitted stem', callRc("RxKelMsgInfo('"path"', )"), 40)
failures = failures + expect('omitted file', RxKelMsgInfo(, 'keep'), 'ERROR')
failures = failures + expect('untouched after omissions', keep.TO, 'old to')
long = copies('L', 150)
failures = failures + expect('long stem', RxKelMsgInfo(path, long), 'OK')
failures = failures + expect('long stem value', value(long'.SUBJ'), 'Round trip')
failures = failures + expect('info one argument', callRc("RxKelMsgInfo('net/1.msg')"), 40)
failures = failures + expect('info three arguments',,
                             callRc("RxKelMsgInfo('net/1.msg', 'keep', 'x')"), 40)
failures = failures + expect('untouched after 40', keep.TO, 'old to')

/* The text export. */
failures = failures + expect('export', RxKelWriteMsgToFile(path, 'plain.txt'), 'OK')
failures = failures + expect('text only', readText('plain.txt'),,
                             'Line one' || '0d0a'x || 'Line two' || '0d0a00'x)
failures = failures + expect('export NOKLUDGE',,
                             RxKelWriteMsgToFile(path, 'plain.txt', 'nOkLuDgE'), 'OK')
failures = failures + expect('same text', readText('plain.txt'),,
                             'Line one' || '0d0a'x || 'Line two' || '0d0a00'x)
failures = failures + expect('export KLUDGE', RxKelWriteMsgToFile(path, 'all.txt', 'kludge'), 'OK')
text = readText('all.txt')
failures = failures + expect('kludges kept', left(text, 10), '01'x || 'TOPT 4' || '0d0a'x || '01'x)
failures = failures + expect('no bare CR', pos(cr || '01'x, text), 0)
failures = failures + expect('text at the end', right(text, 21),,
                             'Line one' || '0d0a'x || 'Line two' || '0d0a00'x)
failures = failures + expect('other option', callRc("RxKelWriteMsgToFile('"path"', 'x.txt', 'ALL')"),,
                             40)
failures = failures + expect('no file for a refused call', stream('x.txt', 'c', 'query exists'), '')
failures = failures + expect('export one argument', callRc("RxKelWriteMsgToFile('"path"')"), 40)
failures = failures + expect('missing message', RxKelWriteMsgToFile('net/9.msg', 'plain.txt'),,
                             'ERROR')
failures = failures + expect('output deleted', stream('plain.txt', 'c', 'query exists'), '')
exit failures <> 0
