"""A base name whose newest list came as a zip that cannot be read (a
download cut short, a zip of nothing): kelnodec says so and keeps the old
index, as for a list in ARC or ARJ, rather than quietly indexing last
week's list as "the only one" (with -q, without a word, every hour)."""
import os
import unittest
import zipfile

from nodediff_support import week_list
from tool_support import KELNODEC, ToolTest, run

LAST_WEEK = week_list(2027, 339, [1, 2, 3])
THIS_WEEK = week_list(2027, 346, [1, 3, 4])


class DamagedZip(ToolTest):
    def setUp(self):
        super().setUp()
        with open(self.path("NODELIST.339"), "wb") as f:
            f.write(LAST_WEEK)
        self.index = self.path("nodelist.idx")
        r = run(KELNODEC, "-q", "-o", self.index, self.path("NODELIST.339"))
        self.assertEqual(r.code, 0, r.errors)
        with open(self.index, "rb") as f:
            self.old_index = f.read()

    def zipped_week(self):
        with zipfile.ZipFile(self.path("NODELIST.Z46"), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("NODELIST.346", THIS_WEEK)
        with open(self.path("NODELIST.Z46"), "rb") as f:
            return f.read()

    def test_a_newer_zip_that_cannot_be_read_is_an_error(self):
        whole = self.zipped_week()
        cases = [("cut short", whole[:len(whole) // 2], "damaged"),
                 ("of nothing", b"PK\x05\x06" + b"\0" * 18, "holds no file")]
        for name, data, reason in cases:
            with self.subTest(name):
                with open(self.path("NODELIST.Z46"), "wb") as f:
                    f.write(data)
                r = run(KELNODEC, "-q", "-o", self.index, self.path("NODELIST"))
                self.assertFailed(r, "NODELIST.Z46", reason, "newer than")
                with open(self.index, "rb") as f:
                    self.assertEqual(f.read(), self.old_index)
                self.assertFalse(os.path.exists(self.path("NODELIST.346")))

    def test_the_whole_zip_is_taken(self):
        self.zipped_week()
        r = run(KELNODEC, "-q", "-o", self.index, self.path("NODELIST"))
        self.assertEqual(r.code, 0, r.errors)
        with open(self.path("NODELIST.346"), "rb") as f:
            self.assertEqual(f.read(), THIS_WEEK)

    def test_an_older_zip_that_cannot_be_read_is_left_alone(self):
        # A list of an older week (day 280; day 080 of next year lies beyond
        # what a week's download may be ahead) does not stop this index.
        with open(self.path("NODELIST.Z80"), "wb") as f:
            f.write(b"PK\x05\x06" + b"\0" * 18)
        r = run(KELNODEC, "-q", "-o", self.index, self.path("NODELIST"))
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual(r.errors, "")


if __name__ == "__main__":
    unittest.main()
