/* netmail-list.rexx: lists the messages of a netmail folder.
   Usage: regina netmail-list.rexx FOLDER */
options noext_commands_as_funcs
parse arg folder
if folder = '' then do
  say 'usage: regina netmail-list.rexx FOLDER'
  exit 2
end
call RxFuncAdd 'RxKelLoadFuncs', 'KELPANTO', 'RxKelLoadFuncs'
call RxKelLoadFuncs

highest = RxKelMaxMsg(folder)
if highest < 0 then do
  say 'cannot read' folder
  exit 1
end
say right('#', 5) left('From', 20) left('To', 20) left('Route', 28) left('Attr', 6) 'Subject'
listed = 0
do n = 1 to highest
  file = strip(folder, 'T', '/')'/'n'.msg'
  if RxKelMsgInfo(file, 'm') <> 'OK' then iterate   /* gaps, or no message */
  listed = listed + 1
  say right(n, 5) left(m.FROM, 20) left(m.TO, 20) left(m.AFROM '->' m.ATO, 28),
      left(m.ATTR, 6) m.SUBJ
end
say listed 'message(s)'
exit 0
