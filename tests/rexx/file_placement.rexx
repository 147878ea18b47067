/* RxKelMoveFileTo as a script meets it: OK and ERROR, the names files get,
   and the incorrect calls. */
options noext_commands_as_funcs
failures = 0
call RxFuncAdd 'RxKelLoadFuncs', 'KELPANTO', 'RxKelLoadFuncs'
call RxKelLoadFuncs
address system 'mkdir out in'

/* Three bundles of one name, then a plain name twice. */
do i = 1 to 3
  call writeText 'out/0000FFFE.MO0', 'bundle' i
  failures = failures + expect('bundle' i, RxKelMoveFileTo('out/0000FFFE.MO0', 'in'), 'OK')
end
failures = failures + expect('first keeps its name', readText('in/0000FFFE.MO0'), 'bundle 1')
failures = failures + expect('second gets MO1', readText('in/0000FFFE.MO1'), 'bundle 2')
failures = failures + expect('third gets MO2', readText('in/0000FFFE.MO2'), 'bundle 3')
failures = failures + expect('source moved', exists('out/0000FFFE.MO0'), 0)

call writeText 'out/report.txt', 'one'
failures = failures + expect('plain name', RxKelMoveFileTo('out/report.txt', 'in/'), 'OK')
call writeText 'out/report.txt', 'two'
failures = failures + expect('plain name again', RxKelMoveFileTo('out/report.txt', 'in'), 'OK')
failures = failures + expect('numbered', readText('in/report.000'), 'two')

/* An empty folder is the current one. */
call writeText 'out/here.pkt', 'here'
failures = failures + expect('empty folder', RxKelMoveFileTo('out/here.pkt', ''), 'OK')
failures = failures + expect('landed here', readText('here.pkt'), 'here')
call writeText 'out/here.pkt', 'again'
failures = failures + expect('empty folder again', RxKelMoveFileTo('out/here.pkt', ''), 'OK')
/* A packet stays a packet, under eight hex digits, for the tosser to take. */
address system 'ls' with output stem names.
packets = ''
do i = 1 to names.0
  if names.i <> 'here.pkt' & right(names.i, 4) = '.pkt' then packets = packets names.i
end
packet = strip(packets)
failures = failures + expect('one more packet', words(packets), 1)
failures = failures + expect('eight hex digits', verify(left(packet, 8), '0123456789abcdef') length(packet), '0 12')
failures = failures + expect('packet here', readText(packet), 'again')
failures = failures + expect('not numbered', exists('here.000'), 0)
/* A file placed into its own folder is there already: ERROR, nothing moves. */
failures = failures + expect('own folder', RxKelMoveFileTo('here.pkt', '.'), 'ERROR')
failures = failures + expect('left as it is', readText('here.pkt'), 'here')

/* Failures answer ERROR and touch nothing. */
failures = failures + expect('missing source', RxKelMoveFileTo('out/none.pkt', 'in'), 'ERROR')
call writeText 'out/stay.pkt', 'stay'
failures = failures + expect('missing folder', RxKelMoveFileTo('out/stay.pkt', 'nowhere'), 'ERROR')
failures = failures + expect('source stays', readText('out/stay.pkt'), 'stay')
failures = failures + expect('folder as source', RxKelMoveFileTo('out/', 'in'), 'ERROR')
/* A folder is no file to place, by its own name either: it stays where it is. */
address system 'mkdir -p out/sub.pkt'
failures = failures + expect('folder by name', RxKelMoveFileTo('out/sub.pkt', 'in'), 'ERROR')
address system 'test -d out/sub.pkt && test ! -e in/sub.pkt'
failures = failures + expect('folder stays', rc, 0)
failures = failures + expect('omitted source', RxKelMoveFileTo(, 'in'), 'ERROR')
failures = failures + expect('too long', RxKelMoveFileTo('out/stay.pkt', copies('d', 5000)), 'ERROR')
failures = failures + expect('source stays again', readText('out/stay.pkt'), 'stay')

failures = failures + expect('one argument', callRc("RxKelMoveFileTo('out/stay.pkt')"), 40)
failures = failures + expect('three arguments', callRc("RxKelMoveFileTo('a', 'b', 'c')"), 40)
failures = failures + expect('no arguments', callRc('RxKelMoveFileTo()'), 40)
/* The interpreter drops a trailing omitted argument: this is one argument. */
failures = failures + expect('omitted folder', callRc("RxKelMoveFileTo('out/stay.pkt', )"), 40)
failures = failures + expect('source stays after 40', readText('out/stay.pkt'), 'stay')
exit failures <> 0
