"""kelpanto's reading commands and its standard input against what a hostile
folder or input holds: files it may read but not write, links out of the
folder, devices and FIFOs, control bytes for the terminal, a message exported
onto itself, lines without an end, output that is lost."""
import contextlib
import ctypes
import json
import os
import shutil
import stat
import subprocess
import threading
import unittest

from tool_support import KELPANTO, ToolTest, run

LIBRARY = os.environ.get("KELPANTO_LIBRARY", "")
NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]


@contextlib.contextmanager
def fifo_with_a_waiting_writer(fifo):
    """Makes a FIFO with a writer that blocks until something opens it for
    reading; gives the event the writer sets then. The writer is released
    on the way out, whether anything opened the FIFO or not."""
    os.mkfifo(fifo)
    opened = threading.Event()

    def writer():
        fd = os.open(fifo, os.O_WRONLY)  # blocks until a reader opens it
        opened.set()
        os.close(fd)

    thread = threading.Thread(target=writer, daemon=True)
    thread.start()
    try:
        yield opened
    finally:
        release = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        thread.join(10)
        os.close(release)


class Folder(ToolTest):
    def setUp(self):
        super().setUp()
        self.nm = self.folder("nm")

    def send(self, subject=b"Hello", to=b"Sysop", folder=None):
        r = run(KELPANTO, "send", "-t", to, "-f", b"Robot", "-d", "2:50/20", "-o", "2:50/7",
                "-s", subject, "--text", "Body", folder or self.nm)
        self.assertEqual(r.code, 0, r.errors)
        return r.text.strip()


class ReadingWithoutWriteAccess(Folder):
    def test_a_file_nobody_may_write_is_read(self):
        first = self.send()
        os.chmod(first, 0o444)
        for command in (["list", self.nm], ["info", first], ["export", first]):
            with self.subTest(command=command[0]):
                r = run(KELPANTO, *command)
                self.assertEqual(r.code, 0, r.errors)
                self.assertNotEqual(r.out, b"")

    def test_a_user_reads_the_tossers_folder(self):
        if os.geteuid() != 0:
            self.skipTest("not root: cannot make files of another owner to read")
        if shutil.which("setpriv") is None:
            self.skipTest("setpriv is not installed: cannot drop to nobody")
        first = self.send(subject=b"Root's")
        os.chmod(self.dir, 0o755)
        os.chmod(self.nm, 0o755)
        os.chmod(first, 0o644)
        probe = run(*NOBODY, KELPANTO, "version")
        if probe.code != 0:
            self.skipTest("kelpanto cannot run as nobody here: " + probe.errors)
        r = run(*NOBODY, KELPANTO, "list", self.nm)
        self.assertEqual(r.code, 0, r.errors)
        self.assertIn("Root's", r.text)
        r = run(*NOBODY, KELPANTO, "info", "--json", first)
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual(json.loads(r.text)["subject"], "Root's")
        r = run(*NOBODY, KELPANTO, "export", first)
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual(r.out, b"Body\0")


