"""Loads the library with ctypes (every symbol bound at once) and calls a few
plain exports: the library must work in a process without an interpreter."""
import ctypes
import os
import sys

library = ctypes.CDLL(sys.argv[1], mode=os.RTLD_NOW)
library.KELCRC32.restype = ctypes.c_uint32
library.KELCRC32.argtypes = [ctypes.c_char_p]
library.KELWILDCARDI.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
failures = 0
for what, actual, expected in [
    ("version", library.KELPANTOVERSION(), 65540),
    ("crc", library.KELCRC32(b"123456789"), 0x340BC6D9),
    ("wildcard", library.KELWILDCARDI(b"*.PKT", b"a.pkt"), 1),
    ("reboot", library.KELREBOOT(0, 0), 110),
]:
    if actual != expected:
        print(f"FAIL: {what} gave {actual}, expected {expected}")
        failures += 1
print(f"{failures} failed")
sys.exit(1 if failures else 0)
