/* The plain exports, called from a C program that has no REXX interpreter. */
#include <stdio.h>

#include "kelpanto.h"

static int failures;

static void expect(const char* what, long long actual, long long expected) {
  if (actual != expected) {
    printf("FAIL: %s gave %lld, expected %lld\n", what, actual, expected);
    ++failures;
  }
}

int main(void) {
  expect("KELPANTOVERSION", KELPANTOVERSION(), 65539);
  expect("KELCRC32 abc", KELCRC32("abc"), 0xCADBBE3D);
  expect("KELCRC32 null", KELCRC32(NULL), 0xFFFFFFFF);
  expect("KELWILDCARDQI", KELWILDCARDQI("*b?D", "abcd"), 1);
  expect("KELWILDCARD null", KELWILDCARD(NULL, "x"), 0);
  printf("%d failed\n", failures);
  return failures != 0;
}