class LinksAndDevices(Folder):
    def test_a_link_out_of_the_folder_is_not_read_without_follow(self):
        self.send(subject=b"Inside")
        outside = self.send(subject=b"Secret", folder=self.folder("elsewhere"))
        os.symlink(outside, os.path.join(self.nm, "9.msg"))
        os.symlink("1.msg", os.path.join(self.nm, "5.msg"))  # within the folder: read
        r = run(KELPANTO, "list", self.nm)
        self.assertFailed(r, "9.msg", "out of its folder", "--follow")
        self.assertEqual([line.split("\t")[0] for line in r.text.splitlines()], ["1", "5"])
        self.assertNotIn("Secret", r.text)
        self.assertFailed(run(KELPANTO, "info", os.path.join(self.nm, "9.msg")), "out of its folder")
        self.assertFailed(run(KELPANTO, "export", os.path.join(self.nm, "9.msg")),
                          "out of its folder")
        r = run(KELPANTO, "list", "--follow", self.nm)
        self.assertEqual(r.code, 0, r.errors)
        self.assertIn("Secret", r.text)
        r = run(KELPANTO, "export", "--follow", os.path.join(self.nm, "9.msg"))
        self.assertEqual((r.code, r.out), (0, b"Body\0"), r.errors)

    def test_a_link_to_a_system_file_prints_none_of_its_lines(self):
        if not os.path.exists("/etc/passwd"):
            self.skipTest("no /etc/passwd to point at")
        os.symlink("/etc/passwd", os.path.join(self.nm, "9.msg"))
        r = run(KELPANTO, "list", self.nm)
        self.assertFailed(r, "9.msg", "out of its folder")
        self.assertEqual(r.out, b"")

    def test_devices_and_links_to_them_are_refused_by_kind(self):
        os.symlink("/dev/zero", os.path.join(self.nm, "3.msg"))
        for options in ([], ["--follow"]):
            with self.subTest(options=options):
                r = run(KELPANTO, "list", *options, self.nm)
                self.assertFailed(r, "3.msg")
        self.assertFailed(run(KELPANTO, "info", "--follow", os.path.join(self.nm, "3.msg")),
                          "not a regular file")

    def test_a_fifo_is_never_opened(self):
        fifo = os.path.join(self.nm, "7.msg")
        with fifo_with_a_waiting_writer(fifo) as opened:
            for command in (["list", "--follow", self.nm], ["info", fifo], ["export", fifo]):
                with self.subTest(command=command[0]):
                    self.assertFailed(run(KELPANTO, *command), "7.msg", "not a regular file")
            self.assertFalse(opened.wait(0.5), "kelpanto opened the FIFO")


class LibraryKnowsTheKindFirst(Folder):
    def test_the_functions_open_no_fifo(self):
        # The functions open messages for update; they once opened a FIFO
        # (or a device) so, releasing a writer waiting at its other end,
        # before they saw what it was.
        lib = ctypes.CDLL(LIBRARY)
        lib.KELWRITEMSGTOFILE.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]
        lib.KELMSGINFO.argtypes = [ctypes.c_char_p] + [ctypes.c_char_p] * 8
        fifo = os.path.join(self.nm, "7.msg")
        with fifo_with_a_waiting_writer(fifo) as opened:
            os.symlink("7.msg", os.path.join(self.nm, "8.msg"))
            buffers = [ctypes.create_string_buffer(128) for _ in range(8)]
            for name in ("7.msg", "8.msg"):
                with self.subTest(name=name):
                    path = os.path.join(self.nm, name).encode()
                    self.assertEqual(lib.KELMSGINFO(path, *buffers), 1)
                    self.assertEqual(
                        lib.KELWRITEMSGTOFILE(path, self.path("out.txt").encode(), 0), 1)
            self.assertFalse(opened.wait(0.5), "the library opened the FIFO")


class ControlBytes(Folder):
    def test_names_and_subjects_are_shown_escaped(self):
        self.send(subject=b"\x1b[31mred\x07\x7f", to=b"Sys\x1b]0;x\x07op")
        r = run(KELPANTO, "list", self.nm)
        self.assertEqual(r.code, 0, r.errors)
        self.assertIn("Sys\\x1b]0;x\\x07op\t\\x1b[31mred\\x07\\x7f\t", r.text)
        self.assertNotIn("\x1b", r.text)
        r = run(KELPANTO, "info", os.path.join(self.nm, "1.msg"))
        self.assertIn("subject: \\x1b[31mred\\x07\\x7f\n", r.text)
        self.assertIn("to: Sys\\x1b]0;x\\x07op\n", r.text)
        self.assertNotIn("\x07", r.text)
        # JSON keeps the bytes, escaped its own way.
        r = run(KELPANTO, "info", "--json", os.path.join(self.nm, "1.msg"))
        self.assertEqual(json.loads(r.text)["subject"], "\x1b[31mred\x07\x7f")


