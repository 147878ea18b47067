/* writeText(file, text): the file holds text and nothing else. */
parse arg file, text
call stream file, 'c', 'open write replace'
call charout file, text
call stream file, 'c', 'close'
return
