"""kelnodec with a base name and nodediffs beside the newest whole list, and
examples/nodelist-update.sh in the diff week:
the weeks applied in order, the new year wrapping, zipped diffs, and a week
missing or refused stopping the chain with a warning."""
import os
import unittest
import zipfile

from nodediff_support import make_diff, week_list, weeks
from tool_support import EXAMPLES, KELNODEC, KELPANTO, TOOLS, ToolTest, run

NODES = [[1, 2, 3], [1, 3, 4], [3, 4, 5], [4, 5, 6], [5, 6, 7]]


class WeeklyFixture(ToolTest):
    def lay_out(self, year, day, count, damaged=None, zipped=False):
        """The whole list of the first week and the diffs of the count weeks
        after it; the lists each diff should make."""
        dates = weeks(year, day, count + 1)
        lists = [week_list(y, d, NODES[i]) for i, (y, d) in enumerate(dates)]
        self.write("NODELIST.%03d" % dates[0][1], lists[0])
        for i in range(1, count + 1):
            y, d = dates[i]
            made = lists[i]
            if damaged == i:
                made = week_list(y, d, NODES[i], crc_offset=1)
            diff = make_diff(lists[i - 1], made)
            if zipped:
                with zipfile.ZipFile(self.path("NODEDIFF.Z%02d" % (d % 100)), "w") as z:
                    z.writestr("NODEDIFF.%03d" % d, diff)
            else:
                self.write("NODEDIFF.%03d" % d, diff)
        return dates, lists

    def compile(self, *options):
        return run(KELNODEC, *options, "-o", self.path("nodelist.idx"), self.path("NODELIST"))

    def indexed_week(self, node):
        r = run(KELPANTO, "node", self.path("nodelist.idx"), "2:20/%d" % node, "sysop")
        return r.text.strip()



class WeeklyDiffs(WeeklyFixture):
    def test_three_weeks_one_damaged(self):
        dates, lists = self.lay_out(2027, 339, 3, damaged=3)
        r = self.compile()
        self.assertEqual(r.code, 0, r.errors)
        for y, d in dates[1:3]:
            self.assertIn("applied " + self.path("NODEDIFF.%03d" % d), r.text)
        self.assertIn("warning: " + self.path("NODEDIFF.360") + ":", r.errors)
        self.assertIn("CRC", r.errors)
        self.assertIn(self.path("NODELIST.353") + " is indexed", r.errors)
        self.assertEqual(self.read("NODELIST.339"), lists[0])
        self.assertEqual(self.read("NODELIST.346"), lists[1])
        self.assertEqual(self.read("NODELIST.353"), lists[2])
        self.assertFalse(os.path.exists(self.path("NODELIST.360")))
        self.assertEqual(self.indexed_week(5), "Week 353 2027")
        # Run again (quiet): the weeks applied are not redone, nothing new
        # can be made, so the index made from the week before stays and the
        # damaged week is still reported.
        index = self.read("nodelist.idx")
        r = self.compile("-q")
        self.assertFailed(r, "warning: " + self.path("NODEDIFF.360"), "old index stays")
        self.assertEqual(r.out, b"")
        self.assertEqual(self.read("nodelist.idx"), index)

    def test_across_the_new_year(self):
        dates, lists = self.lay_out(2026, 354, 3)
        self.assertEqual([d for _, d in dates], [354, 361, 3, 10])
        r = self.compile("-q")
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual((r.out, r.err), (b"", b""))
        self.assertEqual(self.read("NODELIST.003"), lists[2])
        self.assertEqual(self.read("NODELIST.010"), lists[3])
        self.assertEqual(self.indexed_week(6), "Week 010 2027")

    def test_zipped_diffs(self):
        dates, lists = self.lay_out(2027, 332, 2, zipped=True)
        r = self.compile()
        self.assertEqual(r.code, 0, r.errors)
        self.assertIn("applied " + self.path("NODEDIFF.Z39"), r.text)
        self.assertEqual(self.read("NODELIST.346"), lists[2])
        self.assertEqual(self.indexed_week(5), "Week 346 2027")

    def test_nothing_made_keeps_the_old_index(self):
        cases = [
            ("first week refused", lambda: self.lay_out(2027, 339, 2, damaged=1), "CRC"),
            ("a week missing", lambda: (self.lay_out(2027, 339, 2),
                                        os.remove(self.path("NODEDIFF.346"))), "NODEDIFF.346"),
            ("an ARJ diff", lambda: self.write("NODEDIFF.J46", b"\x60\xea" + b"\x00" * 40),
             "Debian package arj"),
        ]
        for name, lay_out, words in cases:
            with self.subTest(name):
                for entry in os.listdir(self.dir):
                    os.remove(self.path(entry))
                self.write("NODELIST.339", week_list(2027, 339, NODES[0]))
                self.write("nodelist.idx", b"the old index")
                lay_out()
                before = sorted(os.listdir(self.dir))
                r = self.compile("-q")
                self.assertFailed(r, words, "old index stays")
                self.assertEqual(r.out, b"")
                self.assertEqual(self.read("nodelist.idx"), b"the old index")
                self.assertEqual(sorted(os.listdir(self.dir)), before)

    def test_diffs_already_applied_are_left_alone(self):
        self.write("NODELIST.346", week_list(2027, 346, NODES[1]))
        self.write("NODEDIFF.346", b"an old diff, applied long ago")
        self.write("NODEDIFF.132", b"a diff from months ago")
        r = self.compile("-q")
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual((r.out, r.err), (b"", b""))
        self.assertEqual(self.indexed_week(4), "Week 346 2027")

    def test_a_list_named_by_a_link_is_not_written_through(self):
        dates, lists = self.lay_out(2027, 339, 1)
        # The link leads to an older list, so the newest whole list is .339.
        victim = week_list(2027, 300, NODES[4])
        self.write("victim", victim)
        os.symlink(self.path("victim"), self.path("NODELIST.346"))
        r = self.compile()
        self.assertFailed(r, "NODELIST.346", "symbolic link", "old index stays")
        self.assertEqual(self.read("victim"), victim)
        self.assertTrue(os.path.islink(self.path("NODELIST.346")))

    def test_lists_in_arc_or_arj_are_named_with_their_package(self):
        arj = b"\x60\xea" + b"\x00" * 40
        arc = b"\x1a\x08NODELIST.346\x00" + b"\x00" * 30
        for kind, name, data, package in [("ARJ", "NODELIST.J46", arj, "arj"),
                                          ("ARC", "NODELIST.A46", arc, "arc")]:
            with self.subTest(kind):
                for entry in os.listdir(self.dir):
                    os.remove(self.path(entry))
                self.write(name, data)
                # Alone, given by name, and newer than the newest list read.
                r = self.compile("-q")
                self.assertFailed(r, name, kind, "Debian package " + package)
                r = run(KELNODEC, "-q", "-o", self.path("nodelist.idx"), self.path(name))
                self.assertFailed(r, name, kind, "Debian package " + package)
                self.write("NODELIST.339", week_list(2027, 339, NODES[0]))
                r = self.compile("-q")
                self.assertFailed(r, name, kind, "Debian package " + package, "newer")
                self.assertFalse(os.path.exists(self.path("nodelist.idx")))

    def test_point_lists_have_no_diffs(self):
        self.lay_out(2027, 339, 1)
        self.write("POINTS.339", b";A points\r\nBoss,2:20/1\r\n,1,P,Here,Pat,-,300\r\n")
        r = run(KELNODEC, "-q", "-o", self.path("nodelist.idx"), self.path("NODELIST"),
                self.path("POINTS"))
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual(self.indexed_week(4), "Week 346 2027")


