"""The shell and REXX examples a sysop copies, run on sample data as they
would run them: the nodelist update job, the inbound mover and the ping
robot."""
import json
import os
import shutil
import time
import unittest

from tool_support import EXAMPLES, KELNODEC, KELPANTO, TOOLS, ToolTest, run

REGINA = shutil.which("regina")
LIBRARY = os.environ.get("KELPANTO_LIBRARY", "")


def environment():
    env = dict(os.environ)
    env["PATH"] = os.path.abspath(TOOLS) + os.pathsep + env.get("PATH", "")
    env["LD_LIBRARY_PATH"] = os.path.dirname(os.path.abspath(LIBRARY))
    return env


class NodelistUpdate(ToolTest):
    def test_compiles_when_a_nodelist_arrives_and_is_silent_otherwise(self):
        script = os.path.join(EXAMPLES, "nodelist-update.sh")
        folder = self.folder("nodelist")
        index = self.path("nodelist.idx")
        shutil.copy(os.path.join(EXAMPLES, "nodelist.045"), os.path.join(folder, "NODELIST.045"))
        shutil.copy(os.path.join(EXAMPLES, "points.045"), os.path.join(folder, "POINTS.045"))
        r = run("sh", script, folder, index, "NODELIST", "POINTS", env=environment())
        self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
        self.assertEqual(run(KELPANTO, "node", index, "2:250/10", "sysop").text, "Sam Sysop\n")

        # Nothing new: the index is not touched.
        before = os.stat(index).st_mtime_ns
        r = run("sh", script, folder, index, "NODELIST", "POINTS", env=environment())
        self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
        self.assertEqual(os.stat(index).st_mtime_ns, before)

        # A new list arrives (a week later, with another sysop at 2:250/10).
        with open(os.path.join(EXAMPLES, "nodelist.045"), "rb") as f:
            text = f.read().replace(b"Sam_Sysop", b"Sue_Sysop")
        newer = os.path.join(folder, "NODELIST.052")
        with open(newer, "wb") as f:
            f.write(text.replace(b"Day number 045", b"Day number 052"))
        future = time.time() + 5
        os.utime(newer, (future, future))
        r = run("sh", script, folder, index, "NODELIST", "POINTS", env=environment())
        self.assertEqual(r.code, 0, r.errors)  # the changed list warns of its CRC on stderr
        self.assertEqual(run(KELPANTO, "node", index, "2:250/10", "sysop").text, "Sue Sysop\n")

    def test_usage(self):
        r = run("sh", os.path.join(EXAMPLES, "nodelist-update.sh"), env=environment())
        self.assertEqual(r.code, 2)


class InboundMover(ToolTest):
    def test_moves_finished_files_only(self):
        temp, inbound = self.folder("temp"), self.folder("inbound")
        for name, data in (("0000FFFE.MO0", b"new"), ("00000001.pkt", b"pkt"),
                           ("0000FFFE.MO0.hr", b"partial"), ("partial.dt", b"p"),
                           (".hidden", b"h")):
            with open(os.path.join(temp, name), "wb") as f:
                f.write(data)
        with open(os.path.join(inbound, "0000FFFE.MO0"), "wb") as f:
            f.write(b"old")
        env = environment()
        env["MIN_AGE"] = "0"
        r = run("sh", os.path.join(EXAMPLES, "inbound-mover.sh"), temp, inbound, env=env)
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual(sorted(os.listdir(temp)), [".hidden", "0000FFFE.MO0.hr", "partial.dt"])
        self.assertEqual(sorted(os.listdir(inbound)), ["00000001.pkt", "0000FFFE.MO0", "0000FFFE.MO1"])
        with open(os.path.join(inbound, "0000FFFE.MO0"), "rb") as f:
            self.assertEqual(f.read(), b"old")
        self.assertIn("\t" + os.path.join(inbound, "0000FFFE.MO1") + "\n", r.text)

    def test_young_files_wait(self):
        temp, inbound = self.folder("temp"), self.folder("inbound")
        with open(os.path.join(temp, "00000001.pkt"), "wb") as f:
            f.write(b"arriving")
        r = run("sh", os.path.join(EXAMPLES, "inbound-mover.sh"), temp, inbound, env=environment())
        self.assertEqual((r.code, os.listdir(inbound)), (0, []))


@unittest.skipIf(REGINA is None, "regina is not installed (Debian package regina-rexx)")
class PingRobot(ToolTest):
    def send(self, folder, to, dest, subject, letters="PL"):
        r = run(KELPANTO, "send", "-t", to, "-f", "Ann Other", "-d", dest, "-o", "2:50/20.3",
                "-s", subject, "-a", letters, "--text", "ping?\r", folder)
        self.assertEqual(r.code, 0, r.errors)
        return r.text.strip()

    def robot(self, folder):
        env = environment()
        if os.environ.get("LD_PRELOAD"):
            env["LD_PRELOAD"] = os.environ["LD_PRELOAD"]
        return run(REGINA, os.path.join(EXAMPLES, "ping-robot.rexx"), folder, "2:50/7", env=env)

    def test_answers_each_ping_once(self):
        folder = self.folder("netmail")
        ping = self.send(folder, "PingRobot", "2:50/7", "Ping")
        self.send(folder, "Sysop", "2:50/7", "ping")         # not to the robot
        self.send(folder, "pingrobot", "2:50/8", "ping")     # another address
        self.send(folder, "PINGROBOT", "2:50/7", "hello")    # not a ping
        r = self.robot(folder)
        self.assertEqual(r.code, 0, r.text + r.errors)
        self.assertIn("1 ping(s) answered", r.text)
        listing = [json.loads(line) for line in run(KELPANTO, "list", "--json", folder).text.splitlines()]
        self.assertEqual(len(listing), 5)
        pong = listing[-1]
        self.assertEqual((pong["to"], pong["from"], pong["subject"]), ("Ann Other", "PingRobot", "pong"))
        self.assertEqual((pong["dest"], pong["orig"], pong["attributes"]), ("2:50/20.3", "2:50/7", "PL"))
        self.assertEqual(pong["pid"], "ping-robot.rexx")
        original = json.loads(run(KELPANTO, "info", "--json", ping).text)
        self.assertEqual(original["attributes"], "PYL")  # marked received
        with open(pong["file"], "rb") as f:
            self.assertIn(b"\x01REPLY: " + original["msgid"].encode() + b"\r", f.read())
        # The next run finds nothing new to answer.
        r = self.robot(folder)
        self.assertIn("0 ping(s) answered", r.text)
        self.assertEqual(run(KELPANTO, "maxmsg", folder).text, "5\n")


if __name__ == "__main__":
    unittest.main()
