"""kelpanto through the real binary: every subcommand as its --help says,
exit statuses, standard error, and JSON that a parser accepts. Where a REXX
function gives the same answer, the bytes are compared with the library's
own plain export, called through ctypes."""
import ctypes
import json
import os
import re
import unittest

from tool_support import EXAMPLES, KELPANTO, ToolTest, run

LIBRARY = os.environ.get("KELPANTO_LIBRARY", "")
COMMANDS = ["send", "info", "list", "export", "maxmsg", "place", "node", "nodeinfo", "crc32",
            "match", "sysinfo", "version"]
DATE = slice(144, 164)  # the header's date string: the two writers ran a moment apart


def library():
    lib = ctypes.CDLL(LIBRARY)
    lib.KELSENDMAIL.restype = ctypes.c_char_p
    lib.KELSENDMAIL.argtypes = [ctypes.c_char_p] * 10
    lib.KELWRITEMSGTOFILE.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]
    return lib


def without_serial(data):
    """The message with its date and MSGID serial blanked."""
    data = bytearray(data)
    data[DATE] = b"\0" * 20
    at = data.find(b"\x01MSGID: ")
    end = data.find(b"\r", at)
    data[end - 8:end] = b"00000000"
    return bytes(data)


def json_lines(result):
    return [json.loads(line) for line in result.text.splitlines()]


class Habits(ToolTest):
    def test_help_for_every_command(self):
        for command in COMMANDS:
            with self.subTest(command=command):
                r = run(KELPANTO, command, "--help")
                self.assertEqual(r.code, 0)
                self.assertTrue(r.text.startswith("Usage: kelpanto " + command), r.text)
                # match answers NO with 1, as grep does; its help says so.
                self.assertIn("Exit status: 0 YES, 1 NO" if command == "match"
                              else "Exit status: 0 done, 1", r.text)
                self.assertEqual(r.err, b"")
                # Read in an 80-column terminal: no line runs over, none
                # ends in a blank.
                for line in r.text.splitlines():
                    self.assertLessEqual(len(line), 80, line)
                    self.assertEqual(line, line.rstrip(), line)
        overview = run(KELPANTO, "--help")
        self.assertEqual(overview.code, 0)
        for command in COMMANDS:
            self.assertIn("  " + command, overview.text)

    def test_version(self):
        for args in (["--version"], ["-V"]):
            r = run(KELPANTO, *args)
            self.assertEqual((r.code, r.text), (0, "kelpanto 1.4\n"))
        self.assertEqual(run(KELPANTO, "version").text, "1.4\n")

    def test_usage_errors(self):
        cases = [
            ([], "no command given"),
            (["frobnicate"], "unknown command 'frobnicate'"),
            (["info", "--frob", "x"], "unknown option --frob"),
            (["info", "-z", "x"], "unknown option -z"),
            (["send", "--to"], "the option --to needs a value"),
            (["info"], "no message file given"),
            (["maxmsg", "a", "b"], "only one folder"),
            (["send", self.dir], "no destination given"),
            (["send", "-d", "2:50/20", self.dir], "no origin given"),
            (["send", "--text", "a", "--text-file", "b", self.dir], "cannot both be given"),
            (["node", "idx", "2:50/20"], "three arguments"),
            (["match", "a*"], "two arguments"),
            (["version", "x"], "no arguments"),
        ]
        for args, words in cases:
            with self.subTest(args=args):
                self.assertUsage(run(KELPANTO, *args), words)


