"""The numbers the outbound subcommands read, through the real binary: --zone,
--wait and the zone of binkd's domain line take decimal digits alone, up to
their highest value and their length; anything else is wrong usage (2), or,
in binkd's configuration, a line it would not read (1)."""
import os
import unittest

from tool_support import KELPANTO, ToolTest, run


class OutboundNumbers(ToolTest):
    def setUp(self):
        super().setUp()
        self.out = self.folder("out")

    def poll(self, *args):
        return run(KELPANTO, "poll", *args, "2:9/9")

    def test_zone_option(self):
        cases = [
            ("2", 0), ("0002", 0), ("4095", 0), ("000000002", 0),
            ("0", 2), ("4096", 2), (" 2", 2), ("2 ", 2), ("+2", 2), ("-2", 2),
            ("0x2", 2), ("", 2), ("99999999999", 2),
            ("0000000002", 2),  # ten characters: longer than the option is read
        ]
        for text, code in cases:
            with self.subTest(zone=text):
                r = self.poll("--outbound", self.out, "--zone", text)
                self.assertEqual(r.code, code, r.errors)
                if code == 2:
                    self.assertIn("1 to 4095", r.errors)

    def test_wait_option(self):
        cases = [
            ("0", 0), ("86400", 0), ("000000005", 0),
            ("86401", 2), (" 5", 2), ("+5", 2), ("-1", 2), ("5s", 2), ("", 2),
            ("0000000005", 2),  # ten characters
        ]
        for text, code in cases:
            with self.subTest(wait=text):
                r = self.poll("--wait", text, "--outbound", self.out, "--zone", "2")
                self.assertEqual(r.code, code, r.errors)
                if code == 2:
                    self.assertIn("--wait", r.errors)

    def test_zone_of_a_binkd_domain(self):
        cases = [
            ("2", 0), ("0002", 0), ("4095", 0),
            ("00002", 1),  # five characters: more than binkd's zone is read with
            ("0", 1), ("4096", 1), ("+2", 1), ("-2", 1), ("2x", 1),
        ]
        for text, code in cases:
            with self.subTest(zone=text):
                config = self.path("binkd.cfg")
                with open(config, "w") as f:
                    f.write("domain fidonet {} {}\naddress 2:1/1@fidonet\n".format(self.out, text))
                r = self.poll("--binkd-config", config)
                self.assertEqual(r.code, code, r.errors)
                if code == 1:
                    self.assertIn("a domain line binkd would not read", r.errors)


if __name__ == "__main__":
    unittest.main()
