"""What a sysop outside zone 2, a cron job and a typing mistake meet: MSGID
serials distinct across processes (kelpanto send and REXX scripts, started
together and one after the other), the system's own zone (KELPANTO_ZONE,
--zone, the ping robot), addresses read whole by every subcommand, and the
MSGID text ending at its line."""
import json
import os
import shutil
import struct
import subprocess
import unittest

from tool_support import EXAMPLES, KELPANTO, TOOLS, ToolTest, run

REGINA = shutil.which("regina")
LIBRARY = os.environ.get("KELPANTO_LIBRARY", "")


def stored_message(to, sender, subject, dest, orig, body, attribute=0x0101):
    """A stored message as a tosser leaves it: net and node in the header
    (dest and orig are (net, node)), the body as given, no INTL unless the
    body has one."""
    header = bytearray(190)
    for offset, size, text in ((0, 36, sender), (36, 36, to), (72, 72, subject)):
        header[offset:offset + len(text)] = text.encode()
    header[144:163] = b"04 Jan 27  12:00:00"
    struct.pack_into("<HH", header, 166, dest[1], orig[1])
    struct.pack_into("<HH", header, 172, orig[0], dest[0])
    struct.pack_into("<H", header, 186, attribute)
    return bytes(header) + body + b"\0"


def serial_of(path):
    with open(path, "rb") as f:
        data = f.read()
    at = data.index(b"\x01MSGID: ")
    line = data[at + 8:data.index(b"\r", at)]
    return int(line.split(b" ")[1], 16)


class Serials(ToolTest):
    def setUp(self):
        super().setUp()
        self.env = dict(os.environ)
        self.env["KELPANTO_SEQUENCER"] = self.folder("sequencer")
        self.netmail = self.folder("netmail")

    def send_argv(self, n):
        return [KELPANTO, "send", "-t", "Sysop", "-f", "Cron", "-d", "2:50/20", "-o", "2:50/7",
                "-s", "run %d" % n, "--text", "hello\r", self.netmail]

    def assertAllDistinct(self, count):
        files = [os.path.join(self.netmail, name) for name in os.listdir(self.netmail)]
        self.assertEqual(len(files), count)
        serials = [serial_of(f) for f in files]
        self.assertEqual(len(set(serials)), count, sorted(serials))

    def test_send_started_together(self):
        runs = [subprocess.Popen(self.send_argv(n), env=self.env, stdout=subprocess.DEVNULL)
                for n in range(6)]
        self.assertEqual([p.wait(timeout=60) for p in runs], [0] * 6)
        self.assertAllDistinct(6)

    def test_send_one_after_the_other(self):
        for n in range(4):
            r = run(*self.send_argv(n), env=self.env)
            self.assertEqual(r.code, 0, r.errors)
        self.assertAllDistinct(4)

    def test_by_default_beside_the_usage_record(self):
        env = dict(os.environ)
        for name in ("KELPANTO_SEQUENCER", "KELPANTO_PROFILE", "XDG_CONFIG_HOME"):
            env.pop(name, None)
        env["HOME"] = self.folder("home")
        for n in range(3):
            r = run(*self.send_argv(n), env=env)
            self.assertEqual(r.code, 0, r.errors)
        self.assertAllDistinct(3)
        self.assertTrue(os.path.isfile(self.path("home", ".config", "kelpanto", "msgid-sequencer")))

    def test_batch_takes_its_serials_the_same_way(self):
        lines = b"".join(b'{"subject":"%d"}\n' % n for n in range(300))
        argv = [KELPANTO, "send", "--batch", "-t", "Sysop", "-f", "Cron", "-d", "2:50/20",
                "-o", "2:50/7", "--text", "hi", self.netmail]
        runs = [subprocess.Popen(argv, env=self.env, stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL) for _ in range(3)]
        for p in runs:
            p.communicate(lines, timeout=60)
            self.assertEqual(p.returncode, 0)
        r = run(*self.send_argv(0), env=self.env)
        self.assertEqual(r.code, 0, r.errors)
        self.assertAllDistinct(901)

    @unittest.skipIf(REGINA is None, "regina is not installed (Debian package regina-rexx)")
    def test_rexx_scripts(self):
        script = self.path("writer.rexx")
        with open(script, "w") as f:
            f.write("parse arg folder\n"
                    "call RxFuncAdd 'RxKelLoadFuncs', 'KELPANTO', 'RxKelLoadFuncs'\n"
                    "call RxKelLoadFuncs\n"
                    "do 2\n"
                    "  if RxKelSendMail(folder, 'Sysop', 'Script', '2:50/20', '2:50/7', 's',,\n"
                    "                   '', '', '', 'hello') = 'ERROR' then exit 1\n"
                    "end\n"
                    "exit 0\n")
        env = dict(self.env)
        env["LD_LIBRARY_PATH"] = os.path.dirname(os.path.abspath(LIBRARY))
        env["KELPANTO_PROFILE"] = self.path("profile.ini")
        for _ in range(2):
            r = run(REGINA, script, self.netmail, env=env)
            self.assertEqual(r.code, 0, r.text + r.errors)
        together = [subprocess.Popen([REGINA, script, self.netmail], env=env) for _ in range(3)]
        self.assertEqual([p.wait(timeout=60) for p in together], [0] * 3)
        self.assertAllDistinct(10)