class Send(ToolTest):
    def send(self, folder, *extra, stdin=b""):
        return run(KELPANTO, "send", "-d", "2:50/20", "-o", "2:50/7.1", "-t", "Sysop", "-f", "Me",
                   "-s", "Hello", *extra, folder, stdin=stdin)

    def test_same_bytes_as_the_plain_export(self):
        ours, theirs = self.folder("ours"), self.folder("theirs")
        text = b"Line one\rLine \x8d two\r"
        r = self.send(ours, "--reply", "2:50/20 1234abcd", "-a", "PLd", "--pid", "Script 1",
                      "--text", text)
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual(r.text, os.path.join(ours, "1.msg") + "\n")
        path = library().KELSENDMAIL(theirs.encode(), b"Sysop", b"Me", b"2:50/20", b"2:50/7.1",
                                     b"Hello", b"2:50/20 1234abcd", b"PLd", b"Script 1", text)
        self.assertEqual(path, os.path.join(theirs, "1.msg").encode())
        with open(os.path.join(ours, "1.msg"), "rb") as a, open(path, "rb") as b:
            self.assertEqual(without_serial(a.read()), without_serial(b.read()))

    def test_text_sources(self):
        folder = self.folder("nm")
        body = self.path("body.txt")
        with open(body, "wb") as f:
            f.write(b"From a file\nsecond\r\nthird\n")
        self.assertEqual(self.send(folder, "--text-file", body).code, 0)
        self.assertEqual(self.send(folder, "--text-file=-", stdin=b"From stdin\r").code, 0)
        self.assertEqual(self.send(folder, "--text-file", body, "--convert-lf").code, 0)
        # A text that names a file is still the text itself.
        self.assertEqual(self.send(folder, "--text", body).code, 0)
        bodies = []
        for n in range(1, 5):
            with open(os.path.join(folder, "%d.msg" % n), "rb") as f:
                data = f.read()
            bodies.append(data[data.rfind(b"\r", 0, data.find(b"MSGID")) + 1:])
        self.assertTrue(bodies[0].endswith(b"From a file\nsecond\r\nthird\n\0"))
        self.assertTrue(bodies[1].endswith(b"From stdin\r\0"))
        self.assertTrue(bodies[2].endswith(b"From a file\rsecond\rthird\r\0"))
        self.assertTrue(bodies[3].endswith(body.encode() + b"\0"))

    def test_a_long_or_endless_text_is_read_only_as_far_as_it_is_kept(self):
        # /dev/zero once made the tool read until memory ran out and abort.
        folder = self.folder("nm")
        limit = 364100
        long_text = b"x" * (limit + 5000)
        cases = [("file", ["--text-file", "/dev/zero"], b"", b""),
                 ("stdin", ["--text-file=-"], long_text, b"x" * limit)]
        for number, (name, args, stdin, body) in enumerate(cases, 1):
            with self.subTest(source=name):
                r = self.send(folder, *args, stdin=stdin)
                self.assertEqual(r.code, 0, r.errors)
                self.assertEqual(r.text, os.path.join(folder, "%d.msg" % number) + "\n")
                with open(os.path.join(folder, "%d.msg" % number), "rb") as f:
                    data = f.read()
                self.assertTrue(data.endswith(b"\r" + body + b"\0"), data[-40:])

    def test_failures_name_the_reason(self):
        folder = self.folder("nm")
        self.assertFailed(run(KELPANTO, "send", "-d", "50/20", "-o", "2:50/7", folder),
                          "destination is not an address", '"50/20"')
        self.assertFailed(self.send(self.path("missing")), "missing", "cannot be created",
                          "no such file or folder")
        self.assertFailed(self.send(folder, "--text-file", self.path("nobody.txt")), "nobody.txt",
                          "no such file")
        self.assertEqual(os.listdir(folder), [])

    def test_leave_1msg_for_the_tosser(self):
        folder = self.folder("nm")
        self.assertEqual(self.send(folder, "--leave-1msg").text, os.path.join(folder, "2.msg") + "\n")
        self.assertEqual(self.send(folder, "--leave-1msg").text, os.path.join(folder, "3.msg") + "\n")
        self.assertFalse(os.path.exists(os.path.join(folder, "1.msg")))


