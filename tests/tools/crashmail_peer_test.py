"""Kelpanto beside Debian's CrashMail, for real: a message written with the
letters the README gives is exported by "crashmail SCAN" into a packet, that
packet tossed by "crashmail TOSSDIR" at the other end is read back by
"kelpanto info" and "kelpanto export", and nothing is lost on the way.
Skipped, with the reason printed, where crashmail is not installed."""
import glob
import json
import os
import shutil
import unittest

from tool_support import KELPANTO, ToolTest, run

CRASHMAIL = shutil.which("crashmail")


def prefs(root, aka, link, extra=""):
    """A CrashMail setup of one system, kept inside root."""
    for sub in ("inbound", "outbound", "tmp", "netmail", "bad", "toss"):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    path = os.path.join(root, "crashmail.prefs")
    with open(path, "w") as f:
        f.write("""SYSOP "Sam Sysop"
LOGFILE "{r}/crashmail.log"
LOGLEVEL 6
DUPEFILE "{r}/dupes" 200
DUPEMODE IGNORE
DEFAULTZONE 2
INBOUND "{r}/inbound"
OUTBOUND "{r}/outbound"
TEMPDIR "{r}/tmp"
CREATEPKTDIR "{r}/tmp"
PACKETDIR "{r}/outbound"
STATSFILE "{r}/stats"
AKA {aka}
NODE {link} "" ""
ROUTE "*:*/*.*" "{link}" {aka}
MSG_HIGHWATER
NETMAIL "NETMAIL" {aka} MSG "{r}/netmail"
AREA "BAD" {aka} MSG "{r}/bad"
{extra}""".format(r=root, aka=aka, link=link, extra=extra))
    return path


