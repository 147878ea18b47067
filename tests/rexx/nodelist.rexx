/* The nodelist functions as a script meets them: kelnodec compiles the
   sample nodelist and point list, then RxKelNodelist and RxKelNodeinfo
   answer from the index. */
options noext_commands_as_funcs
failures = 0
call RxFuncAdd 'RxKelLoadFuncs', 'KELPANTO', 'RxKelLoadFuncs'
call RxKelLoadFuncs
/* Quoted for the shell, where every use of these folders goes: the
   checkout's path may hold blanks. */
tools = "'"value('KELPANTO_TOOLS_DIR', , 'ENVIRONMENT')"'"
examples = "'"value('KELPANTO_EXAMPLES_DIR', , 'ENVIRONMENT')"'"
kelnodec = tools'/kelnodec'
lf = '0a'x

/* The compiler's command line. */
failures = failures + expect('kelnodec --help', run(kelnodec '--help'), 0)
failures = failures + expect('help names the usage', left(linein('out.txt'), 24), 'Usage: kelnodec -o INDEX')
call stream 'out.txt', 'c', 'close'
failures = failures + expect('kelnodec without arguments', run(kelnodec), 2)
failures = failures + expect('kelnodec without -o', run(kelnodec examples'/nodelist.045'), 2)
sixteen = ''
do 16; sixteen = sixteen examples'/points.045'; end
failures = failures + expect('sixteen files refused', run(kelnodec '-o many.idx' sixteen), 2)
failures = failures + expect('missing nodelist', run(kelnodec '-o missing.idx no-such-file'), 1)
failures = failures + expect('nothing written', stream('many.idx', 'c', 'query exists') ||,
                             stream('missing.idx', 'c', 'query exists'), '')
failures = failures + expect('sample compiles', run(kelnodec '-o nodes.idx' examples'/nodelist.045',
                             examples'/points.045'), 0)
failures = failures + expect('summary', linein('out.txt'),,
                             'kelnodec: nodes.idx: 27 addresses from 2 files')
call stream 'out.txt', 'c', 'close'

/* A nodelist of our own, with a bad line, a duplicate and a long line. */
long = ',3,Long_Line,Any_Town,'copies('S', 250)','copies('9', 500)
call lineout 'own.lst', 'Zone,2,Own_Zone,Here,Ann,1-2,300'
call lineout 'own.lst', 'Host,250,Own_Net,Here,Ben,1-2,300,CM'
call lineout 'own.lst', 'Bogus,1,Bad,Here,Cy,1-2,300'
call lineout 'own.lst', ',10,First,Here,Dee,1-2,300,MO'
call lineout 'own.lst', ',10,Second,Here,Eve,1-2,300'
call lineout 'own.lst', long
call stream 'own.lst', 'c', 'close'
failures = failures + expect('own list compiles with warnings', run(kelnodec '-o own.idx own.lst'), 0)
warnings = ''
do while lines('out.txt') > 0; warnings = warnings || linein('out.txt') || lf; end
call stream 'out.txt', 'c', 'close'
failures = failures + expect('bad line reported', pos('own.lst:3: bad line skipped', warnings) > 0, 1)
failures = failures + expect('duplicate reported', pos('own.lst:5: warning: duplicate address 2:250/10', warnings) > 0, 1)

/* RxKelNodelist */
i = 'nodes.idx'
line = 'Hub,10,Some_BBS,Any_Town,Sam_Sysop,000-5550100,300,CM,XA' || lf
tests = 'Sysop=Sam Sysop;SYSOP=Sam Sysop;host=Some BBS;Node=Some BBS;Location=Any Town;',
        'CM=YES;mo=NO;LO=NO;Sysops=ERROR;Phone=ERROR'
do while tests <> ''
  parse var tests keyword '=' expected ';' tests
  keyword = strip(keyword)
  failures = failures + expect('2:250/10' keyword, RxKelNodelist(i, '2:250/10', keyword), expected)