class Batch(ToolTest):
    def batch(self, folder, lines, *extra):
        data = "".join(json.dumps(line) + "\n" for line in lines).encode()
        return run(KELPANTO, "send", "--batch", *extra, folder, stdin=data)

    def test_each_message_as_a_single_call_writes_it(self):
        folder, single = self.folder("batch"), self.folder("single")
        lines = [{"to": "To %d" % i, "from": "Robot", "dest": "2:50/20", "orig": "2:50/7",
                  "subject": "Pong \u00e9", "reply": "2:50/20 0000%04x" % i, "attributes": "PL",
                  "pid": "robot", "text": "Pong %d\r\u00ff" % i} for i in range(1, 6)]
        open(os.path.join(folder, "7.msg"), "wb").close()
        os.mkdir(os.path.join(folder, "9.msg"))  # a folder holds number 9: it is passed over
        r = self.batch(folder, lines)
        self.assertEqual(r.code, 0, r.errors)
        paths = r.text.splitlines()
        self.assertEqual(paths, [os.path.join(folder, "%d.msg" % n) for n in (8, 10, 11, 12, 13)])
        lib = library()
        serials = []
        for line, path in zip(lines, paths):
            args = [line[k].encode("latin-1") for k in
                    ("to", "from", "dest", "orig", "subject", "reply", "attributes", "pid", "text")]
            theirs = lib.KELSENDMAIL(single.encode(), *args)
            with open(path, "rb") as a, open(theirs, "rb") as b:
                ours = a.read()
                self.assertEqual(without_serial(ours), without_serial(b.read()))
            at = ours.find(b"\x01MSGID: 2:50/7 ") + 15
            serials.append(int(ours[at:at + 8], 16))
        self.assertEqual(serials, list(range(serials[0], serials[0] + 5)))

    def test_options_fill_what_a_line_leaves_out(self):
        folder = self.folder("nm")
        r = self.batch(folder, [{"to": "A"}, {"to": "B", "orig": "2:50/8"}], "-d", "2:50/20",
                       "-o", "2:50/7")
        self.assertEqual(r.code, 0, r.errors)
        info = json_lines(run(KELPANTO, "info", "--json", *r.text.split()))
        self.assertEqual([(m["to"], m["orig"]) for m in info], [("A", "2:50/7"), ("B", "2:50/8")])

    def test_a_bad_line_writes_nothing(self):
        folder = self.folder("nm")
        good = '{"dest":"2:50/20","orig":"2:50/7"}\n'
        cases = [
            (good + '{"dest":"2:50/20",\n', "line 2", "column"),
            (good + '{"dest":"2:50/20","orig":"2:50/7","colour":"red"}\n', "line 2",
             'unknown key "colour"'),
            (good + '\n{"dest":"2:50/20","orig":"zone"}\n', "line 3", "origin is not an address"),
            (good + '["not an object"]\n', "line 2", "one JSON object"),
            ('{"dest":"2:50/20","orig":"2:50/7","to":"A","to":"B"}\n', "line 1", "given twice"),
        ]
        for data, *words in cases:
            with self.subTest(data=data):
                r = run(KELPANTO, "send", "--batch", folder, stdin=data.encode())
                self.assertFailed(r, *words, "nothing was written")
                self.assertEqual(os.listdir(folder), [])

    def test_json_escapes_become_bytes(self):
        folder = self.folder("nm")
        line = ('{"dest":"2:50/20","orig":"2:50/7","subject":"\\u00e9\\u0001\\t\\"q\\"\\/",'
                '"text":"\\ud83d\\ude00 \\u20ac raw \xc3\xa9\\r"}\n')
        r = run(KELPANTO, "send", "--batch", folder, stdin=line.encode("latin-1"))
        self.assertEqual(r.code, 0, r.errors)
        with open(r.text.strip(), "rb") as f:
            data = f.read()
        self.assertEqual(data[72:72 + 7], b'\xe9\x01\t"q"/')
        self.assertTrue(data.endswith(b"\r\xf0\x9f\x98\x80 \xe2\x82\xac raw \xc3\xa9\r\0"), data[-40:])
        info = json.loads(run(KELPANTO, "info", "--json", r.text.strip()).text)
        self.assertEqual(info["subject"].encode("latin-1"), b'\xe9\x01\t"q"/')

    def test_bad_escapes_and_long_texts_are_refused(self):
        folder = self.folder("nm")
        cases = [
            ('{"dest":"2:50/20","orig":"2:50/7","text":"\\ud83d alone"}', "surrogate"),
            ('{"dest":"2:50/20","orig":"2:50/7","text":"\\x41"}', "unknown escape"),
            ('{"dest":"2:50/20","orig":"2:50/7","text":"\\u12"}', "four hexadecimal digits"),
            ('{"dest":"2:50/20","orig":"2:50/7","text":"tab\there"}', "control character"),
            ('{"dest":"2:50/20","orig":"2:50/7","text":"%s"}' % ("x" * 364200), "364,199 bytes"),
            ('{"dest":"2:50/20","orig":"2:50/7"} trailing', "nothing may follow"),
        ]
        for line, words in cases:
            with self.subTest(words=words):
                r = run(KELPANTO, "send", "--batch", folder, stdin=(line + "\n").encode())
                self.assertFailed(r, "line 1", words, "nothing was written")
        self.assertEqual(os.listdir(folder), [])

    def test_empty_input_writes_nothing(self):
        folder = self.folder("nm")
        r = run(KELPANTO, "send", "--batch", folder, stdin=b"")
        self.assertEqual((r.code, r.out), (0, b""))


