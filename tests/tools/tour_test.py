"""The tour (examples/tour.rexx) as a newcomer runs it: from any folder, in
a terminal, once and again, with or without a profile setting."""
import os
import re
import shutil
import subprocess
import unittest

from tool_support import EXAMPLES, TOOLS, ToolTest

REGINA = shutil.which("regina")
LIBRARY = os.environ.get("KELPANTO_LIBRARY", "")
TOUR = os.path.join(EXAMPLES, "tour.rexx")
# Under a sanitizer build, reports from the interpreter's own calls are not
# the library's faults.
INTERPRETER_SUPPRESSIONS = os.path.join(EXAMPLES, "..", "tests", "rexx", "asan.supp")
# Far more than the tour takes; a tour that waits on its input runs into it.
PATIENCE = 120


@unittest.skipIf(REGINA is None, "regina is not installed (Debian package regina-rexx)")
class Tour(ToolTest):
    def setUp(self):
        super().setUp()
        self.cwd = self.folder("here")
        self.tmp = self.folder("tmp")
        self.home = self.folder("home")

    def environment(self, **changes):
        env = dict(os.environ)
        env["PATH"] = os.path.abspath(TOOLS) + os.pathsep + env.get("PATH", "")
        env["LD_LIBRARY_PATH"] = os.path.dirname(os.path.abspath(LIBRARY))
        env["TMPDIR"] = self.tmp
        env["HOME"] = self.home
        env.pop("KELPANTO_PROFILE", None)
        env.pop("XDG_CONFIG_HOME", None)
        if env.get("LD_PRELOAD"):
            env["ASAN_OPTIONS"] = "detect_leaks=0:suppressions=" + os.path.abspath(
                INTERPRETER_SUPPRESSIONS)
        for name, value in changes.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        return env

    def tour(self, *args, env=None):
        """Runs the tour with a standard input that never ends and never
        gives a byte, as a terminal nobody types into: a tour that reads it
        waits until the test gives up."""
        fifo = self.path("stdin")
        if not os.path.exists(fifo):
            os.mkfifo(fifo)
        # Opened for reading and writing, the FIFO opens at once and a read
        # from it waits for ever.
        stdin = os.open(fifo, os.O_RDWR)
        try:
            completed = subprocess.run([REGINA, TOUR] + list(args), stdin=stdin,
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                       cwd=self.cwd,
                                       env=env or self.environment(), timeout=PATIENCE)
        except subprocess.TimeoutExpired:
            self.fail("the tour waited on its standard input")
        finally:
            os.close(stdin)
        return completed.returncode, completed.stdout.decode("latin-1")

    def work_folder(self, out):
        match = re.search(r"^The tour works in (\S+)$", out, re.M)
        self.assertIsNotNone(match, out)
        return match.group(1)

    def test_runs_twice_in_one_folder_and_leaves_nothing(self):
        for run in (1, 2):
            code, out = self.tour(EXAMPLES)
            self.assertEqual(code, 0, out)
            self.assertNotIn("**", out)
            self.assertIn("RxKelMaxMsg('netmail') = 0 (empty folder)", out)
            self.assertIn("RxKelSendMail(...) = netmail/1.msg", out)
            work = self.work_folder(out)
            self.assertEqual(os.path.dirname(work), self.tmp)
            self.assertFalse(os.path.exists(work), "run %d kept %s" % (run, work))
            self.assertEqual(os.listdir(self.cwd), [])
            self.assertEqual(os.listdir(self.tmp), [])
            self.assertIn("the loader has run %d time(s)" % run, out)

    def test_writes_nothing_beside_its_sample_data(self):
        # The installed samples lie in /usr/share/doc: the weekly chain and
        # kelpanto nodediff write their new lists beside the old ones, so
        # the tour runs them on copies in its own folder.
        samples = self.path("samples")
        shutil.copytree(EXAMPLES, samples)
        before = sorted(os.listdir(samples))
        code, out = self.tour(samples)
        self.assertEqual(code, 0, out)
        self.assertEqual(sorted(os.listdir(samples)), before)

    def test_shows_the_outbound_and_the_weekly_nodediff(self):
        code, out = self.tour(EXAMPLES)
        self.assertEqual(code, 0, out)
        work = self.work_folder(out)
        shown = (
            # Flow files in the tour's own outbound, with the lines binkd reads.
            "  outb/00fa000a.clo:\n    | ^%s/report.zip\n" % work,
            "  outb/00fa000a.flo:\n    | %s/notes.txt\n" % work,
            "  outb.003/02c80001.dlo:\n    (empty: a poll)\n",
            "  outb/00180001.req:\n    | FILES\n    | NEWS.TXT\n",
            "  planted outb/00fa000a.bsy\n",
            "q.2.ADDRESS=2:250/10 q.2.FLAVOURS=CF q.2.FILES=2 q.2.BYTES=18 q.2.MAIL=0 q.2.BUSY=YES",
            "  $ kelpanto outbound --json --outbound outb --zone 2\n  {\"address\":\"2:24/1\"",
            # The sample diff, by hand and by kelnodec's chain.
            "kelnodec: applied fido/NODEDIFF.052 to fido/nodelist.045: fido/nodelist.052\n",
            "the same list as kelpanto nodediff made\n",
            "  $ kelpanto node nodelist.idx 2:251/103 sysop\n  Olga Strand\n",
            "kelpanto node: nodelist.idx: 2:250/14 is not listed\n",
        )
        for text in shown:
            with self.subTest(text=text):
                self.assertIn(text, out)
        self.assertRegex(out, r"RxKelAttachFile\(outb, 2, '2:250/10', 'notes.txt'\) +BUSY\n")
        self.assertRegex(out, r"RxKelAttachFile\(outb, 2, '2:250/10', 'missing.zip'\) +ERROR\n")
        self.assertRegex(out, r"placed as inbound/[0-9a-f]{8}\.pkt\n")
        self.assertNotIn("/var/spool/ftn", out)

    def test_reads_a_message_without_intl_in_the_zone_of_the_system(self):
        # Whatever zone the caller's own setting names, the tour shows the
        # default first and then zone 1.
        for setting in (None, "3"):
            with self.subTest(KELPANTO_ZONE=setting):
                code, out = self.tour(EXAMPLES, env=self.environment(KELPANTO_ZONE=setting))
                self.assertEqual(code, 0, out)
                self.assertIn("RxKelMsgInfo('tosser/2.msg', 'msg') = OK   msg.ATO = 2:123/4", out)
                self.assertIn("with KELPANTO_ZONE=1: OK   msg.ATO = 1:123/4", out)
                self.assertIn("  dest: 1:123/4\n  orig: 1:123/5\n", out)

    def test_finds_its_sample_data_beside_itself(self):
        code, out = self.tour()
        self.assertEqual(code, 0, out)
        self.assertIn("kelnodec -o nodelist.idx " + os.path.join(os.path.abspath(EXAMPLES),
                                                                 "nodelist.045"), out)

    def test_reads_the_usage_record_where_the_library_keeps_it(self):
        profile = self.path("elsewhere", "mine.ini")
        config = self.path("config")
        cases = (
            ({"KELPANTO_PROFILE": profile, "XDG_CONFIG_HOME": config}, profile),
            ({"XDG_CONFIG_HOME": config}, os.path.join(config, "kelpanto", "profile.ini")),
            ({"XDG_CONFIG_HOME": ""}, os.path.join(self.home, ".config", "kelpanto", "profile.ini")),
            ({}, os.path.join(self.home, ".config", "kelpanto", "profile.ini")),
        )
        for changes, where in cases:
            with self.subTest(changes=changes):
                before = os.path.exists(where)
                code, out = self.tour(EXAMPLES, env=self.environment(**changes))
                self.assertEqual(code, 0, out)
                self.assertTrue(os.path.isfile(where))
                self.assertRegex(out, r"(?m)^Usage record %s: the loader has run %d time\(s\) with it$"
                                 % (re.escape(where), 2 if before else 1))

    def test_a_usage_record_that_is_no_file_is_not_read(self):
        fifo = self.path("profile.fifo")
        os.mkfifo(fifo)
        code, out = self.tour(EXAMPLES, env=self.environment(KELPANTO_PROFILE=fifo))
        self.assertEqual(code, 0, out)
        self.assertIn("Usage record %s: not there, or no regular file" % fifo, out)

    def test_keep_keeps_the_work_folder(self):
        code, out = self.tour(EXAMPLES, "keep")
        self.assertEqual(code, 0, out)
        work = self.work_folder(out)
        self.assertTrue(os.path.isfile(os.path.join(work, "netmail", "1.msg")))
        self.assertIn("What the tour made is in " + work, out)
        self.assertEqual(os.listdir(self.cwd), [])

    def test_a_failed_step_fails_the_tour_and_keeps_its_folder(self):
        # Without the tools on the PATH every shell step fails. The PATH is
        # a folder of the system's commands without Kelpanto's: where the
        # packages are installed, /usr/bin holds the tools too.
        bin_folder = self.folder("bin")
        for system_folder in ("/usr/bin", "/bin"):
            for name in os.listdir(system_folder):
                link = os.path.join(bin_folder, name)
                if name not in ("kelpanto", "kelnodec", "kelsysinfo") and not os.path.lexists(link):
                    os.symlink(os.path.join(system_folder, name), link)
        env = self.environment(PATH=bin_folder)
        code, out = self.tour(EXAMPLES, env=env)
        self.assertEqual(code, 1, out)
        self.assertIn("** this step failed: no such command", out)
        work = self.work_folder(out)
        self.assertIn("what they made is in " + work, out)
        self.assertTrue(os.path.isdir(work))

    def test_no_folder_to_work_in_fails_the_tour(self):
        env = self.environment(TMPDIR=self.path("no-such-folder"))
        code, out = self.tour(EXAMPLES, env=env)
        self.assertEqual(code, 1, out)
        self.assertIn("tour: cannot make a folder to work in", out)
        self.assertEqual(os.listdir(self.cwd), [])

    def test_no_sample_data_is_wrong_usage(self):
        code, out = self.tour(self.cwd)
        self.assertEqual(code, 2, out)
        self.assertIn("no sample data in " + self.cwd, out)


if __name__ == "__main__":
    unittest.main()
