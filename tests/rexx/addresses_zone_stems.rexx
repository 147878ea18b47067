/* What a script's arguments and environment decide: addresses read whole by
   the writer and the node lookups, the reader's zone from KELPANTO_ZONE, and
   stem names the interpreter refuses. */
options noext_commands_as_funcs
failures = 0
call RxFuncAdd 'RxKelLoadFuncs', 'KELPANTO', 'RxKelLoadFuncs'
call RxKelLoadFuncs
tools = "'"value('KELPANTO_TOOLS_DIR', , 'ENVIRONMENT')"'"
examples = "'"value('KELPANTO_EXAMPLES_DIR', , 'ENVIRONMENT')"'"
call value 'KELPANTO_ZONE', '', 'ENVIRONMENT'

/* The writer: a number over 65535 or text after the address is no address;
   blanks after it are. */
address system 'mkdir nm'
bad = '2:50/65556 2:50/65543 2:65586/7 2:50/2O 2:50/20.1x 2:50/20/3' ,
      '2:50/20x 0:0/0 65536:1/1 2:50/20@ 2:50/20@fido!net 2:50/20@@fidonet'
do i = 1 to words(bad)
  failures = failures + expect('dest' word(bad, i),,
                               RxKelSendMail('nm', 'To', 'Fr', word(bad, i), '2:50/7', 's', '', '', '', 't'),,
                               'ERROR')
  failures = failures + expect('orig' word(bad, i),,
                               RxKelSendMail('nm', 'To', 'Fr', '2:50/20', word(bad, i), 's', '', '', '', 't'),,
                               'ERROR')
end
failures = failures + expect('dest with a word after it',,
                             RxKelSendMail('nm', 'To', 'Fr', '2:50/20 junk', '2:50/7', 's', '', '', '', 't'),,
                             'ERROR')
failures = failures + expect('nothing was written', RxKelMaxMsg('nm'), 0)
failures = failures + expect('trailing blanks', RxKelSendMail('nm', 'To', 'Fr', '2:50/20  ',,
                             ' 2:50/7'||'09'x, 's', '', '', '', 't'), 'nm/1.msg')

/* The node lookups, through the sample nodelist, where 2:250/10 is Sam
   Sysop's: the wrapped numbers once answered for it. */
address system tools'/kelnodec -q -o nodes.idx' examples'/nodelist.045' examples'/points.045'
failures = failures + expect('index made', rc, 0)
failures = failures + expect('whole address', RxKelNodelist('nodes.idx', '2:250/10 ', 'Sysop'), 'Sam Sysop')
wrapped = '2:250/65546 2:65786/10 2:250/10x 2:250/10/3 2:250/1O 65538:250/10 0:0/0'
do i = 1 to words(wrapped)
  a = word(wrapped, i)
  failures = failures + expect('RxKelNodelist' a, RxKelNodelist('nodes.idx', a, 'Sysop'), 'ERROR')
  n.SYSOP = 'untouched'
  failures = failures + expect('RxKelNodeinfo' a, RxKelNodeinfo('nodes.idx', a, 'n'), 'INVALID')
  failures = failures + expect('nothing set for' a, n.SYSOP, 'untouched')
end
failures = failures + expect('RxKelNodelist junk', RxKelNodelist('nodes.idx', '2:250/10 junk', 'Sysop'), 'ERROR')
/* A 5D address is the node's own; "@" without a domain name is no address. */
failures = failures + expect('RxKelNodelist 5D', RxKelNodelist('nodes.idx', '2:250/10@fidonet', 'Sysop'), 'Sam Sysop')
baddomains = '2:250/10@ 2:250/10@fido!net 2:250/10@fido/net'
do i = 1 to words(baddomains)
  a = word(baddomains, i)
  failures = failures + expect('RxKelNodelist' a, RxKelNodelist('nodes.idx', a, 'Sysop'), 'ERROR')
  failures = failures + expect('RxKelNodeinfo' a, RxKelNodeinfo('nodes.idx', a, 'n'), 'INVALID')
end

/* The zone of a message without INTL line: the system's own. */
text = charin('nm/1.msg', 1, chars('nm/1.msg'))
call stream 'nm/1.msg', 'c', 'close'
mark = '01'x'INTL '
parse var text head (mark) . '0d'x rest
call charout 'nointl.msg', head || rest
call stream 'nointl.msg', 'c', 'close'
zones = 'unset 2:50/20 2:50/7|1 1:50/20 1:50/7|32767 32767:50/20 32767:50/7|' ,
        'x 2:50/20 2:50/7|0 2:50/20 2:50/7|32768 2:50/20 2:50/7|-1 2:50/20 2:50/7|' ,
        '1x 2:50/20 2:50/7|0003 3:50/20 3:50/7'
do while zones <> ''
  parse var zones zone ato afrom '|' zones
  if zone = 'unset' then call value 'KELPANTO_ZONE', '', 'ENVIRONMENT'
  else call value 'KELPANTO_ZONE', zone, 'ENVIRONMENT'
  failures = failures + expect('read with KELPANTO_ZONE' zone, RxKelMsgInfo('nointl.msg', 'm'), 'OK')
  failures = failures + expect('ATO with KELPANTO_ZONE' zone, m.ATO, ato)
  failures = failures + expect('AFROM with KELPANTO_ZONE' zone, m.AFROM, afrom)
end
/* INTL still decides where it stands. */
call value 'KELPANTO_ZONE', 1, 'ENVIRONMENT'
call RxKelMsgInfo 'nm/1.msg', 'm'
failures = failures + expect('INTL beats KELPANTO_ZONE', m.ATO m.AFROM, '2:50/20 2:50/7')
call value 'KELPANTO_ZONE', '', 'ENVIRONMENT'

/* A stem the variable pool refuses sets nothing: ERROR, not OK. */
failures = failures + expect('good stem', RxKelMsgInfo('nm/1.msg', 'good'), 'OK')
failures = failures + expect('stem with a blank', RxKelMsgInfo('nm/1.msg', 'a b'), 'ERROR')
failures = failures + expect('nodeinfo stem with a blank', RxKelNodeinfo('nodes.idx', '2:250/10', 'a b'), 'ERROR')
failures = failures + expect('nodeinfo good stem', RxKelNodeinfo('nodes.idx', '2:250/10', 'nd'), 'OK')
address system 'mkdir outbound'
failures = failures + expect('outbound good stem', RxKelOutbound('outbound', 2, 'q'), 'OK')
failures = failures + expect('outbound stem with a blank', RxKelOutbound('outbound', 2, 'a b'), 'ERROR')
/* Names the pool takes are set, and a script reaches them through VALUE:
   the answer says so. */
failures = failures + expect('stem ending in a dot', RxKelMsgInfo('nm/1.msg', 'M.'), 'OK')
failures = failures + expect('set as M..TO', value('M..TO'), 'To')
failures = failures + expect('stem of a digit first', RxKelMsgInfo('nm/1.msg', '1abc'), 'OK')
failures = failures + expect('set as 1abc.TO', value('1abc.TO'), 'To')

if failures = 0 then say 'all address, zone and stem checks passed'
exit failures <> 0