class Reading(ToolTest):
    def setUp(self):
        super().setUp()
        self.nm = self.folder("nm")
        lib = library()
        self.first = lib.KELSENDMAIL(self.nm.encode(), b"Sysop", b"M\xe9 \"q\"\tt", b"2:50/20",
                                     b"2:50/7.1", b"Caf\xe9\x01", b"", b"PLW", b"pid 1",
                                     b"\x01KLUDGE one\rHello\r\nWorld\r").decode()
        self.second = lib.KELSENDMAIL(self.nm.encode(), b"B", b"A", b"1:2/3", b"1:2/4", b"S2", b"",
                                      b"", b"", b"Two\r").decode()
        os.rename(self.second, os.path.join(self.nm, "10.MSG"))
        self.second = os.path.join(self.nm, "10.MSG")

    def test_info_text_and_json(self):
        r = run(KELPANTO, "info", self.first)
        self.assertEqual(r.code, 0, r.errors)
        self.assertIn("to: Sysop\nfrom: M\xe9 \"q\" t\nsubject: Caf\xe9\\x01\n", r.text)
        self.assertIn("dest: 2:50/20\norig: 2:50/7.1\nattributes: PLW\n", r.text)
        self.assertIn("pid: pid 1\n", r.text)
        r = run(KELPANTO, "info", "--json", self.first, self.second)
        objects = json_lines(r)  # one object per line, each a valid document
        self.assertEqual(len(objects), 2)
        self.assertEqual(objects[0]["from"].encode("latin-1"), b"M\xe9 \"q\"\tt")
        self.assertEqual(objects[0]["subject"], "Caf\u00e9\u0001")
        self.assertTrue(objects[0]["msgid"].startswith("2:50/7.1 "))
        self.assertEqual(objects[1]["dest"], "1:2/3")
        r.out.decode("ascii")  # plain ASCII: valid UTF-8 for any parser

    def test_info_goes_on_after_a_bad_file(self):
        short = self.path("short.msg")
        with open(short, "wb") as f:
            f.write(b"x" * 10)
        r = run(KELPANTO, "info", "--json", self.path("none.msg"), short, self.first)
        self.assertFailed(r, "none.msg: no such file", "short.msg: shorter than a message header")
        self.assertEqual(len(json_lines(r)), 1)

    def test_list(self):
        r = run(KELPANTO, "list", self.nm)
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual(r.text, "1\tM\xe9 \"q\" t\tSysop\tCaf\xe9\\x01\tPLW\n10\tA\tB\tS2\t\n")
        objects = json_lines(run(KELPANTO, "list", "--json", self.nm))
        self.assertEqual([o["number"] for o in objects], [1, 10])
        self.assertEqual(objects[1]["file"], self.second)
        self.assertFailed(run(KELPANTO, "list", self.path("gone")), "gone: no such file or folder")

    def test_export_is_the_bytes_of_the_export_function(self):
        lib = library()
        for kludges in (0, 1):
            with self.subTest(kludges=kludges):
                reference = self.path("ref%d.txt" % kludges)
                self.assertEqual(lib.KELWRITEMSGTOFILE(self.first.encode(), reference.encode(),
                                                       kludges), 0)
                with open(reference, "rb") as f:
                    expected = f.read()
                option = ["--kludges"] if kludges else []
                r = run(KELPANTO, "export", *option, self.first)
                self.assertEqual((r.code, r.out), (0, expected))
                out = self.path("out%d.txt" % kludges)
                self.assertEqual(run(KELPANTO, "export", *option, self.first, out).code, 0)
                with open(out, "rb") as f:
                    self.assertEqual(f.read(), expected)
        self.assertEqual(run(KELPANTO, "export", self.first).out, b"Hello\r\nWorld\r\n\0")
        self.assertEqual(run(KELPANTO, "export", "--lf", self.first).out, b"Hello\nWorld\n")
        kept = run(KELPANTO, "export", "--lf", "-k", self.first).out
        self.assertTrue(kept.startswith(b"\x01FMPT 1\n\x01INTL 2:50/20 2:50/7\n"), kept)
        self.assertTrue(kept.endswith(b"\n\x01KLUDGE one\nHello\nWorld\n"), kept)
        out = self.path("unix.txt")
        self.assertEqual(run(KELPANTO, "export", "--lf", self.first, out).code, 0)
        with open(out, "rb") as f:
            self.assertEqual(f.read(), b"Hello\nWorld\n")

    def test_export_leaves_a_pipe_or_folder_alone(self):
        fifo = self.path("pipe.txt")
        os.mkfifo(fifo)
        for option in ([], ["--lf"]):
            with self.subTest(option=option):
                self.assertFailed(run(KELPANTO, "export", *option, self.first, fifo),
                                  "pipe.txt", "not a regular file", "left as it is")
                self.assertFailed(run(KELPANTO, "export", *option, self.first, self.nm),
                                  "is a folder")
        self.assertTrue(os.path.exists(fifo) and not os.path.isfile(fifo))

    def test_export_failures(self):
        self.assertFailed(run(KELPANTO, "export", self.path("none.msg")), "none.msg",
                          "no such file")
        bad = self.path("nofolder", "out.txt")
        self.assertFailed(run(KELPANTO, "export", self.first, bad), "out.txt", "cannot be written")
        self.assertFalse(os.path.exists(bad))
        # A message that is missing or no file leaves an older text alone,
        # as --help says (a device once removed it, a missing one did not).
        kept = self.path("kept.txt")
        for message, reason in ((self.path("none.msg"), "no such file"),
                                ("/dev/zero", "not a regular file")):
            for extra in ([], ["--lf"]):
                with self.subTest(message=message, extra=extra):
                    with open(kept, "wb") as f:
                        f.write(b"older text")
                    self.assertFailed(run(KELPANTO, "export", *extra, message, kept), reason)
                    with open(kept, "rb") as f:
                        self.assertEqual(f.read(), b"older text")

    def test_maxmsg(self):
        self.assertEqual(run(KELPANTO, "maxmsg", self.nm).text, "10\n")
        self.assertEqual(run(KELPANTO, "maxmsg", self.folder("empty")).text, "0\n")
        r = run(KELPANTO, "maxmsg", self.path("gone"))
        self.assertFailed(r, "gone: no such file or folder")
        self.assertEqual(r.out, b"")
        self.assertFailed(run(KELPANTO, "maxmsg", self.first), "not a folder")


