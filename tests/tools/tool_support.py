"""Running the real binaries from the tests: paths from the environment,
a fresh folder per test, and a result with exit status, output and errors.

Importing this module gives the whole test process a usage record and a home
folder of its own, so that no test counts a load in the user's own record
(~/.config/kelpanto/profile.ini) or leaves anything in the user's home."""
import atexit
import os
import shutil
import subprocess
import tempfile
import unittest

SCRATCH = tempfile.mkdtemp(prefix="kelpanto-tests.")
atexit.register(shutil.rmtree, SCRATCH, ignore_errors=True)
SCRATCH_HOME = os.path.join(SCRATCH, "home")
os.mkdir(SCRATCH_HOME)
os.environ["KELPANTO_PROFILE"] = os.path.join(SCRATCH, "profile.ini")
os.environ["HOME"] = SCRATCH_HOME
os.environ.pop("XDG_CONFIG_HOME", None)

TOOLS = os.environ.get("KELPANTO_TOOLS_DIR", "")
EXAMPLES = os.environ.get("KELPANTO_EXAMPLES_DIR", "")
KELPANTO = os.path.join(TOOLS, "kelpanto")
KELNODEC = os.path.join(TOOLS, "kelnodec")
KELSYSINFO = os.path.join(TOOLS, "kelsysinfo")


class Result:
    def __init__(self, completed):
        self.code = completed.returncode
        self.out = completed.stdout
        self.err = completed.stderr

    @property
    def text(self):
        return self.out.decode("latin-1")

    @property
    def errors(self):
        return self.err.decode("latin-1")


def run(*args, stdin=b"", cwd=None, env=None):
    """The command's result; stdin is the bytes sent to it, or an open file
    (a FIFO, a device, a pipe) it reads for itself."""
    argv = [a if isinstance(a, bytes) else str(a) for a in args]
    given = {"input": stdin} if isinstance(stdin, (bytes, bytearray)) else {"stdin": stdin}
    completed = subprocess.run(argv, capture_output=True, cwd=cwd, env=env, timeout=120,
                               **given)
    return Result(completed)


class ToolTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kelpanto-tools.")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def write(self, name, data):
        """Puts bytes in a file of the test's folder; its path."""
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def folder(self, name):
        p = self.path(name)
        os.makedirs(p, exist_ok=True)
        return p

    def sample_index(self):
        """Compiles the bundled sample nodelist into the test's folder; the
        index's path."""
        index = self.path("nodes.idx")
        r = run(KELNODEC, "-q", "-o", index, os.path.join(EXAMPLES, "nodelist.045"))
        self.assertEqual(r.code, 0, r.errors)
        return index

    def assertUsage(self, result, words):
        self.assertEqual(result.code, 2, result.errors)
        self.assertIn(words, result.errors)
        self.assertIn("--help", result.errors)
        self.assertEqual(result.out, b"")

    def assertFailed(self, result, *words):
        self.assertEqual(result.code, 1, result.errors)
        for w in words:
            self.assertIn(w, result.errors)
