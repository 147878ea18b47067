/* Exporting a message onto itself, by its own name, a hard link or a
   symbolic link, answers ERROR and leaves the message as it was. */
options noext_commands_as_funcs
failures = 0
call RxFuncAdd 'RxKelLoadFuncs', 'KELPANTO', 'RxKelLoadFuncs'
call RxKelLoadFuncs

address system 'mkdir net'
path = RxKelSendMail('net', 'Sysop', 'Script', '2:50/20', '2:50/7', 'Self', '', 'P', '',,
                     'Keep me' || '0d'x)
failures = failures + expect('written', path, 'net/1.msg')
before = readText(path)
address system 'ln net/1.msg hard.msg && ln -s net/1.msg soft.msg'
names = path 'hard.msg' 'soft.msg' './net/1.msg'
do i = 1 to words(names)
  out = word(names, i)
  failures = failures + expect('onto itself as' out, RxKelWriteMsgToFile(path, out), 'ERROR')
  failures = failures + expect('kludges kept, onto itself as' out,,
                               RxKelWriteMsgToFile(path, out, 'KLUDGE'), 'ERROR')
  failures = failures + expect('message unchanged after' out, readText(path), before)
end
failures = failures + expect('another output still works', RxKelWriteMsgToFile(path, 'text.txt'),,
                             'OK')
exit failures <> 0
