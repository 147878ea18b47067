"""The folder the install puts the Regina module links into is the one the
sysop configures (-DKELPANTO_REGINA_MODULE_DIR, as the README's personal
prefix does) or else Regina's own, never the build's folder of links that
the tests and the tour show Regina: with that, a source install and the
Debian packages put libKELPANTO.so where no script looks for it. A fresh
configure of the source, nothing built."""
import os
import shutil
import subprocess
import unittest

from tool_support import EXAMPLES, ToolTest

SOURCE = os.path.dirname(os.path.abspath(EXAMPLES)) if EXAMPLES else ""
CMAKE = shutil.which("cmake")


def cache_entry(build, name):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith(name + ":"):
                return line.rstrip("\n").split("=", 1)[1]
    return None


class ReginaModuleDir(ToolTest):
    def configure(self, *options):
        build = self.path("build")
        r = subprocess.run([CMAKE, "-S", SOURCE, "-B", build, "-DKELPANTO_REGINA_MODULE_LINKS=ON",
                            "-DCMAKE_BUILD_TYPE=Release"] + list(options),
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(r.returncode, 0, r.stdout.decode(errors="replace")[-3000:])
        with open(os.path.join(build, "cmake_install.cmake")) as f:
            install = f.read()
        return build, install

    def setUp(self):
        super().setUp()
        if CMAKE is None or not SOURCE:
            self.skipTest("cmake or the source folder is missing")
        if shutil.which("regina-config") is None and shutil.which("regina") is None:
            self.skipTest("Regina is not installed: configuring finds no module folder")

    def test_by_default_the_links_go_to_reginas_folder(self):
        build, install = self.configure()
        folder = cache_entry(build, "KELPANTO_REGINA_MODULE_DIR")
        self.assertTrue(folder, "configuring found no module folder of Regina's")
        self.assertFalse(folder.startswith(build), folder)
        self.assertIn('set(KELPANTO_REGINA_MODULE_DIR "%s")' % folder, install)
        self.assertNotIn(os.path.join(build, "src", "regina"), install)

    def test_the_configured_folder_is_the_one_installed_into(self):
        modules = self.path("prefix", "lib", "regina")
        build, install = self.configure("-DKELPANTO_REGINA_MODULE_DIR=" + modules)
        self.assertEqual(cache_entry(build, "KELPANTO_REGINA_MODULE_DIR"), modules)
        self.assertIn('set(KELPANTO_REGINA_MODULE_DIR "%s")' % modules, install)
        self.assertNotIn(os.path.join(build, "src", "regina"), install)


if __name__ == "__main__":
    unittest.main()
