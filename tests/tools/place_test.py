"""kelpanto place as a cron job meets it: a packet under a taken name stays a
packet, folders and files already in the folder are refused and left as they
are, and every file placed is one line of two fields, whatever its name."""
import os
import re
import unittest

from tool_support import KELPANTO, ToolTest, run


class Place(ToolTest):
    def write(self, path, data=b"x"):
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_taken_packet_name_gives_another_packet(self):
        inbound, tmp = self.folder("in"), self.folder("tmp")
        self.write(os.path.join(inbound, "00320014.pkt"), b"first")
        for option in ([], ["--copy"]):
            with self.subTest(option=option):
                source = self.write(os.path.join(tmp, "00320014.pkt"), b"second")
                r = run(KELPANTO, "place", *option, source, inbound)
                self.assertEqual(r.code, 0, r.errors)
                went = r.text.rstrip("\n").split("\t")[1]
                self.assertRegex(os.path.basename(went), r"^[0-9a-f]{8}\.pkt$")
                with open(went, "rb") as f:
                    self.assertEqual(f.read(), b"second")
                with open(os.path.join(inbound, "00320014.pkt"), "rb") as f:
                    self.assertEqual(f.read(), b"first")
                self.assertEqual(os.path.exists(source), bool(option))
        self.assertEqual(len([n for n in os.listdir(inbound) if n.endswith(".pkt")]), 3)
        self.assertFalse(any(n.endswith(".000") for n in os.listdir(inbound)))

    def test_folder_is_refused_both_ways(self):
        inbound = self.folder("in")
        folder = self.folder("sub.pkt")
        self.write(os.path.join(folder, "inside"))
        for option in ([], ["--copy"]):
            with self.subTest(option=option):
                r = run(KELPANTO, "place", *option, folder, inbound)
                self.assertFailed(r, "sub.pkt: is a folder; only files are placed")
                self.assertEqual(r.out, b"")
                self.assertTrue(os.path.isfile(os.path.join(folder, "inside")))
                self.assertEqual(os.listdir(inbound), [])

    def test_file_already_in_the_folder_is_left_alone(self):
        inbound = self.folder("in")
        source = self.write(os.path.join(inbound, "x.pkt"), b"packet")
        for option in ([], ["--copy"]):
            for folder in (inbound, inbound + "/", os.path.join(inbound, ".")):
                with self.subTest(option=option, folder=folder):
                    r = run(KELPANTO, "place", *option, source, folder)
                    self.assertFailed(r, "x.pkt: is already in %s under its own name" % folder)
                    self.assertEqual(os.listdir(inbound), ["x.pkt"])
        # The others given with it are still placed.
        other = self.write(self.path("y.pkt"))
        r = run(KELPANTO, "place", source, other, inbound)
        self.assertEqual(r.code, 1)
        self.assertEqual(sorted(os.listdir(inbound)), ["x.pkt", "y.pkt"])

    def test_names_with_control_bytes_stay_one_line(self):
        inbound, tmp = self.folder("in"), self.folder("tmp")
        cases = [("a\nb.pkt", "a\\nb.pkt"), ("tab\there.txt", "tab\\there.txt"),
                 ("esc\x1b[2J.txt", "esc\\x1b[2J.txt"), ("back\\slash", "back\\\\slash"),
                 ("cr\r.txt", "cr\\r.txt"), ("utf8-\u00e9.txt", "utf8-\u00e9.txt")]
        for name, shown in cases:
            with self.subTest(name=name):
                source = self.write(os.path.join(tmp, name).encode())
                r = run(KELPANTO, "place", source, inbound)
                self.assertEqual(r.code, 0, r.errors)
                text = r.out.decode("utf-8")
                self.assertEqual(text.count("\n"), 1, text)
                self.assertEqual(text, "%s\t%s\n" % (os.path.join(tmp, shown),
                                                      os.path.join(inbound, shown)))
                self.assertTrue(os.path.exists(os.path.join(inbound, name)))
        # And so in the messages about a file that could not be placed.
        r = run(KELPANTO, "place", os.path.join(tmp, "gone\nnow.pkt"), inbound)
        self.assertFailed(r, "gone\\nnow.pkt: no such file")
        source = self.write(os.path.join(tmp, "z.pkt"))
        r = run(KELPANTO, "place", source, self.path("no\nwhere"))
        self.assertFailed(r, "cannot go into %s: no such file" % self.path("no\\nwhere"))
        self.assertEqual(r.errors.count("\n"), 1, r.errors)


if __name__ == "__main__":
    unittest.main()