end
failures = failures + expect('String keeps underscores and LF', RxKelNodelist(i, '2:250/10', 'String'), line)
failures = failures + expect('point from the point list', RxKelNodelist(i, '2:250/10.2', 'Sysop'), 'Milo Grant')
failures = failures + expect('point flags', RxKelNodelist(i, '2:250/10.2', 'LO'), 'YES')
failures = failures + expect('Point line', RxKelNodelist(i, '2:250/11.1', 'Node'), 'Harbour Light Point')
failures = failures + expect('zone line', RxKelNodelist(i, '3:3/0', 'Location'), 'Far Away')
failures = failures + expect('unlisted', RxKelNodelist(i, '2:250/99', 'Sysop'), 'ERROR')
failures = failures + expect('unlisted flag', RxKelNodelist(i, '2:250/99', 'CM'), 'ERROR')
failures = failures + expect('no zone', RxKelNodelist(i, '250/10', 'Sysop'), 'ERROR')
failures = failures + expect('zone 0', RxKelNodelist(i, '0:250/10', 'Sysop'), 'ERROR')
failures = failures + expect('omitted address', RxKelNodelist(i, , 'Sysop'), 'ERROR')
failures = failures + expect('missing index', RxKelNodelist('none.idx', '2:250/10', 'Sysop'), 'ERROR')
failures = failures + expect('first of a duplicate', RxKelNodelist('own.idx', '2:250/10', 'Node'), 'First')
failures = failures + expect('long field whole', RxKelNodelist('own.idx', '2:250/3', 'Sysop'), copies('S', 250))
failures = failures + expect('long line cut to 599', RxKelNodelist('own.idx', '2:250/3', 'String'), left(long, 599))
failures = failures + expect('two arguments', callRc("RxKelNodelist('nodes.idx', '2:250/10')"), 40)
failures = failures + expect('four arguments', callRc("RxKelNodelist('nodes.idx', '2:250/10', 'CM', 'x')"), 40)

/* RxKelNodeinfo */
failures = failures + expect('OK', RxKelNodeinfo(i, '2:250/10', 'node'), 'OK')
failures = failures + expect('SYSOP', node.SYSOP, 'Sam Sysop')
failures = failures + expect('NAME', node.name, 'Some BBS')
failures = failures + expect('LOCATION', node.LOCATION, 'Any Town')
failures = failures + expect('CM LO MO', node.CM node.LO node.MO, '1 0 0')
failures = failures + expect('STR', node.STR, line)
failures = failures + expect('point', RxKelNodeinfo(i, '2:250/10.2', 'pt'), 'OK')
failures = failures + expect('point values', pt.sysop'/'pt.cm pt.lo pt.mo, 'Milo Grant/0 1 1')
node. = 'kept'
failures = failures + expect('UNLISTED', RxKelNodeinfo(i, '2:250/99', 'node'), 'UNLISTED')
failures = failures + expect('INVALID', RxKelNodeinfo(i, '250/10', 'node'), 'INVALID')
failures = failures + expect('INVALID without index', RxKelNodeinfo('none.idx', '250/10', 'node'), 'INVALID')
failures = failures + expect('ERROR missing index', RxKelNodeinfo('none.idx', '2:250/10', 'node'), 'ERROR')
/* Regina drops a trailing omitted argument, so an omitted stem arrives as two. */
failures = failures + expect('omitted stem', callRc("RxKelNodeinfo('"i"', '2:250/10', )"), 40)
failures = failures + expect('variables untouched', node.SYSOP node.STR, 'kept kept')
failures = failures + expect('stem with a period', RxKelNodeinfo(i, '2:250/10', 'dot.'), 'OK')
failures = failures + expect('two periods', value('dot..SYSOP'), 'Sam Sysop')
stem = copies('S', 250)
failures = failures + expect('long stem', RxKelNodeinfo(i, '3:712/1', stem), 'OK')
failures = failures + expect('long stem value', value(stem'.NAME'), 'Outback Echo')
failures = failures + expect('long values whole', RxKelNodeinfo('own.idx', '2:250/3', 'big'), 'OK')
failures = failures + expect('long SYSOP', big.sysop, copies('S', 250))
failures = failures + expect('long STR', big.str, left(long, 599))
failures = failures + expect('no arguments', callRc('RxKelNodeinfo()'), 40)
exit failures <> 0

/* Runs a shell command with its output in out.txt; its exit code. */
run:
  parse arg command
  trace off
  address system command '>out.txt 2>&1'
  return rc
