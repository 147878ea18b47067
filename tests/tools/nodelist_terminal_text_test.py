"""Nodelist text on its way to the terminal: a list from the network with
ESC and BEL in its fields, asked for by kelpanto node and nodeinfo and
compiled by kelnodec, whose messages quote its lines."""
import json
import unittest

from tool_support import KELNODEC, KELPANTO, ToolTest, run

LIST = (b"Zone,2,Zone_Two,Here\x1b[2J,Ada\x07,000-0-0,300,CM,U\x1b]0;x\r\n"
        b"Bogus\x1b[31m,1,N,L,S,P,300\r\n"
        b",x\x1b[1m,N,L,S,P,300\r\n")


class NodelistControlBytes(ToolTest):
    def setUp(self):
        super().setUp()
        with open(self.path("nodelist.001"), "wb") as f:
            f.write(LIST)
        self.index = self.path("nodes.idx")
        self.compiled = run(KELNODEC, "-o", self.index, self.path("nodelist.001"))

    def test_kelnodec_quotes_bad_lines_escaped(self):
        self.assertEqual(self.compiled.code, 0, self.compiled.errors)
        self.assertIn('unknown keyword "Bogus\\x1b[31m"', self.compiled.errors)
        self.assertIn('node number "x\\x1b[1m"', self.compiled.errors)
        self.assertNotIn("\x1b", self.compiled.errors)

    def test_node_and_nodeinfo_show_them_escaped(self):
        # Both once printed the bytes raw.
        for item, shown in (("Sysop", "Ada\\x07\n"), ("Location", "Here\\x1b[2J\n"),
                            ("String",
                             "Zone,2,Zone_Two,Here\\x1b[2J,Ada\\x07,000-0-0,300,CM,U\\x1b]0;x\n")):
            with self.subTest(item=item):
                r = run(KELPANTO, "node", self.index, "2:2/0", item)
                self.assertEqual((r.code, r.text), (0, shown), r.errors)
        r = run(KELPANTO, "nodeinfo", self.index, "2:2/0")
        self.assertEqual(r.code, 0, r.errors)
        self.assertIn("location: Here\\x1b[2J\nsysop: Ada\\x07\n", r.text)
        self.assertIn("flag: U\\x1b]0;x\n", r.text)
        self.assertNotIn("\x1b", r.text)
        self.assertNotIn("\x07", r.text)
        # JSON keeps the bytes, escaped its own way.
        r = run(KELPANTO, "nodeinfo", "--json", self.index, "2:2/0")
        self.assertEqual(json.loads(r.text)["sysop"], "Ada\x07")


if __name__ == "__main__":
    unittest.main()
