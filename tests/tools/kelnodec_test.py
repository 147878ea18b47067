"""kelnodec and kelsysinfo through the real binaries: the newest nodelist
for a base name, zipped nodelists, the output file's kind, cron habits."""
import json
import os
import stat
import unittest
import zipfile

from nodediff_support import crc16
from tool_support import EXAMPLES, KELNODEC, KELPANTO, KELSYSINFO, ToolTest, run


def nodelist(day, year=2025, node=1, header=True):
    """A small nodelist of one zone whose sysop names its day, with the
    CRC-16 of a distribution nodelist on its first line."""
    body = ("Zone,2,Zone_Two,Here,Ada,000-0-0,300,CM\r\n"
            ",%d,Node,There,Day_%03d_%d,000-0-0,300,CM\r\n" % (node, day, year)).encode()
    if not header:
        return body
    first = ";A Test Nodelist for Friday, January 3, %d -- Day number %03d : %05d\r\n" % (
        year, day, crc16(body))
    return first.encode() + body


class Picking(ToolTest):
    def compiled_sysop(self, *given):
        index = self.path("nodes.idx")
        r = run(KELNODEC, "-o", index, *given)
        self.assertEqual(r.code, 0, r.errors)
        answer = run(KELPANTO, "node", index, "2:2/1", "sysop")
        return answer.text.strip(), r.text

    def test_newest_by_the_first_line(self):
        cases = [
            # files (name, day, year, header), the sysop of the one taken
            ([("NODELIST.045", 45, 2025, True), ("NODELIST.052", 52, 2025, True)], "Day 052 2025"),
            ([("nodelist.360", 360, 2025, True), ("NODELIST.003", 3, 2026, True)], "Day 003 2026"),
            # The first lines win over the names.
            ([("NODELIST.100", 10, 2026, True), ("NODELIST.200", 9, 2026, True)], "Day 010 2026"),
            # Without first lines: the extension's day, read around the new year.
            ([("NODELIST.353", 353, 2025, False), ("NODELIST.360", 360, 2025, False),
              ("NODELIST.003", 3, 2026, False), ("NODELIST.010", 10, 2026, False)], "Day 010 2026"),
            ([("NODELIST.045", 45, 2025, False), ("NODELIST.052", 52, 2025, False)], "Day 052 2025"),
        ]
        for files, expected in cases:
            with self.subTest(files=files):
                for name in os.listdir(self.dir):
                    os.remove(self.path(name))
                for name, day, year, header in files:
                    self.write(name, nodelist(day, year, header=header))
                sysop, out = self.compiled_sysop(self.path("NODELIST"))
                self.assertEqual(sysop, expected)
                self.assertIn("NODELIST: took ", out)

    def test_quiet_and_options(self):
        self.write("NODELIST.045", nodelist(45))
        index = self.path("nodes.idx")
        for args in (["-q", "-o", index], ["--quiet", "--output=" + index], ["-qo" + index]):
            with self.subTest(args=args):
                r = run(KELNODEC, *args, self.path("NODELIST"))
                self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
        r = run(KELNODEC, "--version")
        self.assertEqual((r.code, r.text), (0, "kelnodec 1.4\n"))
        r = run(KELNODEC, "-o", index)
        self.assertEqual(r.code, 2)
        self.assertIn("no nodelist given", r.errors)
        r = run(KELNODEC, "--frob")
        self.assertEqual(r.code, 2)
        self.assertIn("unknown option --frob", r.errors)

    def test_warnings_still_reach_standard_error_when_quiet(self):
        self.write("own.lst", nodelist(45) + b"this,is,bad\r\n")
        r = run(KELNODEC, "-q", "-o", self.path("own.idx"), self.path("own.lst"))
        self.assertEqual((r.code, r.out), (0, b""))
        self.assertIn("own.lst:4", r.errors)

    def test_no_nodelist_for_the_base_name(self):
        r = run(KELNODEC, "-o", self.path("x.idx"), self.path("NODELIST"))
        self.assertEqual(r.code, 1)
        self.assertIn("no such file, and no NODELIST.NNN beside it", r.errors)

    def test_zipped_nodelist_given_or_picked(self):
        with zipfile.ZipFile(self.path("NODELIST.Z52"), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("NODELIST.052", nodelist(52))
        self.write("NODELIST.045", nodelist(45))
        sysop, out = self.compiled_sysop(self.path("NODELIST"))
        self.assertEqual(sysop, "Day 052 2025")
        self.assertIn("unpacked to " + self.path("NODELIST.052"), out)
        os.remove(self.path("NODELIST.052"))
        sysop, _ = self.compiled_sysop(self.path("NODELIST.Z52"))
        self.assertEqual(sysop, "Day 052 2025")

    def test_zip_member_cannot_leave_the_folder(self):
        with zipfile.ZipFile(self.path("NODELIST.Z52"), "w") as z:
            z.writestr("../../escape/NODELIST.052", nodelist(52))
        sysop, _ = self.compiled_sysop(self.path("NODELIST.Z52"))
        self.assertEqual(sysop, "Day 052 2025")
        self.assertTrue(os.path.exists(self.path("NODELIST.052")))

    def test_an_input_that_is_no_file_is_named_as_what_it_is(self):
        # It once answered "cannot read /dev/null: Invalid argument".
        os.mkfifo(self.path("fifo"))
        for given, kind in (("/dev/null", "a character device"), (self.dir, "a folder"),
                            (self.path("fifo"), "a pipe")):
            with self.subTest(given=given):
                r = run(KELNODEC, "-o", self.path("x.idx"), given)
                self.assertEqual(r.code, 1, r.errors)
                self.assertIn("%s is %s, not a nodelist; no index written" % (given, kind),
                              r.errors)
                self.assertFalse(os.path.exists(self.path("x.idx")))

    def test_zip_member_of_another_name_is_not_unpacked(self):
        # The member once went into the folder under whatever name the
        # archive gave it, replacing a file of that name there.
        self.write("POINTS.045", b"the sysop's point list\r\n")
        for member in ("POINTS.045", "nodes.idx", "NODELIST.TXT", "NODELIST.0521"):
            with self.subTest(member=member):
                with zipfile.ZipFile(self.path("NODELIST.Z52"), "w") as z:
                    z.writestr(member, nodelist(52))
                index = self.path("nodes.idx")
                r = run(KELNODEC, "-o", index, self.path("NODELIST.Z52"))
                self.assertEqual(r.code, 1, r.errors)
                self.assertIn("NODELIST.Z52: holds %s, not a nodelist named NODELIST.NNN" % member,
                              r.errors)
                self.assertEqual(sorted(os.listdir(self.dir)), ["NODELIST.Z52", "POINTS.045"])
        with open(self.path("POINTS.045"), "rb") as f:
            self.assertEqual(f.read(), b"the sysop's point list\r\n")
        # Its own name in another letter case is its nodelist.
        with zipfile.ZipFile(self.path("NODELIST.Z52"), "w") as z:
            z.writestr("nodelist.052", nodelist(52))
        sysop, _ = self.compiled_sysop(self.path("NODELIST"))
        self.assertEqual(sysop, "Day 052 2025")

    def test_no_node_line_keeps_the_old_index(self):
        index = self.path("nodes.idx")
        self.write("NODELIST.045", nodelist(45))
        self.assertEqual(run(KELNODEC, "-q", "-o", index, self.path("NODELIST.045")).code, 0)
        with open(index, "rb") as f:
            before = f.read()
        with zipfile.ZipFile(self.path("broken.zip"), "w") as z:
            z.writestr("broken.052", "no nodelist here\r\n")
        self.write("empty.lst", b";A nothing but comments\r\n")
        for given in ("empty.lst", "broken.zip"):
            with self.subTest(given=given):
                r = run(KELNODEC, "-o", index, self.path(given))
                self.assertEqual(r.code, 1, r.errors)
                self.assertIn("no node line", r.errors)
                with open(index, "rb") as f:
                    self.assertEqual(f.read(), before)


class Output(ToolTest):
    def test_symbolic_link_is_written_through(self):
        real = self.folder("real")
        os.symlink(os.path.join("real", "nodes.idx"), self.path("link.idx"))
        listing = os.path.join(EXAMPLES, "nodelist.045")
        r = run(KELNODEC, "-q", "-o", self.path("link.idx"), listing)
        self.assertEqual(r.code, 0, r.errors)
        self.assertTrue(os.path.islink(self.path("link.idx")))
        self.assertTrue(os.path.isfile(os.path.join(real, "nodes.idx")))
        os.chmod(os.path.join(real, "nodes.idx"), 0o640)
        self.assertEqual(run(KELNODEC, "-q", "-o", self.path("link.idx"), listing).code, 0)
        self.assertTrue(os.path.islink(self.path("link.idx")))
        self.assertEqual(sorted(os.listdir(real)), ["nodes.idx"])
        self.assertEqual(run(KELPANTO, "node", self.path("link.idx"), "2:250/10", "sysop").text,
                         "Sam Sysop\n")

    def test_an_output_that_is_no_regular_file_is_left_alone(self):
        listing = os.path.join(EXAMPLES, "nodelist.045")
        fifo = self.path("pipe.idx")
        os.mkfifo(fifo)
        folder = self.folder("folder.idx")
        os.symlink("pipe.idx", self.path("to-pipe.idx"))
        for output, kind in ((fifo, "a pipe"), (folder, "a folder"), ("/dev/null", "a character device"),
                             (self.path("to-pipe.idx"), "a pipe")):
            with self.subTest(output=output):
                r = run(KELNODEC, "-o", output, listing)
                self.assertEqual(r.code, 1, r.errors)
                self.assertIn(kind, r.errors)
                self.assertIn("left as it is", r.errors)
        self.assertTrue(stat.S_ISFIFO(os.stat(fifo).st_mode))
        self.assertEqual(os.listdir(folder), [])
        self.assertTrue(stat.S_ISCHR(os.stat("/dev/null").st_mode))


class KelSysInfo(ToolTest):
    def test_habits(self):
        r = run(KELSYSINFO, "--help")
        self.assertEqual(r.code, 0)
        self.assertTrue(r.text.startswith("Usage: kelsysinfo DIRECTORY"))
        # The help once had the route backwards ("from DEST to ORIG").
        self.assertIn("to the address DEST from this system's address\nORIG", r.text)
        self.assertEqual(run(KELSYSINFO, "--version").text, "kelsysinfo 1.4\n")
        for args in ([], ["one"], ["a", "b", "c"], ["--frob", "a", "b"]):
            with self.subTest(args=args):
                r = run(KELSYSINFO, *args)
                self.assertEqual((r.code, r.out), (2, b""))
                self.assertIn("Try 'kelsysinfo --help'", r.errors)

    def test_mails_and_fails_with_the_reason(self):
        folder = self.folder("reports")
        r = run(KELSYSINFO, folder, "2:50/20 2:50/7 PL")
        self.assertEqual((r.code, r.out), (0, b""), r.errors)
        info = json.loads(run(KELPANTO, "info", "--json", os.path.join(folder, "1.msg")).text)
        self.assertEqual((info["subject"], info["attributes"]), ("Query SysInfo", "PL"))
        self.assertEqual((info["dest"], info["orig"]), ("2:50/20", "2:50/7"))
        r = run(KELSYSINFO, folder, "2:50/20 2:50/7")
        self.assertEqual((r.code, r.out), (1, b""))
        self.assertIn("not three words", r.errors)
        r = run(KELSYSINFO, self.path("missing"), "2:50/20 2:50/7 P")
        self.assertEqual(r.code, 1)
        self.assertIn("missing: the message could not be written", r.errors)


if __name__ == "__main__":
    unittest.main()
