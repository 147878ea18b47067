"""What attach, poll and outbound print stays on its line and cannot work on
the terminal: a refused name's line end and binkd's last error text (which
the remote system's words can fill) have their control bytes escaped."""
import os
import unittest

from tool_support import KELPANTO, ToolTest, run


class OutboundTerminal(ToolTest):
    def setUp(self):
        super().setUp()
        self.out = self.folder("out")
        self.where = ["--outbound", self.out, "--zone", "2"]

    def test_a_refused_name_is_told_on_one_line(self):
        for name in ("a\nb", "a\rb", "a\x1b[2Jb"):
            with self.subTest(name=name):
                r = run(KELPANTO, "attach", *self.where, "2:5020/1", self.path(name))
                self.assertEqual(r.code, 1)
                self.assertEqual(len(r.errors.splitlines()), 1, repr(r.errors))
                self.assertNotIn("\x1b", r.errors)
                self.assertNotIn("\r", r.errors)
        r = run(KELPANTO, "poll", *self.where, "2:5020/1\x1b[2J")
        self.assertEqual(r.code, 1)
        self.assertNotIn("\x1b", r.errors)

    def test_binkd_s_last_error_is_escaped(self):
        text = b"Remote says \x1b[2Jgo\raway"
        with open(os.path.join(self.out, "139c0001.try"), "wb") as f:
            f.write(b"\0\0\2\0" + bytes([len(text)]) + text)
        open(os.path.join(self.out, "139c0001.dlo"), "wb").close()
        r = run(KELPANTO, "outbound", *self.where)
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual(len(r.text.splitlines()), 1, repr(r.text))
        self.assertNotIn("\x1b", r.text)
        self.assertNotIn("\r", r.text)
        self.assertIn("failed 2 times", r.text)


if __name__ == "__main__":
    unittest.main()