class Zone(ToolTest):
    def setUp(self):
        super().setUp()
        self.message = self.path("1.msg")
        with open(self.message, "wb") as f:
            f.write(stored_message("Sysop", "Ann", "hi", (229, 100), (229, 200),
                                   b"\x01MSGID: 1:229/200 0001a2b3\rhello\r"))

    def info(self, *args, zone=None):
        env = dict(os.environ)
        env.pop("KELPANTO_ZONE", None)
        if zone is not None:
            env["KELPANTO_ZONE"] = zone
        return run(KELPANTO, "info", "--json", *args, self.message, env=env)

    def test_kelpanto_zone_and_the_option(self):
        cases = [(None, [], "2"), ("1", [], "1"), ("3", [], "3"), ("32767", [], "32767"),
                 ("0", [], "2"), ("32768", [], "2"), ("one", [], "2"), ("", [], "2"),
                 (" 1", [], "2"), ("1", ["--zone", "4"], "4"), (None, ["--zone=1"], "1")]
        for zone, args, expected in cases:
            with self.subTest(zone=zone, args=args):
                r = self.info(*args, zone=zone)
                self.assertEqual(r.code, 0, r.errors)
                got = json.loads(r.text)
                self.assertEqual((got["dest"], got["orig"]),
                                 (expected + ":229/100", expected + ":229/200"))
        env = dict(os.environ, KELPANTO_ZONE="1")
        listed = json.loads(run(KELPANTO, "list", "--json", self.dir, env=env).text)
        self.assertEqual(listed["dest"], "1:229/100")
        listed = json.loads(run(KELPANTO, "list", "--json", "--zone", "3", self.dir, env=env).text)
        self.assertEqual(listed["orig"], "3:229/200")

    def test_a_bad_zone_option_is_wrong_usage(self):
        for value in ("0", "32768", "x", "", "-1", "1x"):
            with self.subTest(value=value):
                self.assertUsage(run(KELPANTO, "info", "--zone", value, self.message), "--zone")
                self.assertUsage(run(KELPANTO, "list", "--zone", value, self.dir), "--zone")

    def test_intl_still_decides(self):
        with open(self.message, "wb") as f:
            f.write(stored_message("Sysop", "Ann", "hi", (229, 100), (229, 200),
                                   b"\x01INTL 3:229/100 4:229/200\rhello\r"))
        got = json.loads(self.info(zone="1").text)
        self.assertEqual((got["dest"], got["orig"]), ("3:229/100", "4:229/200"))


class MsgIdText(ToolTest):
    def test_ends_at_the_line(self):
        cases = [(b"\x01MSGID: 2:50/7 0001a2b3\rhello there, this is text\r", "2:50/7 0001a2b3"),
                 (b"\x01MSGID: 2:50/7\rhello there, this is text\r", "2:50/7"),
                 (b"\x01MSGID: 2:50/7 ab\rhello there, this is text\r", "2:50/7 ab"),
                 (b"\x01MSGID: 2:50/7 \rhello\r", "2:50/7 "),
                 (b"\x01MSGID: 2:50/7\x01PID: x\r", "2:50/7")]
        for body, expected in cases:
            with self.subTest(body=body):
                path = self.path("m.msg")
                with open(path, "wb") as f:
                    f.write(stored_message("a", "b", "c", (50, 20), (50, 7), body))
                r = run(KELPANTO, "info", "--json", path)
                self.assertEqual(r.code, 0, r.errors)
                self.assertEqual(json.loads(r.text)["msgid"], expected)


