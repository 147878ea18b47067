/* The outbound functions as a script meets them: OK, BUSY and ERROR, the
   flow, request and poll files they leave, the state in a stem, and the
   incorrect calls. */
options noext_commands_as_funcs
failures = 0
call RxFuncAdd 'RxKelLoadFuncs', 'KELPANTO', 'RxKelLoadFuncs'
call RxKelLoadFuncs
address system 'mkdir out'
here = directory()
call writeText 'report.zip', 'payload'
nl = '0a'x

failures = failures + expect('attach', RxKelAttachFile('out', 2, '2:5020/1', 'report.zip'), 'OK')
failures = failures + expect('attach crash delete',,
  RxKelAttachFile('out', '2', '2:5020/1@fidonet', here'/report.zip', 'crash', 'DELETE'), 'OK')
failures = failures + expect('attach hold truncate',,
  RxKelAttachFile('out', 2, '1:2/3.4', 'report.zip', 'H', 'truncate'), 'OK')
failures = failures + expect('normal line', readText('out/139c0001.flo'), here'/report.zip'nl)
failures = failures + expect('crash line', readText('out/139c0001.clo'), '^'here'/report.zip'nl)
failures = failures + expect('point in another zone',,
  readText('out.001/00020003.pnt/00000004.hlo'), '#'here'/report.zip'nl)
failures = failures + expect('poll', RxKelPollNode('out', 2, '2:5020/2'), 'OK')
failures = failures + expect('poll made dlo', exists('out/139c0002.dlo'), 1)
failures = failures + expect('poll immediate', RxKelPollNode('out', 2, '2:5020/2', 'I'), 'OK')
failures = failures + expect('poll made ilo', exists('out/139c0002.ilo'), 1)
failures = failures + expect('request', RxKelRequestFiles('out', 2, '2:5020/3', 'FILES ABOUT'), 'OK')
failures = failures + expect('req lines', readText('out/139c0003.req'), 'FILES'nl'ABOUT'nl)
failures = failures + expect('request polls', exists('out/139c0003.dlo'), 1)

/* Bad arguments answer ERROR; another program's flag answers BUSY. */
failures = failures + expect('missing file', RxKelAttachFile('out', 2, '2:5020/1', 'none.zip'), 'ERROR')
failures = failures + expect('folder as file', RxKelAttachFile('out', 2, '2:5020/1', 'out'), 'ERROR')
failures = failures + expect('bad zone', RxKelAttachFile('out', 'two', '2:5020/1', 'report.zip'), 'ERROR')
failures = failures + expect('zone 4096', RxKelAttachFile('out', 4096, '2:5020/1', 'report.zip'), 'ERROR')
/* A zone is its digits alone, 1 to 4095; in an outbound of their own. */
address system 'mkdir zones'
zones = '0002:OK 4095:OK 0:ERROR +2:ERROR -2:ERROR 2.0:ERROR 2e0:ERROR 99999999999:ERROR'
do i = 1 to words(zones)
  parse value word(zones, i) with zone ':' answer
  failures = failures + expect('poll zone' zone, RxKelPollNode('zones', zone, '2:5020/9'), answer)
end
failures = failures + expect('poll zone blank', RxKelPollNode('zones', ' 2', '2:5020/9'), 'ERROR')
failures = failures + expect('state zone 0002', RxKelOutbound('zones', '0002', 'z.'), 'OK')
failures = failures + expect('state zone +2', RxKelOutbound('zones', '+2', 'z.'), 'ERROR')
failures = failures + expect('address zone 4096', RxKelAttachFile('out', 2, '4096:1/1', 'report.zip'), 'ERROR')
failures = failures + expect('bad address', RxKelAttachFile('out', 2, '5020/1', 'report.zip'), 'ERROR')
failures = failures + expect('bad flavour', RxKelAttachFile('out', 2, '2:5020/1', 'report.zip', 'X'), 'ERROR')
failures = failures + expect('bad after', RxKelAttachFile('out', 2, '2:5020/1', 'report.zip', 'N', 'KILL'), 'ERROR')
failures = failures + expect('omitted file', RxKelAttachFile('out', 2, '2:5020/1', , 'N'), 'ERROR')
failures = failures + expect('bad poll flavour', RxKelPollNode('out', 2, '2:5020/1', 'Q'), 'ERROR')
failures = failures + expect('empty request', RxKelRequestFiles('out', 2, '2:5020/1', ''), 'ERROR')
failures = failures + expect('missing outbound', RxKelPollNode('nowhere', 2, '2:5020/1'), 'ERROR')
call writeText 'out/139c0001.bsy', '1'
failures = failures + expect('busy attach', RxKelAttachFile('out', 2, '2:5020/1', 'report.zip'), 'BUSY')
failures = failures + expect('busy poll', RxKelPollNode('out', 2, '2:5020/1'), 'BUSY')
failures = failures + expect('busy request', RxKelRequestFiles('out', 2, '2:5020/1', 'FILES'), 'BUSY')
failures = failures + expect('flow file kept', readText('out/139c0001.flo'), here'/report.zip'nl)
failures = failures + expect('flag kept', readText('out/139c0001.bsy'), '1')

/* The state: four nodes, in address order. */
failures = failures + expect('outbound', RxKelOutbound('out', 2, 'q.'), 'OK')
failures = failures + expect('nodes', q.0, 4)
failures = failures + expect('first', q.1.ADDRESS, '1:2/3.4')
failures = failures + expect('first flavours', q.1.FLAVOURS, 'H')
failures = failures + expect('second', q.2.ADDRESS, '2:5020/1')
failures = failures + expect('second flavours', q.2.FLAVOURS, 'CF')
failures = failures + expect('second files', q.2.FILES, 2)
failures = failures + expect('second bytes', q.2.BYTES, 14)
failures = failures + expect('second mail', q.2.MAIL, 0)
failures = failures + expect('second busy', q.2.BUSY, 'YES')
failures = failures + expect('second held', q.2.HELDUNTIL, '')
failures = failures + expect('second tries', q.2.TRIES, 0)
failures = failures + expect('second error', q.2.ERROR, '')
failures = failures + expect('third flavours', q.3.FLAVOURS, 'ID')
failures = failures + expect('third busy', q.3.BUSY, 'NO')
failures = failures + expect('fourth', q.4.ADDRESS, '2:5020/3')
failures = failures + expect('stem without its dot', RxKelOutbound('out', 2, 'r'), 'OK')
failures = failures + expect('nodes in r', r.0 r.4.ADDRESS, '4 2:5020/3')
drop q.
failures = failures + expect('unreadable outbound', RxKelOutbound('nowhere', 2, 'q.'), 'ERROR')
failures = failures + expect('stem untouched', q.0, 'Q.0')

failures = failures + expect('attach 3 arguments', callRc("RxKelAttachFile('out', 2, '2:1/1')"), 40)
failures = failures + expect('attach 7 arguments', callRc("RxKelAttachFile(1, 2, 3, 4, 5, 6, 7)"), 40)
failures = failures + expect('poll 2 arguments', callRc("RxKelPollNode('out', 2)"), 40)
failures = failures + expect('poll 5 arguments', callRc("RxKelPollNode(1, 2, 3, 4, 5)"), 40)
failures = failures + expect('request 3 arguments', callRc("RxKelRequestFiles('out', 2, '2:1/1')"), 40)
failures = failures + expect('outbound 2 arguments', callRc("RxKelOutbound('out', 2)"), 40)
exit failures <> 0