class Place(ToolTest):
    def test_prints_where_each_file_went(self):
        inbound = self.folder("in")
        sources = []
        for name in ("0000FFFF.MO0", "0000FFFF.MO0", "notes.txt"):
            src = self.folder("src%d" % len(sources))
            sources.append(os.path.join(src, name))
            with open(sources[-1], "wb") as f:
                f.write(name.encode() + b"%d" % len(sources))
        r = run(KELPANTO, "place", *sources[:2], inbound)
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual(r.text, "%s\t%s\n%s\t%s\n" % (
            sources[0], os.path.join(inbound, "0000FFFF.MO0"),
            sources[1], os.path.join(inbound, "0000FFFF.MO1")))
        self.assertFalse(os.path.exists(sources[0]))
        r = run(KELPANTO, "place", "--copy", sources[2], inbound)
        self.assertEqual(r.text, "%s\t%s\n" % (sources[2], os.path.join(inbound, "notes.txt")))
        self.assertTrue(os.path.exists(sources[2]))

    def test_failures(self):
        inbound = self.folder("in")
        r = run(KELPANTO, "place", self.path("none.pkt"), inbound)
        self.assertFailed(r, "none.pkt: no such file")
        self.assertUsage(run(KELPANTO, "place", inbound), "no folder given")
        # A target that is no folder is named, with the reason.
        source = self.path("a.pkt")
        with open(source, "wb") as f:
            f.write(b"packet")
        for target, reason in ((self.path("missing"), "no such file or folder"),
                               (source, "not a folder")):
            with self.subTest(target=target):
                r = run(KELPANTO, "place", source, target)
                self.assertFailed(r, "a.pkt: cannot go into %s: %s" % (target, reason))
                self.assertTrue(os.path.exists(source))


