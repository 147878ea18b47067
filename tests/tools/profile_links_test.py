"""The usage record in a folder another user can write, as root meets it:
HOME or XDG_CONFIG_HOME under a shared folder where another user has put
profile.ini as a link to a file of root's. The loader runs in a process of
its own through ctypes, as a script's interpreter would load it."""
import os
import stat
import subprocess
import sys
import unittest

from tool_support import ToolTest

LIBRARY = os.environ.get("KELPANTO_LIBRARY", "")
NOBODY = 65534

LOAD = r"""
import ctypes, sys
class RXSTRING(ctypes.Structure):
    _fields_ = [("strlength", ctypes.c_ulong), ("strptr", ctypes.c_char_p)]
lib = ctypes.CDLL(sys.argv[1])
result = RXSTRING(0, None)
sys.exit(lib.RXKELLOADFUNCS(b"RXKELLOADFUNCS", 0, None, b"SESSION", ctypes.byref(result)))
"""


@unittest.skipUnless(os.geteuid() == 0, "only root can give a link to another user")
class PlantedProfile(ToolTest):
    def setUp(self):
        super().setUp()
        self.config = self.folder("shared")  # XDG_CONFIG_HOME
        os.chmod(self.config, 0o1777)
        os.makedirs(os.path.join(self.config, "kelpanto"))
        os.chmod(os.path.join(self.config, "kelpanto"), 0o1777)
        self.profile = os.path.join(self.config, "kelpanto", "profile.ini")
        self.victim = self.path("root-file")
        with open(self.victim, "w") as f:
            f.write("root's own lines\n")
        os.chown(self.victim, 0, 42)
        os.chmod(self.victim, 0o640)
        os.symlink(self.victim, self.profile)

    def load(self):
        env = {k: v for k, v in os.environ.items() if k != "KELPANTO_PROFILE"}
        env["XDG_CONFIG_HOME"] = self.config
        done = subprocess.run([sys.executable, "-c", LOAD, LIBRARY], env=env,
                              capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)

    def victim_state(self):
        with open(self.victim) as f:
            text = f.read()
        st = os.stat(self.victim)
        return text, st.st_uid, st.st_gid, stat.S_IMODE(st.st_mode)

    def test_another_users_link_is_not_followed(self):
        # It once appended the record to root's file and gave it group 0.
        os.lchown(self.profile, NOBODY, NOBODY)
        self.load()
        self.assertEqual(self.victim_state(), ("root's own lines\n", 0, 42, 0o640))
        self.assertTrue(os.path.islink(self.profile))
        self.assertEqual(sorted(os.listdir(self.dir)), ["root-file", "shared"])

    def test_roots_own_link_is_followed_and_the_file_keeps_its_group(self):
        self.load()
        text, uid, gid, mode = self.victim_state()
        self.assertIn("[Quenlor]\nKelpanto=01000400", text)
        self.assertTrue(text.startswith("root's own lines\n"))
        self.assertEqual((uid, gid, mode), (0, 42, 0o640))


if __name__ == "__main__":
    unittest.main()
