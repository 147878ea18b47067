"""kelpanto nodediff through the real binary: one week's diff applied,
refused with the reason and the line, written beside the old list without
replacing anything."""
import os
import unittest
import zipfile

from nodediff_support import make_diff, week_list
from tool_support import KELPANTO, ToolTest, run

OLD = week_list(2027, 339, [1, 2, 3])
NEW = week_list(2027, 346, [1, 3, 4])
DIFF = make_diff(OLD, NEW)


class Nodediff(ToolTest):
    def setUp(self):
        super().setUp()
        self.old = self.write("NODELIST.339", OLD)
        self.diff = self.write("NODEDIFF.346", DIFF)

    def test_applied_beside_the_old_list_under_its_day(self):
        r = run(KELPANTO, "nodediff", self.old, self.diff)
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual(r.text, self.path("NODELIST.346") + "\n")
        self.assertEqual(self.read("NODELIST.346"), NEW)
        self.assertEqual(self.read("NODELIST.339"), OLD)
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["NODEDIFF.346", "NODELIST.339", "NODELIST.346"])

    def test_inputs_it_accepts(self):
        cases = [
            ("LF line ends in the list", OLD.replace(b"\r\n", b"\n"), DIFF),
            ("LF line ends in the diff", OLD, DIFF.replace(b"\r\n", b"\n")),
            ("list without Ctrl-Z", OLD.rstrip(b"\x1a"), DIFF),
            ("diff ending in Ctrl-Z", OLD, DIFF + b"\x1a"),
        ]
        for name, old, diff in cases:
            with self.subTest(name):
                self.write("NODELIST.339", old)
                self.write("NODEDIFF.346", diff)
                out = self.path("out.346")
                r = run(KELPANTO, "nodediff", "-o", out, self.old, self.diff)
                self.assertEqual(r.code, 0, r.errors)
                self.assertEqual(self.read("out.346"), NEW)
                os.remove(out)

    def test_refusals_name_the_reason_and_the_line(self):
        damaged = make_diff(OLD, week_list(2027, 346, [1, 3, 4], crc_offset=1))
        cases = [
            ("wrong week", make_diff(week_list(2027, 332, [1]), NEW), ":1:", "another week"),
            ("damaged result", damaged, ":4:", "CRC"),
            ("bad command", DIFF.replace(b"\r\nC", b"\r\nX", 1), ":", "not a command"),
            ("count of 0", DIFF.replace(b"\r\nD1\r\n", b"\r\nD0\r\n", 1), ":2:", "1 to 32767"),
            ("past the old list", OLD.split(b"\r\n")[0] + b"\r\nC99\r\n", ":2:",
             "past the end"),
            ("empty diff", b"", ": ", "empty"),
        ]
        for name, diff, line, words in cases:
            with self.subTest(name):
                self.write("NODEDIFF.346", diff)
                r = run(KELPANTO, "nodediff", self.old, self.diff)
                self.assertFailed(r, "NODEDIFF.346" + line, words)
                self.assertEqual(r.out, b"")
                self.assertEqual(sorted(os.listdir(self.dir)), ["NODEDIFF.346", "NODELIST.339"])

    def test_the_name_day_must_be_the_lists_day(self):
        wrong = self.write("NODEDIFF.353", DIFF)
        r = run(KELPANTO, "nodediff", self.old, wrong)
        self.assertFailed(r, "day 353", "day 346")
        self.assertFalse(os.path.exists(self.path("NODELIST.346")))
        # A name without three digits says nothing of the day.
        other = self.write("this-week.diff", DIFF)
        r = run(KELPANTO, "nodediff", self.old, other)
        self.assertEqual(r.code, 0, r.errors)

    def test_zipped_diff_by_its_member(self):
        with zipfile.ZipFile(self.path("NODEDIFF.Z46"), "w") as z:
            z.writestr("NODEDIFF.346", DIFF)
        r = run(KELPANTO, "nodediff", self.old, self.path("NODEDIFF.Z46"))
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual(self.read("NODELIST.346"), NEW)
        with zipfile.ZipFile(self.path("NODEDIFF.Z53"), "w") as z:
            z.writestr("NODEDIFF.353", DIFF)
        r = run(KELPANTO, "nodediff", "-o", self.path("x"), self.old, self.path("NODEDIFF.Z53"))
        self.assertFailed(r, "NODEDIFF.353", "day 353", "day 346")

    def test_arc_and_arj_are_named_with_their_package(self):
        for name, head, kind, package in [("NODEDIFF.J46", b"\x60\xea\x26\x00", "ARJ", "arj"),
                                          ("NODEDIFF.A46", b"\x1a\x08NODEDIFF.346\x00", "ARC",
                                           "arc")]:
            with self.subTest(kind):
                path = self.write(name, head + b"\x00" * 40)
                r = run(KELPANTO, "nodediff", self.old, path)
                self.assertFailed(r, name, kind, "Debian package " + package)

    def test_a_zipped_old_list_is_named_as_such(self):
        with zipfile.ZipFile(self.path("NODELIST.Z39"), "w") as z:
            z.writestr("NODELIST.339", OLD)
        r = run(KELPANTO, "nodediff", self.path("NODELIST.Z39"), self.diff)
        self.assertFailed(r, "NODELIST.Z39", "archive")
        self.assertFalse(os.path.exists(self.path("NODELIST.346")))

    def test_nothing_is_replaced_without_force(self):
        self.write("NODELIST.346", b"kept")
        r = run(KELPANTO, "nodediff", self.old, self.diff)
        self.assertFailed(r, "NODELIST.346", "exists", "--force")
        self.assertEqual(self.read("NODELIST.346"), b"kept")
        r = run(KELPANTO, "nodediff", "--force", self.old, self.diff)
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual(self.read("NODELIST.346"), NEW)

    def test_a_link_is_never_written_through(self):
        victim = self.write("victim", b"victim")
        os.symlink(victim, self.path("NODELIST.346"))
        for force in ([], ["--force"]):
            with self.subTest(force=force):
                r = run(KELPANTO, "nodediff", *force, self.old, self.diff)
                self.assertFailed(r, "NODELIST.346")
                self.assertEqual(self.read("victim"), b"victim")
                self.assertTrue(os.path.islink(self.path("NODELIST.346")))

    def test_the_old_list_is_kept(self):
        r = run(KELPANTO, "nodediff", "--force", "-o", self.old, self.old, self.diff)
        self.assertFailed(r, "old list")
        self.assertEqual(self.read("NODELIST.339"), OLD)

    def test_usage(self):
        self.assertUsage(run(KELPANTO, "nodediff", self.old), "OLD DIFF")
        self.assertUsage(run(KELPANTO, "nodediff", "--bogus", self.old, self.diff), "--bogus")
        r = run(KELPANTO, "nodediff", "--help")
        self.assertEqual(r.code, 0)
        self.assertIn("--force", r.text)
        r = run(KELPANTO, "nodediff", self.path("missing"), self.diff)
        self.assertFailed(r, "missing")


if __name__ == "__main__":
    unittest.main()
