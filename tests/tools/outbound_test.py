"""kelpanto attach, poll, request and outbound through the real binary: the
files they leave in an outbound given on the command line or found through a
binkd configuration (domains, aliases, includes), the exit statuses, the busy
flag with --wait, and the reasons the state gives in words."""
import json
import os
import struct
import subprocess
import time
import unittest

from tool_support import KELPANTO, ToolTest, run


def read(path):
    with open(path, "rb") as f:
        return f.read().decode("latin-1")


def write(path, text):
    with open(path, "wb") as f:
        f.write(text if isinstance(text, bytes) else text.encode("latin-1"))


class Outbound(ToolTest):
    def setUp(self):
        super().setUp()
        self.out = self.folder("out")
        self.file = self.path("report.zip")
        write(self.file, "payload")
        self.where = ["--outbound", self.out, "--zone", "2"]

    def kelpanto(self, *args, **kw):
        return run(KELPANTO, *args, **kw)

    def test_attach_poll_and_request_with_an_outbound_given(self):
        r = self.kelpanto("attach", *self.where, "2:5020/1", self.file, "report.zip",
                          cwd=self.dir)
        self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
        self.assertEqual(read(os.path.join(self.out, "139c0001.flo")),
                         self.file + "\n" + self.file + "\n")
        r = self.kelpanto("attach", "--delete", "-f", "crash", *self.where, "3:1/2.3", self.file)
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual(read(self.path("out.003", "00010002.pnt", "00000003.clo")),
                         "^" + self.file + "\n")
        r = self.kelpanto("attach", "--truncate", "-f", "H", *self.where, "2:5020/1", self.file)
        self.assertEqual(read(os.path.join(self.out, "139c0001.hlo")), "#" + self.file + "\n")
        r = self.kelpanto("poll", *self.where, "2:5020/2", "2:5020/3")
        self.assertEqual(r.code, 0, r.errors)
        for name in ("139c0002.dlo", "139c0003.dlo"):
            self.assertEqual(read(os.path.join(self.out, name)), "")
        r = self.kelpanto("poll", "--flavour", "immediate", *self.where, "2:5020/2")
        self.assertTrue(os.path.exists(os.path.join(self.out, "139c0002.ilo")))
        r = self.kelpanto("request", *self.where, "2:5020/4", "FILES", "NODELIST.*")
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual(read(os.path.join(self.out, "139c0004.req")), "FILES\nNODELIST.*\n")
        self.assertEqual(read(os.path.join(self.out, "139c0004.dlo")), "")
        self.assertFalse([n for n in os.listdir(self.out) if n.endswith(".bsy")])

    def test_wrong_usage_is_exit_2(self):
        cases = [
            (("attach", *self.where, "2:5020/1"), "no file given"),
            (("attach", *self.where), "no address given"),
            (("attach", *self.where, "4096:1/1", self.file), "zones above 4095"),
            (("attach", "-f", "X", *self.where, "2:5020/1", self.file), "flavour"),
            (("attach", "--delete", "--truncate", *self.where, "2:5020/1", self.file), "not both"),
            (("attach", "--outbound", self.out, "2:5020/1", self.file), "go together"),
            (("attach", "--outbound", self.out, "--zone", "4096", "2:5020/1", self.file), "1 to 4095"),
            (("attach", "--wait", "soon", *self.where, "2:5020/1", self.file), "--wait"),
            (("poll", *self.where), "no address given"),
            (("request", *self.where, "2:5020/1"), "no name given"),
            (("outbound", *self.where, "extra"), "no operands"),
        ]
        for args, words in cases:
            with self.subTest(args=args):
                self.assertUsage(self.kelpanto(*args), words)
        self.assertEqual(os.listdir(self.out), [])

    def test_refused_files_and_missing_outbounds_are_exit_1(self):
        os.mkfifo(self.path("fifo"))
        for path in (self.path("missing"), self.out, self.path("fifo"), self.file + " "):
            with self.subTest(path=path):
                r = self.kelpanto("attach", *self.where, "2:5020/1", self.file, path)
                self.assertFailed(r, path)
        r = self.kelpanto("request", *self.where, "2:5020/1", "two words")
        self.assertFailed(r, "blank")
        # An address that does not read is a failure, as in every subcommand.
        self.assertFailed(self.kelpanto("attach", *self.where, "5020/1", self.file),
                          "not an address with a zone")
        self.assertFailed(self.kelpanto("attach", *self.where, "2:65536/1", self.file),
                          "over 65535")
        self.assertEqual(os.listdir(self.out), [])
        r = self.kelpanto("poll", "--outbound", self.path("typo"), "--zone", "2", "2:5020/1")
        self.assertFailed(r, "typo")
        self.assertFalse(os.path.exists(self.path("typo")))
        r = self.kelpanto("outbound", "--outbound", self.path("typo"), "--zone", "2")
        self.assertFailed(r, "typo")

    def test_busy_is_exit_1_and_wait_retries(self):
        flag = os.path.join(self.out, "139c0001.bsy")
        write(flag, "1\n")
        r = self.kelpanto("attach", *self.where, "2:5020/1", self.file)
        self.assertFailed(r, "busy")
        self.assertEqual(sorted(os.listdir(self.out)), ["139c0001.bsy"])
        self.assertEqual(read(flag), "1\n")
        # The flag goes while attach waits: it retries and succeeds.
        waiting = subprocess.Popen([KELPANTO, "attach", "--wait", "60", *self.where, "2:5020/1",
                                    self.file], stderr=subprocess.PIPE)
        time.sleep(0.3)
        os.remove(flag)
        _, errors = waiting.communicate(timeout=60)
        self.assertEqual(waiting.returncode, 0, errors)
        self.assertEqual(read(os.path.join(self.out, "139c0001.flo")), self.file + "\n")

    def binkd_config(self):
        """A binkd configuration of two domains, an alias and an include."""
        other = self.folder("other")
        write(self.path("binkd.inc"),
              "domain othernet %s 1\n# a comment line\n"
              "domain never %s 3\n" % (other, self.path("never-made")))
        path = self.path("binkd.cfg")
        write(path, "log /dev/null\n"
                    "domain fidonet %s 2   # the first domain is the default\n"
                    "domain fido alias-for fidonet\n"
                    "address 2:5020/999@fidonet\n"
                    "include binkd.inc\n" % self.out)
        return path, other

    def test_binkd_configuration_picks_the_outbound_by_domain(self):
        config, other = self.binkd_config()
        for address in ("2:5020/1", "2:5020/1@fidonet", "2:5020/1@FIDO"):
            r = self.kelpanto("attach", "--binkd-config", config, address, self.file)
            self.assertEqual(r.code, 0, r.errors)
        self.assertEqual(read(os.path.join(self.out, "139c0001.flo")), (self.file + "\n") * 3)
        r = self.kelpanto("poll", "-c", config, "1:2/3@othernet", "2:2/3@othernet")
        self.assertEqual(r.code, 0, r.errors)
        self.assertTrue(os.path.exists(os.path.join(other, "00020003.dlo")))
        self.assertTrue(os.path.exists(self.path("other.002", "00020003.dlo")))
        r = self.kelpanto("attach", "-c", config, "2:5020/1@nowhere", self.file)
        self.assertFailed(r, "no domain nowhere")
        r = self.kelpanto("outbound", "-c", config)
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual([line.split(" ")[0] for line in r.text.splitlines()],
                         ["2:5020/1", "1:2/3", "2:2/3"])

    def test_unreadable_binkd_configurations_are_exit_1(self):
        r = self.kelpanto("attach", "-c", self.path("none.cfg"), "2:5020/1", self.file)
        self.assertFailed(r, "none.cfg", "--outbound")
        write(self.path("bad.cfg"), "domain fidonet\n")
        r = self.kelpanto("poll", "-c", self.path("bad.cfg"), "2:5020/1")
        self.assertFailed(r, "bad.cfg:1", "domain")
        write(self.path("loop.cfg"), "include loop.cfg\n")
        r = self.kelpanto("poll", "-c", self.path("loop.cfg"), "2:5020/1")
        self.assertFailed(r, "nested")
        write(self.path("aliases.cfg"), "domain a alias-for b\n")
        r = self.kelpanto("poll", "-c", self.path("aliases.cfg"), "2:5020/1")
        self.assertFailed(r, "no domain line")

    def test_the_state_says_why_nothing_leaves(self):
        now = int(time.time())
        write(os.path.join(self.out, "00010001.flo"), self.file + "\n")
        write(os.path.join(self.out, "00010001.bsy"), "1\n")
        write(os.path.join(self.out, "00010002.dlo"), "")
        write(os.path.join(self.out, "00010002.hld"), str(now + 3600))
        write(os.path.join(self.out, "00010002.try"),
              struct.pack("<HHB", 0, 0, 18) + b"Connection refused")
        write(os.path.join(self.out, "00010003.clo"), "~" + self.file[1:] + "\n^" + self.file + "\n")
        write(os.path.join(self.out, "00010003.try"),
              struct.pack("<HHB", 3, 2, 18) + b"Connection refused")
        write(os.path.join(self.out, "00010004.hlo"), self.file + "\n")
        write(os.path.join(self.out, "00010005.out"), "p" * 50)
        write(os.path.join(self.out, "00010005.try"),
              struct.pack("<HHB", 7, 0, 11) + b"CONNECT/BND")
        r = self.kelpanto("outbound", *self.where)
        self.assertEqual(r.code, 0, r.errors)
        lines = r.text.splitlines()
        self.assertEqual(len(lines), 5, r.text)
        self.assertRegex(lines[0], r"^2:1/1 F: 1 file, 7 bytes, mail 0 bytes: busy")
        self.assertIn("held until", lines[1])
        self.assertIn("last error: Connection refused", lines[1])
        self.assertIn("no files", lines[1])
        self.assertIn("failed 2 times, last error: Connection refused", lines[2])
        self.assertRegex(lines[2], r"^2:1/3 C: 1 file, 7 bytes")
        self.assertIn("on hold", lines[3])
        self.assertEqual(lines[4], "2:1/5 F: 0 files, 0 bytes, mail 50 bytes: waits for binkd's next call")
        r = self.kelpanto("outbound", "--json", *self.where)
        nodes = [json.loads(line) for line in r.text.splitlines()]
        self.assertEqual(sorted(nodes[0]), sorted(["address", "flavours", "files", "bytes", "mail",
                                                   "busy", "helduntil", "tries", "error", "why"]))
        self.assertEqual((nodes[0]["busy"], nodes[0]["helduntil"]), (True, None))
        self.assertEqual(nodes[1]["helduntil"], now + 3600)
        self.assertEqual((nodes[2]["tries"], nodes[2]["error"]), (2, "Connection refused"))
        self.assertEqual((nodes[4]["tries"], nodes[4]["error"], nodes[4]["mail"]), (0, "", 50))


if __name__ == "__main__":
    unittest.main()