@unittest.skipIf(CRASHMAIL is None, "crashmail is not installed (Debian package crashmail)")
class CrashMailPeer(ToolTest):
    def crashmail(self, settings, *args):
        r = run(CRASHMAIL, "SETTINGS", settings, *args)
        self.assertEqual(r.code, 0, r.text + r.errors)
        return r

    def test_round_trip_through_two_crashmail_systems(self):
        ours = self.path("ours")
        theirs = self.path("theirs")
        our_prefs = prefs(ours, "2:50/7", "2:50/20")
        their_prefs = prefs(theirs, "2:50/20", "2:50/7")
        netmail = os.path.join(ours, "netmail")

        text = "Hello from a shell script.\rSecond line \u00e9.\r"
        messages = [{"to": "Sysop", "from": "Robot", "subject": "Ping %d" % i, "attributes": "PL",
                     "pid": "kelpanto test", "text": text} for i in range(1, 4)]
        data = "".join(json.dumps(m) + "\n" for m in messages).encode()
        # As the README advises: 1.msg is left to the tosser's high-water record.
        r = run(KELPANTO, "send", "--batch", "--leave-1msg", "-d", "2:50/20", "-o", "2:50/7",
                netmail, stdin=data)
        self.assertEqual(r.code, 0, r.errors)
        self.assertEqual([os.path.basename(p) for p in r.text.split()], ["2.msg", "3.msg", "4.msg"])

        log = self.crashmail(our_prefs, "SCAN").text
        self.assertIn("3 messages exported", log)
        packets = glob.glob(os.path.join(ours, "outbound", "*.out"))
        self.assertEqual(len(packets), 1, os.listdir(os.path.join(ours, "outbound")))
        # Our messages are still there: the high-water record took 1.msg.
        for n in (2, 3, 4):
            self.assertTrue(os.path.exists(os.path.join(netmail, "%d.msg" % n)))

        shutil.copy(packets[0], os.path.join(theirs, "toss", "00000001.pkt"))
        self.crashmail(their_prefs, "TOSSDIR", os.path.join(theirs, "toss"))
        tossed = sorted(glob.glob(os.path.join(theirs, "netmail", "*.msg")),
                        key=lambda p: int(os.path.basename(p).split(".")[0]))
        r = run(KELPANTO, "info", "--json", *tossed)
        self.assertEqual(r.code, 0, r.errors)
        received = [json.loads(line) for line in r.text.splitlines()]
        received = [m for m in received if m["subject"].startswith("Ping")]
        self.assertEqual([m["subject"] for m in received], ["Ping 1", "Ping 2", "Ping 3"])
        for message in received:
            self.assertEqual((message["to"], message["from"]), ("Sysop", "Robot"))
            self.assertEqual((message["dest"], message["orig"]), ("2:50/20", "2:50/7"))
            self.assertTrue(message["msgid"].startswith("2:50/7 "))
            body = run(KELPANTO, "export", "--lf", message["file"]).out
            self.assertEqual(body, b"Hello from a shell script.\nSecond line \xe9.\n")

    def test_without_the_advice_the_first_message_is_lost(self):
        # Why the README says so: CrashMail never exports 1.msg and puts its
        # high-water record there.
        ours = self.path("ours")
        our_prefs = prefs(ours, "2:50/7", "2:50/20")
        netmail = os.path.join(ours, "netmail")
        for subject in ("First", "Second"):
            r = run(KELPANTO, "send", "-d", "2:50/20", "-o", "2:50/7", "-a", "PL", "-s", subject,
                    netmail)
            self.assertEqual(r.code, 0, r.errors)
        log = self.crashmail(our_prefs, "SCAN").text
        self.assertIn("1 message exported", log)
        self.assertIn("Exporting message #2", log)
        info = json.loads(run(KELPANTO, "info", "--json", os.path.join(netmail, "1.msg")).text)
        self.assertNotEqual(info["subject"], "First")  # overwritten by the high-water record

    def send(self, netmail, subject, *extra):
        r = run(KELPANTO, "send", "-d", "2:50/20", "-o", "2:50/7", "-s", subject, *extra, netmail)
        self.assertEqual(r.code, 0, r.errors)
        return os.path.basename(r.text.strip())

    def test_a_placeholder_keeps_1msg_for_the_record(self):
        # A scan of an empty folder writes no record, so it leaves 1.msg to
        # the next message; a placeholder without L is never sent and takes
        # the record in its place, and the messages after it all leave.
        ours = self.path("ours")
        our_prefs = prefs(ours, "2:50/7", "2:50/20")
        netmail = os.path.join(ours, "netmail")
        self.crashmail(our_prefs, "SCAN")
        self.assertEqual(os.listdir(netmail), [])
        r = run(KELPANTO, "send", "-d", "2:50/7", "-o", "2:50/7", "-t", "CrashMail", "-s",
                "high-water record", netmail)
        self.assertEqual(r.text, os.path.join(netmail, "1.msg") + "\n", r.errors)
        self.assertEqual([self.send(netmail, s, "-a", "PL") for s in ("A", "B")],
                         ["2.msg", "3.msg"])
        log = self.crashmail(our_prefs, "SCAN").text
        self.assertIn("2 messages exported", log)
        subjects = [json.loads(line)["subject"] for line in
                    run(KELPANTO, "list", "--json", netmail).text.splitlines()]
        self.assertEqual(subjects[1:], ["A", "B"])

    def test_kill_sent_beside_the_record_leaves_the_next_message_unsent(self):
        # Why the README warns against K where CrashMail deletes what it
        # sent: the next message takes the deleted one's number again, which
        # is not above the record, and CrashMail never exports it.
        ours = self.path("ours")
        our_prefs = prefs(ours, "2:50/7", "2:50/20", extra="ALLOWKILLSENT\n")
        netmail = os.path.join(ours, "netmail")
        self.assertEqual(self.send(netmail, "First", "--leave-1msg", "-a", "PLK"), "2.msg")
        self.assertIn("1 message exported", self.crashmail(our_prefs, "SCAN").text)
        self.assertFalse(os.path.exists(os.path.join(netmail, "2.msg")))
        self.assertEqual(self.send(netmail, "Second", "--leave-1msg", "-a", "PLK"), "2.msg")
        self.assertIn("No messages exported", self.crashmail(our_prefs, "SCAN").text)
        self.assertTrue(os.path.exists(os.path.join(netmail, "2.msg")))

    def test_a_message_without_the_local_letter_stays_home(self):
        ours = self.path("ours")
        our_prefs = prefs(ours, "2:50/7", "2:50/20")
        netmail = os.path.join(ours, "netmail")
        for letters in ("PK", "PL"):
            r = run(KELPANTO, "send", "--leave-1msg", "-d", "2:50/20", "-o", "2:50/7", "-a",
                    letters, "-s", letters, netmail)
            self.assertEqual(r.code, 0, r.errors)
        log = self.crashmail(our_prefs, "SCAN").text
        self.assertIn("1 message exported", log)
        self.assertIn("Exporting message #3", log)


if __name__ == "__main__":
    if CRASHMAIL is None:
        # 77 tells CTest the test was skipped, so it is not counted as passed.
        print("skipped: crashmail is not installed (Debian package crashmail)")
        raise SystemExit(77)
    unittest.main()
