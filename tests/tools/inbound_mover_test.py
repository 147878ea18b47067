"""examples/inbound-mover.sh as cron runs it, where it went wrong before: an
age with a unit, folder names that look like options, a mistyped folder,
two runs at once, and a packet whose name is taken in the inbound."""
import fcntl
import os
import re
import shutil
import unittest

from tool_support import EXAMPLES, KELPANTO, TOOLS, ToolTest, run

SCRIPT = os.path.join(EXAMPLES, "inbound-mover.sh")


def environment(**extra):
    env = dict(os.environ)
    env["PATH"] = os.path.abspath(TOOLS) + os.pathsep + env.get("PATH", "")
    env.update(extra)
    return env


class InboundMover(ToolTest):
    def old_file(self, folder, name, data=b"x"):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (1, 1))  # long finished
        return path

    def test_min_age_must_be_whole_seconds(self):
        temp, inbound = self.folder("temp"), self.folder("inbound")
        self.old_file(temp, "00000001.pkt")
        for age in ("1m", "-5", "1.5", "60 ", "9999999999"):
            with self.subTest(age=age):
                r = run("sh", SCRIPT, temp, inbound, env=environment(MIN_AGE=age))
                self.assertEqual(r.code, 2, r.errors)
                self.assertIn("MIN_AGE must be a whole number of seconds, not '%s'" % age, r.errors)
                self.assertEqual(os.listdir(inbound), [])
        r = run("sh", SCRIPT, temp, inbound, env=environment(MIN_AGE="0"))
        self.assertEqual((r.code, os.listdir(inbound)), (0, ["00000001.pkt"]), r.errors)

    def test_folders_named_like_options(self):
        for temp_name, inbound_name in (("-t", "-i"), ("--help", "in")):
            with self.subTest(temp=temp_name):
                os.makedirs(self.path(temp_name))
                os.makedirs(self.path(inbound_name), exist_ok=True)
                self.old_file(self.path(temp_name), "0000FFFE.MO0")
                r = run("sh", SCRIPT, temp_name, inbound_name, cwd=self.dir, env=environment())
                self.assertEqual(r.code, 0, r.errors)
                self.assertEqual(os.listdir(self.path(inbound_name)), ["0000FFFE.MO0"])
                self.assertEqual(r.text, "%s/0000FFFE.MO0\t%s/0000FFFE.MO0\n" % (temp_name, inbound_name))

    def test_missing_folder_is_an_error(self):
        temp, inbound = self.folder("temp"), self.folder("inbound")
        for args, missing in (((self.path("tmp"), inbound), self.path("tmp")),
                              ((temp, self.path("inbond")), self.path("inbond"))):
            with self.subTest(missing=missing):
                r = run("sh", SCRIPT, *args, env=environment())
                self.assertEqual(r.code, 1)
                self.assertIn("inbound-mover.sh: %s: no such folder" % missing, r.errors)

    def test_a_second_run_leaves_while_one_is_at_work(self):
        temp, inbound = self.folder("temp"), self.folder("inbound")
        self.old_file(temp, "00000001.pkt")
        held = os.open(temp, os.O_RDONLY)
        try:
            fcntl.flock(held, fcntl.LOCK_EX)
            r = run("sh", SCRIPT, temp, inbound, env=environment())
            self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
            self.assertEqual(os.listdir(inbound), [])
        finally:
            os.close(held)
        r = run("sh", SCRIPT, temp, inbound, env=environment())
        self.assertEqual((r.code, os.listdir(inbound)), (0, ["00000001.pkt"]), r.errors)

    def test_taken_packet_name_stays_a_packet(self):
        temp, inbound = self.folder("temp"), self.folder("inbound")
        self.old_file(inbound, "00320014.pkt", b"first")
        self.old_file(temp, "00320014.pkt", b"second")
        r = run("sh", SCRIPT, temp, inbound, env=environment())
        self.assertEqual(r.code, 0, r.errors)
        names = sorted(os.listdir(inbound))
        self.assertEqual(len(names), 2)
        self.assertIn("00320014.pkt", names)
        other = [n for n in names if n != "00320014.pkt"][0]
        self.assertRegex(other, r"^[0-9a-f]{8}\.pkt$")
        with open(os.path.join(inbound, other), "rb") as f:
            self.assertEqual(f.read(), b"second")


if __name__ == "__main__":
    unittest.main()