class ControlBytesInErrors(Folder):
    def test_a_batch_key_is_quoted_escaped(self):
        # The unknown key once reached the terminal with its ESC.
        line = b'{"dest":"2:50/20","orig":"2:50/7","\\u001b[2Jx\\u0007":"1"}\n'
        r = run(KELPANTO, "send", "--batch", self.nm, stdin=line)
        self.assertFailed(r, 'unknown key "\\x1b[2Jx\\x07"')
        self.assertNotIn("\x1b", r.errors)
        self.assertNotIn("\x07", r.errors)


class ExportOntoItself(Folder):
    def test_refused_by_every_name_and_the_message_stays(self):
        first = self.send()
        before = open(first, "rb").read()
        os.link(first, self.path("hard.msg"))
        os.symlink(first, self.path("soft.msg"))
        for out in (first, self.path("hard.msg"), self.path("soft.msg")):
            for options in ([], ["--lf"], ["--kludges"]):
                with self.subTest(out=out, options=options):
                    self.assertFailed(run(KELPANTO, "export", *options, first, out),
                                      "is the message itself")
                    self.assertEqual(open(first, "rb").read(), before)
                    self.assertTrue(os.path.islink(self.path("soft.msg")))

    def test_appending_to_the_message_on_standard_output_is_refused(self):
        first = self.send()
        before = open(first, "rb").read()
        with open(first, "ab") as out:
            r = subprocess.run([KELPANTO, "export", first], stdout=out, stderr=subprocess.PIPE,
                               timeout=60)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"is the message itself", r.stderr)
        self.assertEqual(open(first, "rb").read(), before)

    def test_the_library_refuses_too(self):
        lib = ctypes.CDLL(LIBRARY)
        lib.KELWRITEMSGTOFILE.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]
        first = self.send()
        before = open(first, "rb").read()
        os.symlink(first, self.path("soft.msg"))
        for out in (first, self.path("soft.msg")):
            with self.subTest(out=out):
                self.assertEqual(lib.KELWRITEMSGTOFILE(first.encode(), out.encode(), 0), 1)
                self.assertEqual(open(first, "rb").read(), before)


class ShortMessages(Folder):
    def test_a_short_file_leaves_the_output_as_it_was(self):
        short = self.path("short.msg")
        with open(short, "wb") as f:
            f.write(b"x" * 100)
        kept = self.path("kept.txt")
        null_link = self.path("null.txt")
        os.symlink("/dev/null", null_link)
        for options in ([], ["--lf"]):
            with self.subTest(options=options):
                with open(kept, "wb") as f:
                    f.write(b"older text")
                self.assertFailed(run(KELPANTO, "export", *options, short, kept),
                                  "short.msg", "shorter than a message header")
                self.assertEqual(open(kept, "rb").read(), b"older text")
                self.assertFailed(run(KELPANTO, "export", *options, short, null_link), "short.msg")
                self.assertTrue(os.path.islink(null_link))
                r = run(KELPANTO, "export", *options, short)
                self.assertFailed(r, "shorter than a message header")
                self.assertEqual(r.out, b"")

    def test_a_link_to_a_device_as_output_stays(self):
        first = self.send()
        null_link = self.path("null.txt")
        os.symlink("/dev/null", null_link)
        for options in ([], ["--lf"]):
            with self.subTest(options=options):
                self.assertFailed(run(KELPANTO, "export", *options, first, null_link),
                                  "not a regular file", "left as it is")
                self.assertTrue(os.path.islink(null_link))


