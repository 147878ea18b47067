"""Weekly nodelists and the nodediffs between them, made from small node
tables, for the tests of "kelpanto nodediff", kelnodec's weekly chain and the
nlpatch peer."""
import datetime
import difflib


def crc16(data):
    """CRC-16/XMODEM, bit by bit."""
    crc = 0
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = (crc << 1) ^ 0x1021 if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc


def week_list(year, day, nodes, crc_offset=0, ctrl_z=True):
    """The nodelist of one week as distributed: a first line with its date,
    day number and CRC, CR LF line ends, a Ctrl-Z. Each node's sysop names
    the week, so that a lookup tells which list an index came from."""
    date = datetime.date(year, 1, 1) + datetime.timedelta(days=day - 1)
    body = "Zone,2,Zone_Two,Here,Ada,000-0-0,300,CM\r\nHost,20,Net_20,Here,Hal,000-0-0,300\r\n"
    for node in nodes:
        body += ",%d,Node_%d,There,Week_%03d_%d,000-0-0,300,CM\r\n" % (node, node, day, year)
    body = body.encode()
    first = ";A Test Nodelist for %s -- Day number %03d : %05d\r\n" % (
        date.strftime("%A, %B %-d, %Y"), day, (crc16(body) + crc_offset) & 0xFFFF)
    return first.encode() + body + (b"\x1a" if ctrl_z else b"")


def lines_of(text):
    text = text.split(b"\x1a")[0]
    lines = text.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return [line[:-1] if line.endswith(b"\r") else line for line in lines]


def make_diff(old, new):
    """The nodediff that turns old into new: the old first line, then An,
    Cn and Dn commands, CR LF line ends, no Ctrl-Z."""
    a, b = lines_of(old), lines_of(new)
    out = [a[0]]

    def command(letter, count, added=()):
        # A count is at most 32767: a longer run is several commands.
        for start in range(0, count, 32767):
            n = min(32767, count - start)
            out.append(b"%s%d" % (letter, n))
            out.extend(added[start:start + n])

    for op, i1, i2, j1, j2 in difflib.SequenceMatcher(None, a, b, autojunk=False).get_opcodes():
        if op == "equal":
            command(b"C", i2 - i1)
            continue
        if op in ("delete", "replace"):
            command(b"D", i2 - i1)
        if op in ("insert", "replace"):
            command(b"A", j2 - j1, b[j1:j2])
    return b"".join(line + b"\r\n" for line in out)


def weeks(year, first_day, count, step=7):
    """(year, day) of count weeks from first_day, the day numbers going
    round the new year (day 361 of a year is followed by day 3 of the next
    when that year had 365 days)."""
    start = datetime.date(year, 1, 1) + datetime.timedelta(days=first_day - 1)
    out = []
    for k in range(count):
        d = start + datetime.timedelta(days=step * k)
        out.append((d.year, d.timetuple().tm_yday))
    return out
