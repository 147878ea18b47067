"""The outbound of an address without a domain, picked as binkd picks it:
the first domain whose default zone is the address's zone, else the domain
of our own first address in that zone, else the domain of our first
address. Checked against a fixed table and, where binkd is installed,
against the poll files binkd -P makes from the same configuration."""
import os
import shutil
import subprocess
import unittest

from tool_support import KELPANTO, ToolTest, run

BINKD = shutil.which("binkd") or ("/usr/sbin/binkd" if os.access("/usr/sbin/binkd", os.X_OK)
                                  else None)

# The address polled and where its poll file goes, below the test's folder.
CASES = [
    ("2:9/9", "first/out/00090009.dlo"),      # the first domain's own zone
    ("5:9/9", "second/out/00090009.dlo"),     # of two domains with zone 5, the first
    ("3:9/9", "second/out.003/00090009.dlo"),  # our address 3:1/1 is in second
    ("4:9/9", "third/out.004/00090009.dlo"),  # our address 4:1/1 is in third
    ("6:9/9", "third/out.006/00090009.dlo"),  # no match: our first address's domain
    ("6:9/9@first", "first/out.006/00090009.dlo"),
]


def configuration(root):
    for name in ("first", "second", "third"):
        os.makedirs(os.path.join(root, name, "out"), exist_ok=True)
    path = os.path.join(root, "binkd.cfg")
    with open(path, "w") as f:
        f.write("domain first {r}/first/out 2\n"
                "domain second {r}/second/out 5\n"
                "domain third {r}/third/out 5\n"
                "address 4:1/1@third 3:1/1@second\n"
                "address 2:1/1@first\n"
                "sysname x\nsysop x\nlocation x\nnodeinfo 115200,TCP,BINKP\n"
                "inbound {r}\nlog {r}/binkd.log\nconlog 0\n".format(r=root))
    return path


def made(root):
    found = []
    for folder, _, files in os.walk(root):
        found += [os.path.relpath(os.path.join(folder, f), root) for f in files
                  if f.endswith(".dlo")]
    return sorted(found)


class OutboundDomains(ToolTest):
    def test_an_address_without_a_domain_goes_where_binkd_looks(self):
        root = self.folder("kelpanto")
        config = configuration(root)
        for address, place in CASES:
            with self.subTest(address=address):
                r = run(KELPANTO, "poll", "--binkd-config", config, address)
                self.assertEqual(r.code, 0, r.errors)
                self.assertTrue(os.path.exists(os.path.join(root, place)), made(root))
        self.assertEqual(made(root), sorted(set(place for _, place in CASES)))

    @unittest.skipIf(BINKD is None, "binkd is not installed (Debian package binkd)")
    def test_binkd_makes_the_same_poll_files(self):
        root = self.folder("binkd")
        config = configuration(root)
        polls = []
        for address, _ in CASES:
            polls += ["-P", address]
        # -n: the polls made, no call and no server.
        subprocess.run([BINKD, "-n"] + polls + [config], stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=60, cwd=root)
        self.assertEqual(made(root), sorted(set(place for _, place in CASES)))


if __name__ == "__main__":
    unittest.main()