class EndlessInput(Folder):
    def test_a_line_without_an_end_is_refused_with_its_number(self):
        for command, words in ((["crc32"], ["line 1", "64 MiB"]),
                               (["send", "--batch", self.nm],
                                ["line 1", "largest message a batch holds", "nothing was written"])):
            with self.subTest(command=command[0]):
                with open("/dev/zero", "rb") as zero:
                    r = run(KELPANTO, *command, stdin=zero)
                self.assertEqual(r.code, 1, r.errors)
                for w in words:
                    self.assertIn(w, r.errors)
        self.assertEqual(os.listdir(self.nm), [])

    def test_the_longest_batch_line_is_taken_and_one_byte_more_refused(self):
        line = {"dest": "2:50/20", "orig": "2:50/7", "text": ""}
        base = len(json.dumps(line))
        longest = 2250736
        # Padding with blanks after the object keeps it one valid line.
        good = json.dumps(line) + " " * (longest - base)
        first = b'{"dest":"2:50/20","orig":"2:50/7"}\n'
        for text, code, words in ((good, 0, []), (good + " ", 1, ["line 2", "longer than"])):
            with self.subTest(length=len(text)):
                r = run(KELPANTO, "send", "--batch", self.nm, stdin=first + text.encode() + b"\n")
                self.assertEqual(r.code, code, r.errors)
                for w in words:
                    self.assertIn(w, r.errors)

    def test_a_batch_over_many_blocks_from_a_file_and_a_pipe(self):
        # Lines of every length around the reading blocks, so that lines
        # straddle their edges.
        lines = [json.dumps({"dest": "2:50/20", "orig": "2:50/7", "subject": str(i),
                             "text": "x" * (i * 997 % 5000)}) for i in range(400)]
        data = ("\n".join(lines)).encode()  # the last line without its LF
        source = self.path("batch.jsonl")
        with open(source, "wb") as f:
            f.write(data)
        for how in ("file", "pipe"):
            with self.subTest(how=how):
                folder = self.folder("nm-" + how)
                if how == "file":
                    with open(source, "rb") as f:
                        r = run(KELPANTO, "send", "--batch", folder, stdin=f)
                else:
                    r = run(KELPANTO, "send", "--batch", folder, stdin=data)
                code, out, err = r.code, r.out, r.errors
                self.assertEqual(code, 0, err)
                self.assertEqual(len(out.splitlines()), 400)
                info = json.loads(run(KELPANTO, "info", "--json",
                                      os.path.join(folder, "400.msg")).text)
                self.assertEqual(info["subject"], "399")

    def test_text_file_from_standard_input_in_blocks(self):
        text = b"".join(b"line %d\r" % i for i in range(100000))[:364100]
        r = run(KELPANTO, "send", "-d", "2:50/20", "-o", "2:50/7", "--text-file=-", self.nm,
                stdin=text + b"beyond what is read")
        self.assertEqual(r.code, 0, r.errors)
        exported = run(KELPANTO, "export", r.text.strip()).out
        self.assertEqual(exported.replace(b"\r\n", b"\r"), text + b"\0")


class Crc32Input(ToolTest):
    def test_the_longest_line_is_taken_with_either_line_end(self):
        longest = b"a" * (64 << 20)
        lib = ctypes.CDLL(LIBRARY)
        lib.KELCRC32.argtypes = [ctypes.c_char_p]
        lib.KELCRC32.restype = ctypes.c_uint32
        crc = "%08X\n" % lib.KELCRC32(longest)
        # A CR LF line of 64 MiB was once refused, where its LF form was taken.
        for end in (b"\n", b"\r\n", b""):
            with self.subTest(end=end):
                r = run(KELPANTO, "crc32", stdin=longest + end)
                self.assertEqual((r.code, r.text), (0, crc), r.errors)
                r = run(KELPANTO, "crc32", stdin=longest + b"a" + end)
                self.assertEqual((r.code, r.out), (1, b""))
                self.assertIn("line 1: longer than 64 MiB", r.errors)

    def test_a_line_ends_at_its_nul_as_the_library_has_it(self):
        lib = ctypes.CDLL(LIBRARY)
        lib.KELCRC32.argtypes = [ctypes.c_char_p]
        lib.KELCRC32.restype = ctypes.c_uint32
        r = run(KELPANTO, "crc32", stdin=b"a\0b\nabc\r\n\0\n")
        self.assertEqual(r.code, 0, r.errors)
        expected = ["%08X" % lib.KELCRC32(t) for t in (b"a\0b", b"abc", b"\0")]
        self.assertEqual(r.text.splitlines(), expected)
        self.assertEqual(expected[0], run(KELPANTO, "crc32", "a").text.strip())
        self.assertIn("first NUL", run(KELPANTO, "crc32", "--help").text)


