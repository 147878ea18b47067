/* expect(what, actual, expected): 0 when the two agree, else 1 and a line
   that makes the test fail. Shared by every test script through
   REGINA_MACROS; Regina looks external routines up by their name in upper
   case, hence the file's name. */
parse arg what, actual, expected
if actual == expected then return 0
say 'FAIL:' what '- got ['actual'] expected ['expected']'
return 1
