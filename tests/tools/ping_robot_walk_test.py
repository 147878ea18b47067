"""examples/ping-robot.rexx walks the folder's files, not every number up to
the highest: a stray 2147483647.msg once made it count two thousand million
numbers. Names that are no messages, and a folder name the shell would take
apart, are handled as well."""
import os
import shutil
import unittest

from tool_support import EXAMPLES, KELPANTO, TOOLS, ToolTest, run

REGINA = shutil.which("regina")
LIBRARY = os.environ.get("KELPANTO_LIBRARY", "")


@unittest.skipIf(REGINA is None, "regina is not installed (Debian package regina-rexx)")
class PingRobotWalk(ToolTest):
    def environment(self):
        env = dict(os.environ)
        env["PATH"] = os.path.abspath(TOOLS) + os.pathsep + env.get("PATH", "")
        env["LD_LIBRARY_PATH"] = os.path.dirname(os.path.abspath(LIBRARY))
        return env

    def send(self, folder, to, subject):
        r = run(KELPANTO, "send", "-t", to, "-f", "Ann Other", "-d", "2:50/7", "-o", "2:50/20.3",
                "-s", subject, "-a", "PL", "--text", "ping?\r", folder)
        self.assertEqual(r.code, 0, r.errors)
        return r.text.strip()

    def test_stray_high_number_and_odd_names(self):
        for name in ("netmail", "it's$(false)*"):
            with self.subTest(folder=name):
                folder = self.folder(name)
                ping = self.send(folder, "PingRobot", "ping")
                other = self.send(folder, "Sysop", "hello")
                upper = self.send(folder, "PingRobot", "ping")
                os.rename(upper, os.path.join(folder, "3.MSG"))
                # High, but with room left above it for the pongs.
                os.rename(other, os.path.join(folder, "2147483600.msg"))
                for odd in ("abc.msg", "5.msg.msg", ".msg", "notes.txt", "1 2.msg", "-1.msg"):
                    with open(os.path.join(folder, odd), "wb") as f:
                        f.write(b"not a message")
                os.mkdir(os.path.join(folder, "9.msg"))
                r = run(REGINA, os.path.join(EXAMPLES, "ping-robot.rexx"), folder, "2:50/7",
                        env=self.environment())
                self.assertEqual(r.code, 0, r.text + r.errors)
                self.assertIn("2 ping(s) answered", r.text)
                answered = [line for line in r.text.splitlines() if line.startswith("answered")]
                self.assertEqual(len(answered), 2, r.text)
                self.assertTrue(any(os.path.basename(ping) in line for line in answered), r.text)
                self.assertTrue(any("3.MSG" in line for line in answered), r.text)

    def test_highest_number_of_all(self):
        folder = self.folder("netmail")
        other = self.send(folder, "Sysop", "hello")
        os.rename(other, os.path.join(folder, "2147483647.msg"))
        r = run(REGINA, os.path.join(EXAMPLES, "ping-robot.rexx"), folder, "2:50/7",
                env=self.environment())
        self.assertEqual(r.code, 0, r.text + r.errors)
        self.assertIn("0 ping(s) answered", r.text)

    def test_unreadable_folder(self):
        r = run(REGINA, os.path.join(EXAMPLES, "ping-robot.rexx"), self.path("none"), "2:50/7",
                env=self.environment())
        self.assertEqual(r.code, 1)
        self.assertIn("cannot read", r.text)


if __name__ == "__main__":
    unittest.main()