class Nodelist(ToolTest):
    def setUp(self):
        super().setUp()
        self.index = self.path("nodes.idx")
        r = run("%s/kelnodec" % os.path.dirname(KELPANTO), "-q", "-o", self.index,
                os.path.join(EXAMPLES, "nodelist.045"), os.path.join(EXAMPLES, "points.045"))
        self.assertEqual(r.code, 0, r.errors)

    def test_node_answers_as_the_rexx_function(self):
        cases = [("sysop", "Sam Sysop\n"), ("NODE", "Some BBS\n"), ("Location", "Any Town\n"),
                 ("cm", "YES\n"), ("mo", "NO\n"),
                 ("string", "Hub,10,Some_BBS,Any_Town,Sam_Sysop,000-5550100,300,CM,XA\n")]
        for item, answer in cases:
            with self.subTest(item=item):
                r = run(KELPANTO, "node", self.index, "2:250/10", item)
                self.assertEqual((r.code, r.text), (0, answer), r.errors)

    def test_node_failures(self):
        self.assertFailed(run(KELPANTO, "node", self.index, "2:250/99", "sysop"),
                          "2:250/99 is not listed")
        self.assertFailed(run(KELPANTO, "node", self.path("none.idx"), "2:250/10", "sysop"),
                          "none.idx", "cannot be read as a nodelist index")
        self.assertUsage(run(KELPANTO, "node", self.index, "2:250/10", "colour"), "unknown item")

    def test_nodeinfo(self):
        r = run(KELPANTO, "nodeinfo", self.index, "2:250/11")
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual(r.text, "address: 2:250/11\nkeyword: \nnumber: 11\nsystem: Harbour Light\n"
                         "location: Marrow Bay\nsysop: Felix Oakes\nphone: 000-5550111\n"
                         "speed: 9600\nflag: MO\nflag: LO\n")
        info = json.loads(run(KELPANTO, "nodeinfo", "--json", self.index, "2:250/10").text)
        self.assertEqual(info["keyword"], "Hub")
        self.assertEqual(info["flags"], [{"name": "CM"}, {"name": "XA"}])
        self.assertEqual((info["cm"], info["mo"], info["lo"]), (True, False, False))

    def test_nodeinfo_flags_with_values(self):
        listing = self.path("own.lst")
        with open(listing, "wb") as f:
            f.write(b"Zone,2,Z,Here,Ada,-Unpublished-,300\r\n"
                    b"Host,5,Net_Five,Over_There,Bo_Bell,000-1,33600,CM,INA:host.example,IBN:24554,U,XX\r\n")
        index = self.path("own.idx")
        self.assertEqual(run(os.path.join(os.path.dirname(KELPANTO), "kelnodec"), "-q", "-o",
                             index, listing).code, 0)
        info = json.loads(run(KELPANTO, "nodeinfo", "--json", index, "2:5/0").text)
        self.assertEqual(info["flags"], [{"name": "CM"}, {"name": "INA", "value": "host.example"},
                                         {"name": "IBN", "value": "24554"}, {"name": "U"},
                                         {"name": "XX"}])
        text = run(KELPANTO, "nodeinfo", index, "2:5/0").text
        self.assertIn("flag: INA host.example\nflag: IBN 24554\n", text)
        self.assertFailed(run(KELPANTO, "nodeinfo", index, "2:5/1"), "2:5/1 is not listed")


