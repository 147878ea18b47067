"""The systemd units beside examples/nodelist-update.sh: the service runs
the script as its header's cron line does, and systemd's own checker
accepts both units (skipped, saying why, where systemd-analyze is missing
or cannot check units here)."""
import os
import re
import shutil
import sys
import unittest

from tool_support import EXAMPLES, ToolTest, run

UNITS = os.path.join(EXAMPLES, "systemd")
SERVICE = "kelpanto-nodelist.service"
TIMER = "kelpanto-nodelist.timer"
INSTALLED_SCRIPT = "/usr/local/bin/nodelist-update.sh"
ANALYZE = shutil.which("systemd-analyze")


def read(path):
    with open(path) as f:
        return f.read()


def setting(text, key):
    found = re.findall(r"^%s=(.*)$" % re.escape(key), text, re.M)
    return found[-1] if found else None


class SystemdUnits(ToolTest):
    def test_the_service_runs_the_scripts_cron_line(self):
        service = read(os.path.join(UNITS, SERVICE))
        self.assertEqual(setting(service, "Type"), "oneshot")
        command = setting(service, "ExecStart")
        self.assertIsNotNone(command)
        # The script's header gives the same command for cron.
        cron = re.search(r"^#.*\*\s+(%s .*)$" % re.escape(INSTALLED_SCRIPT),
                         read(os.path.join(EXAMPLES, "nodelist-update.sh")), re.M)
        self.assertIsNotNone(cron)
        self.assertEqual(command, cron.group(1).strip())
        timer = read(os.path.join(UNITS, TIMER))
        # Without Unit= a timer starts the service of its own name.
        self.assertIsNone(setting(timer, "Unit"))
        self.assertEqual(setting(timer, "WantedBy"), "timers.target")

    def test_systemd_accepts_both_units(self):
        if ANALYZE is None:
            self.skipTest("systemd-analyze is not installed")
        # A unit that is plainly right tells whether units can be checked here.
        probe = self.path("kelpanto-probe.service")
        with open(probe, "w") as f:
            f.write("[Service]\nType=oneshot\nExecStart=/bin/true\n")
        if run(ANALYZE, "verify", probe).code != 0:
            self.skipTest("systemd-analyze cannot check units here")
        # The script where the service expects it installed, here the example.
        script = os.path.join(EXAMPLES, "nodelist-update.sh")
        with open(os.path.join(UNITS, SERVICE)) as f:
            service = f.read().replace(INSTALLED_SCRIPT, script)
        with open(self.path(SERVICE), "w") as f:
            f.write(service)
        shutil.copy(os.path.join(UNITS, TIMER), self.path(TIMER))
        r = run(ANALYZE, "verify", self.path(TIMER), self.path(SERVICE))
        self.assertEqual(r.code, 0, r.errors)
        self.assertNotIn(SERVICE + ":", r.errors)
        self.assertNotIn(TIMER + ":", r.errors)


if __name__ == "__main__":
    sys.exit(unittest.main())
