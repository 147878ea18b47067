/* place-inbound.rexx: moves every file of a download folder into the
   inbound folder. A name already taken there is never replaced: a mail
   bundle gets the next free last character (0000FFFE.MO0 -> .MO1), any other
   file a numbered extension (.000).
   Usage: regina place-inbound.rexx DOWNLOADS INBOUND */
options noext_commands_as_funcs
parse arg downloads inbound
if inbound = '' then do
  say 'usage: regina place-inbound.rexx DOWNLOADS INBOUND'
  exit 2
end
call RxFuncAdd 'RxKelLoadFuncs', 'KELPANTO', 'RxKelLoadFuncs'
call RxKelLoadFuncs

address system 'ls -1A' downloads with output stem name.
failed = 0
do i = 1 to name.0
  file = strip(downloads, 'T', '/')'/'name.i
  kind = 'file'
  if RxKelWildCardQI('????????.???', name.i) = 'YES' then kind = 'bundle'
  answer = RxKelMoveFileTo(file, inbound)
  say left(answer, 6) left(kind, 7) name.i
  if answer <> 'OK' then failed = failed + 1
end
exit failed <> 0
