"""Kelpanto's outbound read by the real binkd: two binkd systems on
127.0.0.1, ports chosen free at run time, each with its own configuration
and folders in a temporary folder (nothing of /etc/binkd is used). Node A
queues with "kelpanto attach", RxKelAttachFile, poll and request; "binkd -p"
at A calls B; what arrives at B is checked, and "kelpanto outbound" explains
held and failed nodes from binkd's own .hld and .try files. B's server is
ended by its pid. Skipped, with the reason printed, where binkd is missing."""
import filecmp
import os
import shutil
import signal
import socket
import subprocess
import time
import unittest

from tool_support import EXAMPLES, KELPANTO, ToolTest, run

BINKD = shutil.which("binkd") or ("/usr/sbin/binkd" if os.access("/usr/sbin/binkd", os.X_OK)
                                  else None)
REGINA = shutil.which("regina")
LIBRARY = os.environ.get("KELPANTO_LIBRARY", "")

A, B, C = "2:5000/1", "2:5000/2", "2:5000/3"
B_FLOW, C_FLOW = "13880002", "13880003"


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(condition, timeout=30.0):
    """Polls condition until it holds or the generous timeout passes."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def binkd_environment():
    # binkd is not built with the sanitizer: its runtime stays out of it.
    env = dict(os.environ)
    env.pop("LD_PRELOAD", None)
    return env


class BinkdPeer(ToolTest):
    def system(self, name, address, nodes, extra=""):
        root = self.folder(name)
        for sub in ("out", "in", "tmp"):
            os.makedirs(os.path.join(root, sub), exist_ok=True)
        port = free_port()
        lines = ["domain fidonet {r}/out 2", "address {a}@fidonet", "sysname \"{n}\"",
                 "sysop \"Sam Sysop\"", "location \"Test\"", "nodeinfo 115200,TCP,BINKP",
                 "bindaddr 127.0.0.1", "listen 127.0.0.1:{p}", "inbound {r}/in",
                 "temp-inbound {r}/tmp",
                 "log {r}/binkd.log", "loglevel 6", "conlog 0", "pid-file {r}/binkd.pid",
                 "timeout 20s", "call-delay 1s", "rescan-delay 1s"]
        text = "\n".join(lines).format(r=root, a=address, n=name, p=port) + "\n" + extra
        for node, node_port in nodes:
            text += "node %s@fidonet 127.0.0.1:%d -\n" % (node, node_port)
        config = os.path.join(root, "binkd.cfg")
        with open(config, "w") as f:
            f.write(text)
        return root, config, port

    def setUp(self):
        super().setUp()
        self.b_port = free_port()
        closed_port = free_port()  # nothing ever listens there
        self.a, self.a_config, self.a_port = self.system(
            "a", A, [(B, self.b_port), (C, closed_port)], "try 2\nhold 1h\n")
        self.b, self.b_config, _ = self.system("b", B, [])
        # B's own port is the one A calls.
        with open(self.b_config) as f:
            text = f.read()
        with open(self.b_config, "w") as f:
            f.write(text.replace("127.0.0.1:%d\n" % _, "127.0.0.1:%d\n" % self.b_port).replace(
                "\nbindaddr", "\nnode %s@fidonet 127.0.0.1:%d -\nbindaddr" % (A, self.a_port), 1))
        self.server = subprocess.Popen([BINKD, "-s", self.b_config], stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       cwd=self.b, env=binkd_environment())
        self.addCleanup(self.end_server)
        self.assertTrue(wait_for(self.b_listens), "binkd at B does not listen")
        # iport alone would make binkd listen on every interface ("*:port").
        listening = "listen on 127.0.0.1:%d" % self.b_port
        self.assertTrue(wait_for(lambda: listening in self.b_log()), self.b_log())
        self.out = os.path.join(self.a, "out")
        self.b_in = os.path.join(self.b, "in")

    def b_log(self):
        with open(os.path.join(self.b, "binkd.log"), encoding="latin-1") as f:
            return f.read()

    def b_listens(self):
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
            return s.connect_ex(("127.0.0.1", self.b_port)) == 0

    def end_server(self):
        if self.server.poll() is None:
            os.kill(self.server.pid, signal.SIGTERM)
            try:
                self.server.wait(timeout=20)
            except subprocess.TimeoutExpired:
                os.kill(self.server.pid, signal.SIGKILL)
                self.server.wait()

    def call_out(self):
        """binkd at A: calls every node with mail or a poll, once, and quits."""
        completed = subprocess.run([BINKD, "-p", self.a_config], stdin=subprocess.DEVNULL,
                                   capture_output=True, timeout=120, cwd=self.a,
                                   env=binkd_environment())
        self.assertEqual(completed.returncode, 0, completed.stderr)

    def kelpanto(self, *args):
        r = run(KELPANTO, args[0], "--binkd-config", self.a_config, *args[1:], cwd=self.dir)
        self.assertEqual(r.code, 0, r.errors)
        return r

    def payload(self, name, size):
        path = self.path(name)
        with open(path, "wb") as f:
            f.write(os.urandom(size))
        keep = self.path(name + ".expected")
        shutil.copyfile(path, keep)
        return path, keep

    def call_record(self, flow):
        path = os.path.join(self.out, flow + ".try")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            data = f.read()
        return (int.from_bytes(data[0:2], "little"), int.from_bytes(data[2:4], "little"),
                data[5:5 + data[4]].decode("latin-1"))

    def node_lines(self):
        return run(KELPANTO, "outbound", "--binkd-config", self.a_config).text.splitlines()

    def test_attached_files_arrive_whole_and_their_sources_go(self):
        first, first_copy = self.payload("first.bin", 300000)
        second, second_copy = self.payload("second.bin", 70000)
        self.kelpanto("attach", "--delete", B + "@fidonet", first)
        if REGINA is not None and LIBRARY:
            script = self.path("attach.rexx")
            with open(script, "w") as f:
                f.write("call RxFuncAdd 'RxKelLoadFuncs', 'KELPANTO', 'RxKelLoadFuncs'\n"
                        "call RxKelLoadFuncs\n"
                        "say RxKelAttachFile('%s', 2, '%s', '%s', 'N', 'DELETE')\n"
                        % (self.out, B, second))
            # Regina looks in REGINA_ADDON_DIR first: this build's library,
            # whatever an installed package puts in Regina's own folder.
            modules = self.folder("modules")
            os.symlink(LIBRARY, os.path.join(modules, "libKELPANTO.so"))
            env = dict(os.environ, KELPANTO_PROFILE=self.path("profile.ini"),
                       REGINA_ADDON_DIR=modules, LD_LIBRARY_PATH=os.path.dirname(LIBRARY))
            r = run(REGINA, script, env=env)
            self.assertEqual(r.text.strip(), "OK", r.errors)
        else:
            print("RxKelAttachFile part skipped: regina or the library path is missing")
            self.kelpanto("attach", "--delete", B, second)
        self.call_out()
        for name, expected in (("first.bin", first_copy), ("second.bin", second_copy)):
            arrived = os.path.join(self.b_in, name)
            self.assertTrue(wait_for(lambda: os.path.exists(arrived)), name + " did not arrive")
            self.assertTrue(filecmp.cmp(arrived, expected, shallow=False), name + " differs")
        self.assertTrue(wait_for(lambda: not os.path.exists(first) and not os.path.exists(second)),
                        "binkd did not delete the sources")
        self.assertFalse(os.path.exists(os.path.join(self.out, B_FLOW + ".flo")))
        good, failed, text = self.call_record(B_FLOW)
        self.assertEqual((failed, text), (0, "CONNECT/BND"))
        self.assertGreaterEqual(good, 1)
        # After good sessions, queued work for B is never reported as failed.
        self.kelpanto("attach", "--flavour", "hold", B, first_copy)
        lines = [l for l in self.node_lines() if l.startswith(B + " ")]
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("on hold", lines[0])
        self.assertNotIn("fail", lines[0])
        self.assertNotIn("error", lines[0])

    def test_a_poll_makes_a_call(self):
        self.kelpanto("poll", B)
        self.assertTrue(os.path.exists(os.path.join(self.out, B_FLOW + ".dlo")))
        self.call_out()
        self.assertTrue(wait_for(lambda: self.call_record(B_FLOW) is not None))
        self.assertEqual(self.call_record(B_FLOW), (1, 0, "CONNECT/BND"))
        self.assertFalse(os.path.exists(os.path.join(self.out, B_FLOW + ".dlo")))
        with open(os.path.join(self.b, "binkd.log"), encoding="latin-1") as f:
            self.assertIn("from %s@fidonet, OK" % A, f.read())

    def test_a_request_reaches_the_other_node(self):
        self.kelpanto("request", B, "FILES", "NODELIST.Z*")
        self.call_out()

        def arrived():
            for name in os.listdir(self.b_in):
                if name.lower().endswith(".req"):
                    with open(os.path.join(self.b_in, name), "rb") as f:
                        return f.read()
            return None

        self.assertTrue(wait_for(lambda: arrived() is not None), "no .req arrived")
        self.assertEqual(arrived(), b"FILES\nNODELIST.Z*\n")

    def test_a_flow_file_is_not_read_while_its_flag_is_held(self):
        payload, payload_copy = self.payload("late.bin", 50000)
        flag = os.path.join(self.out, B_FLOW + ".bsy")
        flow = os.path.join(self.out, B_FLOW + ".flo")
        # Another writer holds the flag and has written half its line.
        fd = os.open(flag, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        os.write(fd, b"%d\n" % os.getpid())
        os.close(fd)
        half = ("^" + payload)[: len(payload) // 2]
        with open(flow, "w") as f:
            f.write(half)
        # kelpanto itself answers busy and leaves everything as it is.
        r = run(KELPANTO, "attach", "--binkd-config", self.a_config, B, payload_copy)
        self.assertEqual(r.code, 1, r.errors)
        self.call_out()
        with open(flow) as f:
            self.assertEqual(f.read(), half)
        self.assertEqual(os.listdir(self.b_in), [])
        self.assertTrue(os.path.exists(flag))
        # The line complete and the flag gone, binkd sends the file.
        with open(flow, "w") as f:
            f.write("^" + payload + "\n")
        os.remove(flag)
        self.call_out()
        arrived = os.path.join(self.b_in, "late.bin")
        self.assertTrue(wait_for(lambda: os.path.exists(arrived)), "late.bin did not arrive")
        self.assertTrue(filecmp.cmp(arrived, payload_copy, shallow=False))
        self.assertFalse(os.path.exists(payload))

    def test_outbound_explains_failed_and_held_nodes(self):
        self.kelpanto("poll", C)
        self.call_out()
        self.assertTrue(wait_for(lambda: self.call_record(C_FLOW) is not None))
        self.assertEqual(self.call_record(C_FLOW), (0, 1, "Connection refused"))
        lines = [l for l in self.node_lines() if l.startswith(C + " ")]
        self.assertEqual(len(lines), 1, self.node_lines())
        self.assertIn("failed 1 time, last error: Connection refused", lines[0])
        # The second failure reaches "try 2": binkd holds the node.
        self.call_out()
        self.assertTrue(wait_for(lambda: os.path.exists(os.path.join(self.out, C_FLOW + ".hld"))))
        with open(os.path.join(self.out, C_FLOW + ".hld")) as f:
            held_until = int(f.read().strip())
        self.assertGreater(held_until, time.time())
        self.assertEqual(self.call_record(C_FLOW), (0, 0, "Connection refused"))
        lines = [l for l in self.node_lines() if l.startswith(C + " ")]
        self.assertIn("held until", lines[0])
        self.assertIn("last error: Connection refused", lines[0])
        r = run(KELPANTO, "outbound", "--json", "--binkd-config", self.a_config)
        import json
        nodes = {n["address"]: n for n in map(json.loads, r.text.splitlines())}
        self.assertEqual(nodes[C]["helduntil"], held_until)
        self.assertEqual(nodes[C]["error"], "Connection refused")

    def test_the_example_sends_a_file(self):
        payload, payload_copy = self.payload("example.bin", 20000)
        env = dict(os.environ, KELPANTO=KELPANTO, BINKD_CONFIG=self.a_config, WAIT="5")
        r = run("sh", os.path.join(EXAMPLES, "send-file.sh"), B + "@fidonet", payload, env=env)
        self.assertEqual(r.code, 0, r.errors)
        self.assertTrue(os.path.exists(os.path.join(self.out, B_FLOW + ".clo")))
        self.call_out()
        arrived = os.path.join(self.b_in, "example.bin")
        self.assertTrue(wait_for(lambda: os.path.exists(arrived)), "example.bin did not arrive")
        self.assertTrue(filecmp.cmp(arrived, payload_copy, shallow=False))
        self.assertFalse(os.path.exists(payload))
        r = run("sh", os.path.join(EXAMPLES, "send-file.sh"), B, env=env)
        self.assertEqual(r.code, 2)


if __name__ == "__main__":
    if BINKD is None:
        # 77 tells CTest the test was skipped, so it is not counted as passed.
        print("skipped: binkd is not installed (Debian package binkd)")
        raise SystemExit(77)
    unittest.main()
