/* callRc(expression): the return code the interpreter saw when it evaluated
   the expression (0 when the call succeeded, 40 for an incorrect call).
   The expression is evaluated here, so it must not name the caller's
   variables: put their values into the text. */
parse arg expression
signal on syntax name callFailed
interpret 'x =' expression
return 0
callFailed:
return rc
