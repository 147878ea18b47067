"""The tool tests run with a usage record and a home folder of their own:
a script a test runs counts its load there, never in the user's record."""
import os
import shutil
import unittest

import tool_support
from tool_support import EXAMPLES, TOOLS, ToolTest, run

REGINA = shutil.which("regina")
LIBRARY = os.environ.get("KELPANTO_LIBRARY", "")


class ScratchHome(ToolTest):
    def test_the_record_and_the_home_are_scratch_folders(self):
        profile = os.environ.get("KELPANTO_PROFILE", "")
        self.assertEqual(os.path.dirname(profile), tool_support.SCRATCH)
        self.assertEqual(os.environ.get("HOME"), tool_support.SCRATCH_HOME)
        self.assertNotIn("XDG_CONFIG_HOME", os.environ)

    @unittest.skipIf(REGINA is None, "regina is not installed (Debian package regina-rexx)")
    def test_an_example_script_counts_its_load_in_the_scratch_record(self):
        folder = self.folder("netmail")
        profile = os.environ["KELPANTO_PROFILE"]
        env = dict(os.environ)
        env["PATH"] = os.path.abspath(TOOLS) + os.pathsep + env.get("PATH", "")
        env["LD_LIBRARY_PATH"] = os.path.dirname(os.path.abspath(LIBRARY))
        r = run(REGINA, os.path.join(EXAMPLES, "netmail-list.rexx"), folder, env=env)
        self.assertEqual(r.code, 0, r.text + r.errors)
        with open(profile, "rb") as f:
            self.assertIn(b"Kelpanto=", f.read())
        self.assertEqual(os.listdir(tool_support.SCRATCH_HOME), [])


if __name__ == "__main__":
    unittest.main()
