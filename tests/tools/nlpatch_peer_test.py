"""kelpanto nodediff beside ifcico's nlpatch (Debian package ifcico): both
apply the same good diffs, and their lists agree byte for byte apart from
the Ctrl-Z that kelpanto ends a list with, as it is distributed. Where
nlpatch is looser (a count of 0, a diff named for another day) kelpanto
refuses; the test shows both answers. Skipped, saying why, without nlpatch."""
import os
import sys
import unittest

from nodediff_support import make_diff, week_list
from tool_support import KELPANTO, ToolTest, run

NLPATCH = os.environ.get("KELPANTO_NLPATCH", "/usr/lib/ifmail/nlpatch")


class NlpatchPeer(ToolTest):
    def setUp(self):
        super().setUp()
        # nlpatch reads ifcico's configuration first: one of its own here,
        # with its log inside the test's folder.
        self.config = self.path("ifmail.config")
        with open(self.config, "w") as f:
            for key in ("logfile", "debugfile"):
                f.write("%s %s\n" % (key, self.path(key)))
            f.write("address 2:20/1\n")
            for key in ("outbound", "inbound", "nodelist"):
                f.write("%s %s\n" % (key, self.folder(key)))

    def write(self, folder, name, data):
        path = os.path.join(self.folder(folder), name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def log(self):
        path = self.path("logfile")
        return self.read(path).decode("latin-1") if os.path.exists(path) else ""

    def nlpatch(self, folder, old, diff):
        return run(NLPATCH, "-I", self.config, old, diff, cwd=self.path(folder))

    def test_both_make_the_same_lists(self):
        base = week_list(2027, 339, [1, 2, 3, 5, 8])
        cases = [
            ("a node added and one gone", base, week_list(2027, 346, [1, 3, 4, 5, 8])),
            ("only the first line changes", base, week_list(2027, 346, [1, 2, 3, 5, 8])),
            ("every node replaced", base, week_list(2027, 346, [10, 11, 12])),
            ("the last node gone", base, week_list(2027, 346, [1, 2, 3, 5])),
            ("across the new year", week_list(2026, 361, [1, 2]),
             week_list(2027, 3, [2, 3])),
            ("an old list without Ctrl-Z", week_list(2027, 339, [1, 2], ctrl_z=False),
             week_list(2027, 346, [2, 9])),
        ]
        for name, old, new in cases:
            with self.subTest(name):
                folder = name.replace(" ", "-")
                day = new.split(b"Day number ")[1][:3].decode()
                old_path = self.write(folder, "NODELIST.OLD", old)
                diff = self.write(folder, "NODEDIFF." + day, make_diff(old, new))
                peer = self.nlpatch(folder, "NODELIST.OLD", "NODEDIFF." + day)
                self.assertEqual(peer.code, 0, peer.errors + self.log())
                theirs = self.read(os.path.join(self.path(folder), "NODELIST." + day))
                ours_path = os.path.join(self.path(folder), "ours." + day)
                r = run(KELPANTO, "nodediff", "-o", ours_path, old_path, diff)
                self.assertEqual(r.code, 0, r.errors)
                ours = self.read(ours_path)
                self.assertEqual(ours, new)
                self.assertEqual(ours[-1:], b"\x1a")
                self.assertEqual(ours[:-1], theirs.rstrip(b"\x1a"))

    def test_where_nlpatch_is_looser_kelpanto_refuses(self):
        old = week_list(2027, 339, [1, 2, 3])
        new = week_list(2027, 346, [1, 3])
        diff = make_diff(old, new)
        cases = [
            ("a count of 0", "NODEDIFF.346", diff.replace(b"\r\nD1\r\n", b"\r\nC0\r\nD1\r\n", 1),
             "1 to 32767"),
            ("named for another day", "NODEDIFF.353", diff, "day 353"),
        ]
        for name, diff_name, data, words in cases:
            with self.subTest(name):
                folder = name.replace(" ", "-")
                old_path = self.write(folder, "NODELIST.339", old)
                diff_path = self.write(folder, diff_name, data)
                peer = self.nlpatch(folder, "NODELIST.339", diff_name)
                print("\n  nlpatch, %s: exit %d" % (name, peer.code), file=sys.stderr)
                r = run(KELPANTO, "nodediff", "-o", os.path.join(self.path(folder), "ours"),
                        old_path, diff_path)
                self.assertFailed(r, words)
                self.assertFalse(os.path.exists(os.path.join(self.path(folder), "ours")))


if __name__ == "__main__":
    if not os.access(NLPATCH, os.X_OK):
        print("SKIP: %s is not installed (Debian package ifcico; scripts/setup.sh installs it)"
              % NLPATCH)
        sys.exit(77)
    unittest.main()
