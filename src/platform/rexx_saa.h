// The classic REXX SAA external-function interface, as the hosting
// interpreter lays it out on this platform (Regina and ooRexx agree on it).
// Declared here rather than taken from an interpreter's header so that the
// library builds and loads without any interpreter installed.
#pragma once

extern "C" {

struct RXSTRING {
  unsigned long strlength;
  char* strptr;
};

struct SHVBLOCK {
  SHVBLOCK* shvnext;
  RXSTRING shvname;
  RXSTRING shvvalue;
  unsigned long shvnamelen;
  unsigned long shvvaluelen;
  unsigned char shvcode;
  unsigned char shvret;
};

// Variable pool request code: set a variable by its symbolic name.
inline constexpr unsigned char RXSHV_SYSET = 0x03;

using RexxFunctionHandler = unsigned long(const char* name, unsigned long argc, RXSTRING* argv,
                                          const char* queueName, RXSTRING* result);
}
