/* Registration, the version, argument counts and the usage record, as a
   script meets them. */
options noext_commands_as_funcs
failures = 0
call RxFuncAdd 'RxKelLoadFuncs', 'KELPANTO', 'RxKelLoadFuncs'
call RxKelLoadFuncs
failures = failures + expect('loader leaves no result', symbol('RESULT'), 'LIT')

names = 'RxKelMsgInfo RxKelCRC32 RxKelWildCard RxKelWildCardI RxKelWildCardQ',
        'RxKelWildCardQI RxKelMaxMsg RxKelSendMail RxKelWriteMsgToFile',
        'RxKelMoveFileTo RxKelpantoVersion RxKelNodelist RxKelNodeinfo'
do i = 1 to words(names)
  failures = failures + expect(word(names, i) 'registered', RxFuncQuery(word(names, i)), 0)
end
failures = failures + expect('RxKelReboot not registered', RxFuncQuery('RxKelReboot'), 1)

failures = failures + expect('version', RxKelpantoVersion(), '1.4')
failures = failures + expect('version with arguments', RxKelpantoVersion('a', 'b'), '1.4')

failures = failures + expect('CRC no argument', callRc('RxKelCRC32()'), 40)
failures = failures + expect('CRC two arguments', callRc("RxKelCRC32('a', 'b')"), 40)
failures = failures + expect('wildcard one argument', callRc("RxKelWildCard('a')"), 40)
failures = failures + expect('NUL ends an argument', RxKelCRC32('abc'||'00'x||'def'), 'CADBBE3D')
failures = failures + expect('omitted pattern', RxKelWildCard(, 'abc'), 'NO')
failures = failures + expect('QI answer', RxKelWildCardQI('*B?D', 'abcd'), 'YES')

/* The usage record: first load 1.4 with count 1, a second load counts again. */
failures = failures + expect('first load', profileValue(), '0100040001000000')
call RxKelLoadFuncs
failures = failures + expect('second load', profileValue(), '0100040002000000')
call writeProfile '[Other]' || '0a'x || 'keep=1' || '0a'x || '[Quenlor]' || '0a'x ||,
                  'Kelpanto=0000090029000000'
call RxKelLoadFuncs
failures = failures + expect('0.9 count 41 becomes 1.4 count 42', profileValue(),,
                             '010004002A000000')
failures = failures + expect('other keys kept', linein(profile(), 2), 'keep=1')
call stream profile(), 'c', 'close'
call writeProfile '[Quenlor]' || '0a'x || 'Kelpanto=01000400FFFFFFFF'
call RxKelLoadFuncs
failures = failures + expect('count wraps', profileValue(), '0100040000000000')
exit failures <> 0

profile: return value('KELPANTO_PROFILE', , 'ENVIRONMENT')

profileValue: procedure
  file = profile()
  value = ''
  do while lines(file) > 0
    line = linein(file)
    if left(line, 9) == 'Kelpanto=' then value = substr(line, 10)
  end
  call stream file, 'c', 'close'
  return value

writeProfile: procedure
  parse arg text
  file = profile()
  call stream file, 'c', 'open write replace'
  call charout file, text || '0a'x
  call stream file, 'c', 'close'
  return
