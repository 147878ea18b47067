"""examples/nodelist-update.sh as cron runs it: a new list compiled whatever
its file time, a damaged one refused with the old index kept, the index
left alone when nothing changed, and its arguments checked."""
import os
import shutil
import unittest

from tool_support import EXAMPLES, KELNODEC, KELPANTO, TOOLS, ToolTest, run

SCRIPT = os.path.join(EXAMPLES, "nodelist-update.sh")


def environment():
    env = dict(os.environ)
    env["PATH"] = os.path.abspath(TOOLS) + os.pathsep + env.get("PATH", "")
    return env


def week(day, sysop):
    """The sample nodelist as the list of another day, 2:250/10 run by sysop."""
    with open(os.path.join(EXAMPLES, "nodelist.045"), "rb") as f:
        text = f.read()
    return text.replace(b"Sam_Sysop", sysop.encode()).replace(
        b"Day number 045", b"Day number %03d" % day)


class NodelistUpdate(ToolTest):
    def setUp(self):
        super().setUp()
        self.lists = self.folder("nodelist")
        self.index = self.path("nodelist.idx")
        shutil.copy(os.path.join(EXAMPLES, "points.045"), self.list_path("POINTS.045"))

    def list_path(self, name):
        return os.path.join(self.lists, name)

    def arrive(self, name, data, age=None):
        """A list written now, or with a time `age` seconds before the index's,
        as unzip and cp -p leave one."""
        with open(self.list_path(name), "wb") as f:
            f.write(data)
        if age is not None:
            then = os.stat(self.index).st_mtime - age
            os.utime(self.list_path(name), (then, then))

    def update(self):
        return run("sh", SCRIPT, self.lists, self.index, "NODELIST", "POINTS", env=environment())

    def sysop(self):
        return run(KELPANTO, "node", self.index, "2:250/10", "sysop").text

    def test_a_new_list_with_an_old_time_is_compiled(self):
        self.arrive("NODELIST.045", week(45, "Sam_Sysop"))
        self.assertEqual(self.update().code, 0)
        self.assertEqual(self.sysop(), "Sam Sysop\n")
        # It was once never compiled: its time is older than the index's.
        self.arrive("NODELIST.052", week(52, "Sue_Sysop"), age=3600)
        r = self.update()
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual(self.sysop(), "Sue Sysop\n")

    def test_nothing_changed_leaves_the_index_and_says_nothing(self):
        # A list that warns (its CRC no longer matches) warns once, when it
        # is compiled, not every hour.
        self.arrive("NODELIST.045", week(45, "Pam_Sysop"))
        r = self.update()
        self.assertEqual((r.code, r.out), (0, b""))
        self.assertIn("CRC mismatch", r.errors)
        before = os.stat(self.index)
        future = before.st_mtime + 3600
        os.utime(self.list_path("NODELIST.045"), (future, future))  # touched, same text
        r = self.update()
        self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
        after = os.stat(self.index)
        self.assertEqual((after.st_ino, after.st_mtime_ns), (before.st_ino, before.st_mtime_ns))

    def test_a_damaged_list_keeps_the_index_and_the_list_after_it_is_compiled(self):
        self.arrive("NODELIST.045", week(45, "Sam_Sysop"))
        self.assertEqual(self.update().code, 0)
        with open(self.index, "rb") as f:
            before = f.read()
        # An error page saved as the week's list: it once left an index of
        # the points alone, exit 0.
        self.arrive("NODELIST.052", b";A FidoNet Nodelist for Friday, February 21, 2025 -- "
                    b"Day number 052 : 12345\r\n<html>503 Service Unavailable</html>\r\n")
        r = self.update()
        self.assertEqual(r.code, 1, r.errors)
        self.assertIn("NODELIST.052: no node line in it", r.errors)
        with open(self.index, "rb") as f:
            self.assertEqual(f.read(), before)
        # The good list fetched again, with the time the archive gave it.
        self.arrive("NODELIST.052", week(52, "Sue_Sysop"), age=86400)
        r = self.update()
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual(self.sysop(), "Sue Sysop\n")

    def test_a_list_removed_brings_back_the_one_before(self):
        self.arrive("NODELIST.045", week(45, "Sam_Sysop"))
        self.arrive("NODELIST.052", week(52, "Sue_Sysop"))
        self.assertEqual(self.update().code, 0)
        self.assertEqual(self.sysop(), "Sue Sysop\n")
        # The sysop takes the week's list out (it was the wrong one): the
        # index, newer than the list left, was once kept as it was.
        os.remove(self.list_path("NODELIST.052"))
        r = self.update()
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual(self.sysop(), "Sam Sysop\n")

    def test_arguments_are_checked(self):
        self.arrive("NODELIST.045", week(45, "Sam_Sysop"))
        env = environment()
        cases = [
            # Once "-x" went on to find, and the script answered 0.
            (["-x", self.lists, self.index], 2, "unknown option -x"),
            ([self.lists, self.index, "--frob"], 2, "unknown option --frob"),
            ([self.lists], 2, "usage: nodelist-update.sh"),
            ([], 2, "usage: nodelist-update.sh"),
            ([self.path("missing"), self.index], 1, "no such folder"),
            ([self.lists, self.index, "sub/NODELIST"], 2, "a base name, without a folder"),
        ]
        for args, code, words in cases:
            with self.subTest(args=args):
                r = run("sh", SCRIPT, *args, env=env)
                self.assertEqual(r.code, code, r.errors)
                self.assertIn(words, r.errors)
                self.assertFalse(os.path.exists(self.index))
        r = run("sh", SCRIPT, "--help", env=env)
        self.assertEqual(r.code, 0)
        self.assertIn("usage: nodelist-update.sh", r.text)
        r = run("sh", SCRIPT, "--", self.lists, self.index, "NODELIST", env=env)
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual(self.sysop(), "Sam Sysop\n")


if __name__ == "__main__":
    unittest.main()