class SystemReport(ToolTest):
    def test_a_program_path_cannot_plant_kludge_lines(self):
        sleep = shutil.which("sleep")
        if sleep is None:
            self.skipTest("no sleep program to copy")
        planted = os.path.join(self.dir.encode(), b"bin\r\x01TOPT 77\r\x01FLAGS DIR IMM\rx")
        os.makedirs(planted)
        program = os.path.join(planted, b"sleep")
        shutil.copy(sleep, program)
        process = subprocess.Popen([program, "300"])
        self.addCleanup(process.wait)
        self.addCleanup(process.kill)
        r = run(KELPANTO, "sysinfo", "--print")
        self.assertEqual(r.code, 0, r.errors)
        self.assertIn(b"bin??TOPT 77??FLAGS DIR IMM?x/sleep\n", r.out)
        self.assertNotIn(b"\x01", r.out)
        nm = self.folder("nm")
        r = run(KELPANTO, "sysinfo", "-d", "2:50/20", "-o", "2:50/7", "-a", "P", nm)
        self.assertEqual(r.code, 0, r.errors)
        message = os.path.join(nm, "1.msg")
        info = json.loads(run(KELPANTO, "info", "--json", message).text)
        self.assertEqual((info["dest"], info["attributes"]), ("2:50/20", "P"))
        body = open(message, "rb").read()
        self.assertIn(b"bin??TOPT 77??FLAGS DIR IMM?x/sleep\r", body)
        self.assertNotIn(b"\x01TOPT", body)


class LostOutput(ToolTest):
    def test_a_full_disk_on_standard_output_fails(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full here")
        for command in (["sysinfo", "--print"], ["version"], ["crc32", "a"]):
            with self.subTest(command=command[0]):
                with open("/dev/full", "wb") as full:
                    r = subprocess.run([KELPANTO, *command], stdout=full, stderr=subprocess.PIPE,
                                       timeout=60)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertIn(b"standard output", r.stderr)


class TextOnStandardInput(Folder):
    def sendWith(self, stdin_file):
        return run(KELPANTO, "send", "-d", "2:50/20", "-o", "2:50/7", self.nm, stdin=stdin_file)

    def test_text_waiting_without_text_file_gives_a_warning(self):
        waiting = self.path("waiting.txt")
        with open(waiting, "wb") as f:
            f.write(b"text\n")
        with open(waiting, "rb") as f:
            r = self.sendWith(f)
        self.assertEqual(r.code, 0, r.errors)
        self.assertIn("warning", r.errors)
        self.assertIn("--text-file=-", r.errors)
        read, write = os.pipe()
        os.write(write, b"text\n")
        os.close(write)
        with os.fdopen(read, "rb") as pipe:
            r = self.sendWith(pipe)
        self.assertEqual(r.code, 0, r.errors)
        self.assertIn("--text-file=-", r.errors)
        self.assertEqual(len(os.listdir(self.nm)), 2)  # still written, as before

    def test_no_warning_without_waiting_text(self):
        with open(os.devnull, "rb") as null:
            r = self.sendWith(null)
        self.assertEqual((r.code, r.errors), (0, ""))
        r = run(KELPANTO, "send", "-d", "2:50/20", "-o", "2:50/7", "--text", "T", self.nm,
                stdin=b"text\n")
        self.assertEqual((r.code, r.errors), (0, ""))
        self.assertIn("--text-file=-", run(KELPANTO, "send", "--help").text)


if __name__ == "__main__":
    unittest.main()
