"""kelnodec given what a network or a shared folder can hand it: a name
beside the archive that is a link or no file, an archive that unpacks to
far more than any nodelist, an error page saved as the week's list."""
import os
import shutil
import stat
import unittest
import zipfile

from tool_support import EXAMPLES, KELNODEC, KELPANTO, ToolTest, run

SAMPLE = os.path.join(EXAMPLES, "nodelist.045")
MIB = 1 << 20


def sample():
    with open(SAMPLE, "rb") as f:
        return f.read()


class UnpackedNodelist(ToolTest):
    """The text unpacked beside NODELIST.Z45 is a file of kelnodec's own."""

    def zip_sample(self, member="NODELIST.045", data=None):
        with zipfile.ZipFile(self.path("NODELIST.Z45"), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr(member, sample() if data is None else data)

    def test_a_link_or_another_kind_under_its_name_is_left_alone(self):
        self.zip_sample()
        with open(self.path("system.conf"), "wb") as f:
            f.write(b"a stand-in for a system file\n")
        # It once renamed the nodelist over the link's target.
        cases = (("link", lambda p: os.symlink("system.conf", p), "is a symbolic link"),
                 ("dangling link", lambda p: os.symlink("nowhere", p), "is a symbolic link"),
                 ("folder", os.mkdir, "is not a regular file"),
                 ("pipe", os.mkfifo, "is not a regular file"))
        for kind, make, words in cases:
            with self.subTest(kind=kind):
                unpacked = self.path("NODELIST.045")
                make(unpacked)
                try:
                    r = run(KELNODEC, "-o", self.path("nodes.idx"), self.path("NODELIST.Z45"))
                    self.assertFailed(r, "NODELIST.045 " + words, "left as it is",
                                      "no index written")
                    with open(self.path("system.conf"), "rb") as f:
                        self.assertEqual(f.read(), b"a stand-in for a system file\n")
                    self.assertFalse(os.path.exists(self.path("nodes.idx")))
                    self.assertFalse(os.path.exists(self.path("nowhere")))
                    self.assertEqual([n for n in os.listdir(self.dir) if ".tmp" in n], [])
                finally:
                    (os.rmdir if kind == "folder" else os.remove)(unpacked)

    def test_a_regular_file_is_replaced_as_itself(self):
        self.zip_sample()
        unpacked = self.path("NODELIST.045")
        with open(unpacked, "wb") as f:
            f.write(b"last week's text\r\n")
        os.chmod(unpacked, 0o640)
        os.link(unpacked, self.path("second-name"))  # the rename replaces the name only
        r = run(KELNODEC, "-q", "-o", self.path("nodes.idx"), self.path("NODELIST.Z45"))
        self.assertEqual(r.code, 0, r.errors)
        with open(unpacked, "rb") as f:
            self.assertEqual(f.read(), sample())
        with open(self.path("second-name"), "rb") as f:
            self.assertEqual(f.read(), b"last week's text\r\n")
        self.assertEqual(stat.S_IMODE(os.stat(unpacked).st_mode), 0o640)
        # The same bytes again: the file is left as it is.
        before = os.stat(unpacked)
        r = run(KELNODEC, "-q", "-o", self.path("nodes.idx"), self.path("NODELIST.Z45"))
        self.assertEqual(r.code, 0, r.errors)
        after = os.stat(unpacked)
        self.assertEqual((after.st_ino, after.st_mtime_ns), (before.st_ino, before.st_mtime_ns))

    def test_a_member_larger_than_any_nodelist_is_refused_while_it_unpacks(self):
        # 65 MiB of zeros zip to some 65 KB; it once unpacked whole into
        # memory and then onto the disk (a 1 GiB member answered exit 0).
        with zipfile.ZipFile(self.path("NODELIST.Z45"), "w", zipfile.ZIP_DEFLATED) as z:
            with z.open("NODELIST.045", "w", force_zip64=True) as member:
                block = b"\0" * MIB
                for _ in range(65):
                    member.write(block)
        self.assertLess(os.path.getsize(self.path("NODELIST.Z45")), MIB)
        r = run(KELNODEC, "-o", self.path("nodes.idx"), self.path("NODELIST.Z45"))
        self.assertFailed(r, "NODELIST.045 in the archive is larger than 64 MiB",
                          "nothing was unpacked")
        self.assertEqual(sorted(os.listdir(self.dir)), ["NODELIST.Z45"])

    def test_a_member_within_the_cap_is_unpacked_whole(self):
        # A real list padded with comment lines to just under 64 MiB.
        text = sample()
        padding = b";" + b"x" * 1021 + b"\r\n"
        count = (64 * MIB - len(text)) // len(padding)
        self.zip_sample(data=text + padding * count)
        r = run(KELNODEC, "-q", "-o", self.path("nodes.idx"), self.path("NODELIST.Z45"))
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual(os.path.getsize(self.path("NODELIST.045")), len(text) + len(padding) * count)
        self.assertEqual(run(KELPANTO, "node", self.path("nodes.idx"), "2:250/10", "sysop").text,
                         "Sam Sysop\n")


class DiffBomb(ToolTest):
    def test_a_zipped_diff_larger_than_any_is_refused(self):
        shutil.copy(SAMPLE, self.path("NODELIST.045"))
        with zipfile.ZipFile(self.path("NODEDIFF.Z52"), "w", zipfile.ZIP_DEFLATED) as z:
            with z.open("NODEDIFF.052", "w", force_zip64=True) as member:
                block = b"\0" * MIB
                for _ in range(65):
                    member.write(block)
        before = sorted(os.listdir(self.dir))
        r = run(KELPANTO, "nodediff", self.path("NODELIST.045"), self.path("NODEDIFF.Z52"))
        self.assertFailed(r, "NODEDIFF.052 in the archive is larger than 64 MiB")
        r = run(KELNODEC, "-o", self.path("nodes.idx"), self.path("NODELIST"))
        self.assertFailed(r, "NODEDIFF.052 in the archive is larger than 64 MiB", "no index written")
        self.assertEqual(sorted(os.listdir(self.dir)), before)


class DamagedDownload(ToolTest):
    def test_a_nodelist_without_a_node_line_keeps_the_old_index(self):
        index = self.path("nodes.idx")
        r = run(KELNODEC, "-q", "-o", index, SAMPLE)
        self.assertEqual(r.code, 0, r.errors)
        with open(index, "rb") as f:
            before = f.read()
        with open(self.path("BAD.022"), "wb") as f:
            f.write(b";A FidoNet Nodelist for Saturday, January 22, 2026 -- Day number 022 : 12345"
                    b"\r\n<html><head><title>502 Bad Gateway</title></head></html>\r\n")
        shutil.copy(os.path.join(EXAMPLES, "points.045"), self.path("POINTS.008"))
        # It once wrote an index of the three points alone, exit 0.
        for given in (["BAD.022", "POINTS.008"], ["POINTS.008", "BAD.022"], ["BAD.022"]):
            with self.subTest(given=given):
                r = run(KELNODEC, "-o", index, *[self.path(g) for g in given])
                self.assertFailed(r, self.path("BAD.022") + ": no node line in it",
                                  "no index written")
                with open(index, "rb") as f:
                    self.assertEqual(f.read(), before)


class Summary(ToolTest):
    def test_counts_in_the_summary(self):
        with open(self.path("one.lst"), "wb") as f:
            f.write(b"Zone,2,Zone_Two,Here,Ada,000-0-0,300,CM\r\n")
        r = run(KELNODEC, "-o", self.path("one.idx"), self.path("one.lst"))
        self.assertEqual((r.code, r.text), (0, "kelnodec: %s: 1 address from 1 file\n"
                                            % self.path("one.idx")), r.errors)
        with open(self.path("two.lst"), "wb") as f:
            f.write(b"Zone,2,Zone_Two,Here,Ada,000-0-0,300,CM\r\n,1,N,L,S,P,300,CM\r\n")
        r = run(KELNODEC, "-o", self.path("two.idx"), self.path("two.lst"))
        self.assertEqual((r.code, r.text), (0, "kelnodec: %s: 2 addresses from 1 file\n"
                                            % self.path("two.idx")), r.errors)


if __name__ == "__main__":
    unittest.main()