class ScriptDiffWeek(WeeklyFixture):
    """examples/nodelist-update.sh as cron runs it in the week a diff comes."""

    def update(self):
        env = dict(os.environ)
        env["PATH"] = os.path.abspath(TOOLS) + os.pathsep + env.get("PATH", "")
        return run("sh", os.path.join(EXAMPLES, "nodelist-update.sh"), self.dir,
                   self.path("nodelist.idx"), "NODELIST", env=env)

    def test_the_zipped_diff_of_the_week(self):
        dates, lists = self.lay_out(2027, 339, 0)
        r = self.update()
        self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
        self.assertEqual(self.indexed_week(2), "Week 339 2027")
        # The week's diff arrives zipped: silence, this week's list, its index.
        with zipfile.ZipFile(self.path("NODEDIFF.Z46"), "w") as z:
            z.writestr("NODEDIFF.346", make_diff(lists[0], week_list(2027, 346, NODES[1])))
        r = self.update()
        self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
        self.assertEqual(self.read("NODELIST.346"), week_list(2027, 346, NODES[1]))
        self.assertEqual(self.indexed_week(4), "Week 346 2027")
        # Nothing new: nothing done, still silent.
        index = self.read("nodelist.idx")
        r = self.update()
        self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
        self.assertEqual(self.read("nodelist.idx"), index)

    def test_a_damaged_week_is_reported_and_the_old_index_stays(self):
        dates, lists = self.lay_out(2027, 339, 0)
        self.assertEqual(self.update().code, 0)
        index = self.read("nodelist.idx")
        self.write("NODEDIFF.346", make_diff(lists[0], week_list(2027, 346, NODES[1],
                                                                 crc_offset=7)))
        r = self.update()
        self.assertFailed(r, "NODEDIFF.346", "CRC", "old index stays")
        self.assertEqual(r.out, b"")
        self.assertEqual(self.read("nodelist.idx"), index)
        self.assertFalse(os.path.exists(self.path("NODELIST.346")))


if __name__ == "__main__":
    unittest.main()