class WholeAddresses(ToolTest):
    BAD = [("2:50/65556", "over 65535"), ("2:50/65543", "over 65535"),
           ("2:65586/7", "over 65535"), ("65536:1/1", "over 65535"),
           ("2:50/2O", "text follows"), ("2:50/20.1x", "text follows"),
           ("2:50/20/3", "text follows"), ("2:50/20 junk", "text follows"),
           ("2:50/20x", "text follows"), ("0:0/0", "zone 0"),
           ("50/20", "not an address with a zone")]

    def setUp(self):
        super().setUp()
        self.netmail = self.folder("netmail")
        self.index = self.sample_index()

    def test_send_refuses_with_the_reason(self):
        for address, reason in self.BAD:
            for option, role in (("-d", "destination"), ("-o", "origin")):
                with self.subTest(address=address, option=option):
                    args = {"-d": "2:50/20", "-o": "2:50/7"}
                    args[option] = address
                    r = run(KELPANTO, "send", "-d", args["-d"], "-o", args["-o"], "--text", "t",
                            self.netmail)
                    self.assertFailed(r, role, reason, '"' + address + '"')
        self.assertEqual(os.listdir(self.netmail), [])
        batch = b'{"dest":"2:50/65556"}\n'
        r = run(KELPANTO, "send", "--batch", "-o", "2:50/7", self.netmail, stdin=batch)
        self.assertFailed(r, "line 1", "over 65535")
        self.assertEqual(os.listdir(self.netmail), [])
        r = run(KELPANTO, "send", "-d", "2:50/20  ", "-o", " 2:50/7", "--text", "t", self.netmail)
        self.assertEqual(r.code, 0, r.errors)  # blanks around an address are no text

    def test_node_lookups_refuse_with_the_reason(self):
        # 2:250/10 is Sam Sysop's; the wrapped numbers answered for it.
        cases = [("2:250/65546", "over 65535"), ("2:65786/10", "over 65535"),
                 ("2:250/10x", "text follows"), ("2:250/10 sysop", "text follows"),
                 ("0:0/0", "zone 0"), ("250/10", "not an address with a zone")]
        for address, reason in cases:
            with self.subTest(address=address):
                self.assertFailed(run(KELPANTO, "node", self.index, address, "sysop"), reason)
                self.assertFailed(run(KELPANTO, "nodeinfo", self.index, address), reason)
        self.assertEqual(run(KELPANTO, "node", self.index, "2:250/10 ", "sysop").text,
                         "Sam Sysop\n")

    def test_sysinfo_routes(self):
        cases = [("2:50/65556 2:50/7 P", "destination", "over 65535"),
                 ("2:50/20 2:50/7x P", "origin", "text follows"),
                 ("0:0/0 2:50/7 P", "destination", "zone 0"),
                 ("2:50/20 2:50/7 PL extra", "three words", "three words")]
        for route, *words in cases:
            with self.subTest(route=route):
                self.assertFailed(run(KELPANTO, "sysinfo", self.netmail, route), *words)
        self.assertFailed(run(KELPANTO, "sysinfo", "-d", "2:50/20 2:50/9", "-o", "2:50/7",
                              self.netmail), "three words")
        self.assertEqual(os.listdir(self.netmail), [])

    def test_zoneless_is_exit_1_everywhere(self):
        for args in (["send", "-d", "50/20", "-o", "2:50/7", "--text", "t", self.netmail],
                     ["node", self.index, "50/20", "sysop"],
                     ["nodeinfo", self.index, "50/20"],
                     ["sysinfo", self.netmail, "50/20 2:50/7 P"],
                     ["attach", "--outbound", self.netmail, "--zone", "2", "50/20", self.index],
                     ["poll", "--outbound", self.netmail, "--zone", "2", "50/20"],
                     ["request", "--outbound", self.netmail, "--zone", "2", "50/20", "FILES"]):
            with self.subTest(command=args[0]):
                self.assertFailed(run(KELPANTO, *args), "not an address with a zone")


@unittest.skipIf(REGINA is None, "regina is not installed (Debian package regina-rexx)")
class PingRobotInZoneOne(ToolTest):
    """CrashMail writes no INTL for mail within a zone: a zone-1 robot must
    still read the ping as its own and answer the right node."""

    def robot(self, folder, address, zone):
        env = dict(os.environ)
        env["PATH"] = os.path.abspath(TOOLS) + os.pathsep + env.get("PATH", "")
        env["LD_LIBRARY_PATH"] = os.path.dirname(os.path.abspath(LIBRARY))
        env["KELPANTO_PROFILE"] = self.path("profile.ini")
        env.pop("KELPANTO_ZONE", None)
        if zone is not None:
            env["KELPANTO_ZONE"] = zone
        return run(REGINA, os.path.join(EXAMPLES, "ping-robot.rexx"), folder, address, env=env)

    def test_answers_the_right_node(self):
        for zone in ("1", None):  # set by the sysop, or taken from the robot's address
            with self.subTest(zone=zone):
                folder = self.folder("netmail-%s" % zone)
                with open(os.path.join(folder, "1.msg"), "wb") as f:
                    f.write(stored_message("PingRobot", "Ann Other", "ping", (229, 100),
                                           (229, 200), b"\x01MSGID: 1:229/200 0001a2b3\rping?\r"))
                r = self.robot(folder, "1:229/100", zone)
                self.assertEqual(r.code, 0, r.text + r.errors)
                self.assertIn("1 ping(s) answered", r.text)
                pong = json.loads(run(KELPANTO, "info", "--json", "--zone", "1",
                                      os.path.join(folder, "2.msg")).text)
                self.assertEqual((pong["dest"], pong["orig"], pong["subject"]),
                                 ("1:229/200", "1:229/100", "pong"))
                with open(os.path.join(folder, "2.msg"), "rb") as f:
                    data = f.read()
                self.assertIn(b"\x01INTL 1:229/200 1:229/100\r", data)
                self.assertIn(b"\x01REPLY: 1:229/200 0001a2b3\r", data)


if __name__ == "__main__":
    unittest.main()
