/* readText(file): all the file holds, or '(missing)' where there is no
   file, so that a check of its content names the fault. */
parse arg file
if stream(file, 'c', 'query exists') = '' then return '(missing)'
text = charin(file, 1, chars(file))
call stream file, 'c', 'close'
return text
