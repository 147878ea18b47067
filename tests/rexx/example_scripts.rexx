/* The scripts in examples/ that sysops copy, run as they would run them. */
options noext_commands_as_funcs
failures = 0
/* Quoted for the shell, where every use of these folders goes: the
   checkout's path may hold blanks. */
examples = "'"value('KELPANTO_EXAMPLES_DIR', , 'ENVIRONMENT')"'"
tools = "'"value('KELPANTO_TOOLS_DIR', , 'ENVIRONMENT')"'"
call RxFuncAdd 'RxKelLoadFuncs', 'KELPANTO', 'RxKelLoadFuncs'
call RxKelLoadFuncs

/* place-inbound: two bundles of one name and a plain file. */
address system 'mkdir -p down in one'
call charout 'down/0000FFFE.MO0', 'a'; call stream 'down/0000FFFE.MO0', 'c', 'close'
call charout 'in/0000FFFE.MO0', 'b'; call stream 'in/0000FFFE.MO0', 'c', 'close'
call charout 'down/readme.txt', 'c'; call stream 'down/readme.txt', 'c', 'close'
address system 'regina' examples'/place-inbound.rexx down in' with output stem out.
failures = failures + expect('place-inbound rc', rc, 0)
failures = failures + expect('bundle placed', out.1, 'OK     bundle  0000FFFE.MO0')
failures = failures + expect('next bundle name', stream('in/0000FFFE.MO1', 'c', 'query exists') <> '', 1)
failures = failures + expect('old bundle kept', charin('in/0000FFFE.MO0', 1, 1), 'b')
failures = failures + expect('plain file placed', out.2, 'OK     file    readme.txt')

/* netmail-list: two messages and a gap. */
address system 'mkdir -p net'
call RxKelSendMail 'net', 'Sysop', 'Ann', '2:50/20', '2:50/7', 'First', '', 'P', '', 'x'
call charout 'net/5.msg', ''; call stream 'net/5.msg', 'c', 'close'  /* too short */
call RxKelSendMail 'net', 'Bob', 'Sysop', '2:50/7', '2:50/20.1', 'Second', '', '', '', 'y'
address system 'regina' examples'/netmail-list.rexx net' with output stem out.
failures = failures + expect('netmail-list rc', rc, 0)
failures = failures + expect('list lines', out.0, 4)
failures = failures + expect('first message', space(out.2), '1 Ann Sysop 2:50/7 -> 2:50/20 P First')
failures = failures + expect('second message', space(out.3), '6 Sysop Bob 2:50/20.1 -> 2:50/7 Second')
failures = failures + expect('count', out.4, '2 message(s)')
address system 'regina' examples'/netmail-list.rexx no-such' with output stem out.
failures = failures + expect('unreadable folder', rc out.1, '1 cannot read no-such')

/* node: the sample nodelist. */
address system tools'/kelnodec -o nodes.idx' examples'/nodelist.045' with output stem ignored.
address system 'regina' examples'/node.rexx nodes.idx 2:250/10' with output stem out.
failures = failures + expect('node rc', rc, 0)
failures = failures + expect('node line', out.1, '2:250/10: Some BBS in Any Town, sysop Sam Sysop')
address system 'regina' examples'/node.rexx nodes.idx 2:250/9999' with output stem out.
failures = failures + expect('unlisted', rc out.1, '1 2:250/9999 is not listed')
address system 'regina' examples'/node.rexx nodes.idx 250/10' with output stem out.
failures = failures + expect('invalid', out.1, '250/10 is no full address (zone:net/node)')
/* ping-robot: one ping among other mail, answered once. */
address system 'mkdir -p pings'
call RxKelSendMail 'pings', 'PingRobot', 'Ann', '2:50/7', '2:50/20', 'ping', '', 'PL', '', 'ping?'
call RxKelSendMail 'pings', 'Sysop', 'Ann', '2:50/7', '2:50/20', 'ping', '', 'PL', '', 'not it'
address system 'regina' examples'/ping-robot.rexx pings 2:50/7' with output stem out.
failures = failures + expect('ping-robot rc', rc, 0)
failures = failures + expect('ping-robot count', out.0, 2)
failures = failures + expect('ping answered', word(out.1, 1) word(out.1, 2), 'answered pings/1.msg')
failures = failures + expect('ping-robot summary', out.2, '1 ping(s) answered')
failures = failures + expect('pong written', RxKelMaxMsg('pings'), 3)
address system 'regina' examples'/ping-robot.rexx pings 2:50/7' with output stem out.
failures = failures + expect('ping-robot again', rc out.1, '0 0 ping(s) answered')
exit failures <> 0