class TextUtilities(ToolTest):
    def test_crc32(self):
        self.assertEqual(run(KELPANTO, "crc32", "abc", "").text, "CADBBE3D\nFFFFFFFF\n")
        self.assertEqual(run(KELPANTO, "crc32", stdin=b"abc\r\n\nabc").text,
                         "CADBBE3D\nFFFFFFFF\nCADBBE3D\n")

    def test_match_the_four_ways(self):
        cases = [  # pattern, string, plain, -i, -q, -qi
            ("*.txt", "a.txt", "YES", "YES", "YES", "YES"),
            ("*.TXT", "a.txt", "NO", "YES", "NO", "YES"),
            ("a?c", "abc", "NO", "NO", "YES", "YES"),
            ("A?C", "abc", "NO", "NO", "NO", "YES"),
            ("*.txt", "a.txt.txt", "NO", "NO", "NO", "NO"),
        ]
        for pattern, string, *answers in cases:
            for options, answer in zip(([], ["-i"], ["-q"], ["-q", "-i"]), answers):
                with self.subTest(pattern=pattern, options=options):
                    r = run(KELPANTO, "match", *options, pattern, string)
                    self.assertEqual((r.code, r.text), (0 if answer == "YES" else 1, answer + "\n"))


class SysInfo(ToolTest):
    def test_mails_the_report(self):
        folder = self.folder("reports")
        r = run(KELPANTO, "sysinfo", "-d", "2:50/20", "-o", "2:50/7", folder)
        self.assertEqual(r.code, 0, r.errors)
        r = run(KELPANTO, "sysinfo", folder, "2:50/20 2:50/7 PL")
        self.assertEqual(r.code, 0, r.errors)
        info = json_lines(run(KELPANTO, "info", "--json", os.path.join(folder, "1.msg"),
                              os.path.join(folder, "2.msg")))
        self.assertEqual([m["subject"] for m in info], ["Query SysInfo"] * 2)
        self.assertEqual([m["attributes"] for m in info], ["", "PL"])

    def test_print_and_failures(self):
        r = run(KELPANTO, "sysinfo", "--print")
        self.assertEqual(r.code, 0, r.errors)
        self.assertTrue(r.text.startswith("Max pathname"), r.text[:40])
        self.assertNotIn("\r", r.text)
        folder = self.folder("reports")
        self.assertFailed(run(KELPANTO, "sysinfo", folder, "2:50/20 2:50/7"), "three words")
        # The report's function says only "not written"; the tool says why.
        missing = self.path("missing")
        cases = [([folder, "50/20 2:50/7 P"], 'destination is not an address with a zone', '"50/20"'),
                 (["-d", "2:50/20", "-o", "seven", folder], "origin is not an address", '"seven"'),
                 ([missing, "2:50/20 2:50/7 P"], missing + ": no such file or folder")]
        for args, *words in cases:
            with self.subTest(args=args):
                self.assertFailed(run(KELPANTO, "sysinfo", *args), *words)
        self.assertEqual(os.listdir(folder), [])
        self.assertUsage(run(KELPANTO, "sysinfo", folder), "no destination")


class ManPage(ToolTest):
    def test_every_option_of_every_help_is_on_the_page(self):
        page_path = os.path.join(os.path.dirname(EXAMPLES), "man", "kelpanto.1")
        with open(page_path) as f:
            page = f.read()
        for command in [None] + COMMANDS:
            args = ["--help"] if command is None else [command, "--help"]
            help_text = run(KELPANTO, *args).text
            options = set(re.findall(r"(?:^|[ ,])(--?[A-Za-z0-9][A-Za-z0-9-]*)", help_text, re.M))
            for option in options:
                with self.subTest(command=command, option=option):
                    self.assertTrue(option.replace("-", "\\-") in page, "man/kelpanto.1 lacks " + option)
        for command in COMMANDS:
            self.assertIn(".SS " + command, page)


if __name__ == "__main__":
    unittest.main()
