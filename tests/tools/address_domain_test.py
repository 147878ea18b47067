"""5D addresses (2:50/20@fidonet), as scripts and binkd write them: the
writer, the node lookups and the routes take the node and leave the domain
aside, the outbound commands choose binkd's domain by it, and "@" without a
well-formed domain name is refused with its reason like any other text
after an address."""
import os
import unittest

from tool_support import KELPANTO, ToolTest, run

BAD_DOMAINS = ["2:50/20@", "2:50/20@fido!net", "2:50/20@fido/net", "2:50/20@@fidonet",
               "2:50/20@" + "d" * 33]


class DomainsAreTheNodes(ToolTest):
    def setUp(self):
        super().setUp()
        self.netmail = self.folder("netmail")
        self.index = self.sample_index()

    def test_send_takes_a_5d_address(self):
        r = run(KELPANTO, "send", "-d", "2:50/20@fidonet", "-o", "2:50/7@" + "d" * 32,
                "--text", "t", self.netmail)
        self.assertEqual(r.code, 0, r.errors)
        info = run(KELPANTO, "info", os.path.join(self.netmail, "1.msg"))
        self.assertIn("2:50/20", info.text)
        self.assertNotIn("fidonet", info.text)

    def test_send_refuses_a_bad_domain(self):
        for address in BAD_DOMAINS + ["2:50/20@fidonet junk", "2:50/20 @fidonet"]:
            for option, role in (("-d", "destination"), ("-o", "origin")):
                with self.subTest(address=address, option=option):
                    args = {"-d": "2:50/20", "-o": "2:50/7"}
                    args[option] = address
                    r = run(KELPANTO, "send", "-d", args["-d"], "-o", args["-o"], "--text", "t",
                            self.netmail)
                    self.assertFailed(r, role, "not an address", '"' + address + '"')
        self.assertFailed(run(KELPANTO, "send", "-d", "2:50/20@", "-o", "2:50/7", "--text", "t",
                              self.netmail), "the domain after @")
        self.assertEqual(os.listdir(self.netmail), [])

    def test_node_lookups(self):
        self.assertEqual(run(KELPANTO, "node", self.index, "2:250/10@fidonet", "sysop").text,
                         "Sam Sysop\n")
        for address in ["2:250/10@", "2:250/10@fido!net", "2:250/10@fidonet x"]:
            with self.subTest(address=address):
                self.assertFailed(run(KELPANTO, "node", self.index, address, "sysop"),
                                  "not an address")
                self.assertFailed(run(KELPANTO, "nodeinfo", self.index, address), "not an address")

    def test_outbound_commands_read_the_same_rule(self):
        outbound = self.folder("out")
        r = run(KELPANTO, "poll", "--outbound", outbound, "--zone", "2", "2:50/20@fidonet")
        self.assertEqual(r.code, 0, r.errors)
        self.assertTrue(os.path.exists(os.path.join(outbound, "00320014.dlo")))
        for address in BAD_DOMAINS:
            with self.subTest(address=address):
                self.assertFailed(run(KELPANTO, "poll", "--outbound", outbound, "--zone", "2",
                                      address), "the domain after @")


if __name__ == "__main__":
    unittest.main()
