"""The sample nodediff in examples/: NODEDIFF.052 turns the sample
nodelist.045 into the next week's list, as the tour shows, with
"kelpanto nodediff", with kelnodec's weekly chain (which finds the upper-case
diff beside the lower-case list) and, where installed, with ifcico's
nlpatch."""
import os
import shutil
import unittest

from tool_support import EXAMPLES, KELNODEC, KELPANTO, ToolTest, run

LIST = os.path.join(EXAMPLES, "nodelist.045")
DIFF = os.path.join(EXAMPLES, "NODEDIFF.052")
NLPATCH = os.environ.get("KELPANTO_NLPATCH", "/usr/lib/ifmail/nlpatch")
FIRST_LINE = (b";A Kelpanto Sample Nodelist for Friday, February 21, 2025"
              b" -- Day number 052 : ")


def read(path):
    with open(path, "rb") as f:
        return f.read()


class SampleNodediff(ToolTest):
    def lookups(self, index):
        """What the tour looks up in the new week's index: the added node,
        the changed one and the removed one."""
        cases = (("2:251/103", "sysop", 0, "Olga Strand\n"),
                 ("2:250/15", "cm", 0, "YES\n"),
                 ("2:250/15", "string", 0,
                  ",15,Tiny_Tower,Ferndale,Jonas_Reed,000-5550115,9600,CM,MO\n"),
                 ("2:250/14", "sysop", 1, ""),
                 ("2:250/10", "sysop", 0, "Sam Sysop\n"))
        for address, item, code, answer in cases:
            with self.subTest(address=address, item=item):
                r = run(KELPANTO, "node", index, address, item)
                self.assertEqual((r.code, r.text), (code, answer), r.errors)

    def test_begins_with_the_sample_lists_first_line(self):
        self.assertEqual(read(DIFF).split(b"\r\n")[0], read(LIST).split(b"\r\n")[0])

    def test_kelpanto_nodediff_makes_day_052(self):
        new = self.path("nodelist.052")
        r = run(KELPANTO, "nodediff", "-o", new, LIST, DIFF)
        self.assertEqual((r.code, r.text), (0, new + "\n"), r.errors)
        text = read(new)
        self.assertTrue(text.startswith(FIRST_LINE), text[:100])
        self.assertEqual(text[-3:], b"\r\n\x1a")
        index = self.path("week.idx")
        r = run(KELNODEC, "-o", index, new)
        self.assertEqual(r.code, 0, r.errors)
        self.assertNotIn("CRC", r.errors)
        self.lookups(index)

    def test_the_chain_finds_it_beside_the_lower_case_list(self):
        folder = self.folder("fido")
        for path in (LIST, DIFF, os.path.join(EXAMPLES, "points.045")):
            shutil.copy(path, folder)
        index = self.path("nodelist.idx")
        r = run(KELNODEC, "-o", index, os.path.join(folder, "nodelist"),
                os.path.join(folder, "points"))
        self.assertEqual(r.code, 0, r.errors)
        made = os.path.join(folder, "nodelist.052")
        self.assertIn("applied %s to %s: %s" % (os.path.join(folder, "NODEDIFF.052"),
                                                 os.path.join(folder, "nodelist.045"), made),
                      r.errors + r.text)
        ours = self.path("ours.052")
        self.assertEqual(run(KELPANTO, "nodediff", "-o", ours, LIST, DIFF).code, 0)
        self.assertEqual(read(made), read(ours))
        self.lookups(index)

    @unittest.skipIf(not os.access(NLPATCH, os.X_OK),
                     "nlpatch is not installed (Debian package ifcico)")
    def test_nlpatch_makes_the_same_list(self):
        # nlpatch reads ifcico's configuration first: one of its own here.
        config = self.path("ifmail.config")
        with open(config, "w") as f:
            for key in ("logfile", "debugfile"):
                f.write("%s %s\n" % (key, self.path(key)))
            f.write("address 2:20/1\n")
            for key in ("outbound", "inbound", "nodelist"):
                f.write("%s %s\n" % (key, self.folder(key)))
        folder = self.folder("peer")
        shutil.copy(LIST, folder)
        shutil.copy(DIFF, folder)
        r = run(NLPATCH, "-I", config, "nodelist.045", "NODEDIFF.052", cwd=folder)
        self.assertEqual(r.code, 0, r.errors)
        ours = self.path("ours.052")
        self.assertEqual(run(KELPANTO, "nodediff", "-o", ours, LIST, DIFF).code, 0)
        # nlpatch writes no Ctrl-Z at the end.
        self.assertEqual(read(os.path.join(folder, "nodelist.052")), read(ours)[:-1])


if __name__ == "__main__":
    unittest.main()
