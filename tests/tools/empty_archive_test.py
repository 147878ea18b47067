"""A zip that holds no file (its end record alone, as a packer that found
nothing to pack leaves it) is named as an empty archive wherever a zipped
nodelist or nodediff is read, rather than read as text: as a diff it was
refused as one "for another week", whose first line was the zip's bytes."""
import os
import unittest
import zipfile

from nodediff_support import make_diff, week_list
from tool_support import KELNODEC, KELPANTO, ToolTest, run

OLD = week_list(2027, 339, [1, 2, 3])
NEW = week_list(2027, 346, [1, 3, 4])


class EmptyArchive(ToolTest):
    def empty_zip(self, name):
        zipfile.ZipFile(self.path(name), "w").close()
        with open(self.path(name), "rb") as f:
            self.assertEqual(f.read(4), b"PK\x05\x06")
        return self.path(name)

    def test_an_empty_zipped_diff_by_hand(self):
        old = self.write("NODELIST.339", OLD)
        r = run(KELPANTO, "nodediff", old, self.empty_zip("NODEDIFF.Z46"))
        self.assertFailed(r, "NODEDIFF.Z46", "holds no file")
        self.assertNotIn("another week", r.errors)
        self.assertFalse(os.path.exists(self.path("NODELIST.346")))

    def test_an_empty_zipped_diff_stops_the_chain_with_its_reason(self):
        self.write("NODELIST.339", OLD)
        with zipfile.ZipFile(self.path("NODEDIFF.Z46"), "w") as z:
            z.writestr("NODEDIFF.346", make_diff(OLD, NEW))
        self.empty_zip("NODEDIFF.Z53")
        index = self.path("nodelist.idx")
        r = run(KELNODEC, "-q", "-o", index, self.path("NODELIST"))
        self.assertEqual(r.code, 0, r.errors)
        self.assertIn("NODEDIFF.Z53", r.errors)
        self.assertIn("holds no file", r.errors)
        self.assertNotIn("another week", r.errors)
        with open(self.path("NODELIST.346"), "rb") as f:
            self.assertEqual(f.read(), NEW)
        self.assertTrue(os.path.exists(index))

    def test_an_empty_zipped_nodelist_given_by_name(self):
        r = run(KELNODEC, "-o", self.path("nodelist.idx"), self.empty_zip("NODELIST.Z52"))
        self.assertFailed(r, "NODELIST.Z52", "holds no file")
        self.assertFalse(os.path.exists(self.path("nodelist.idx")))


if __name__ == "__main__":
    unittest.main()
