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
// What the pool says of a request. Its answer is the OR of every block's
// shvret, or RXSHV_NOAVL when there is no pool to ask. A new variable
// (RXSHV_NEWV) is set as well as an old one.
inline constexpr unsigned char RXSHV_NEWV = 0x01;
inline constexpr unsigned char RXSHV_BADN = 0x08;   // not a valid variable name
inline constexpr unsigned char RXSHV_MEMFL = 0x10;  // no memory
inline constexpr unsigned char RXSHV_BADF = 0x80;   // not a valid request
inline constexpr unsigned long RXSHV_NOAVL = 144;

using RexxFunctionHandler = unsigned long(const char* name, unsigned long argc, RXSTRING* argv,
                                          const char* queueName, RXSTRING* result);
}
