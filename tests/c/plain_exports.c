/* Every plain export, called the way a C program calls them: linked against
   the library, in a process that has no REXX interpreter. Usage:
   plain_exports_from_c WORK-FOLDER (an empty folder the test may fill). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "kelpanto.h"

static int failures;

static void expect(const char* what, long long actual, long long expected) {
  if (actual != expected) {
    printf("FAIL: %s gave %lld, expected %lld\n", what, actual, expected);
    ++failures;
  }
}

static void expectText(const char* what, const char* actual, const char* expected) {
  if (actual == NULL || strcmp(actual, expected) != 0) {
    printf("FAIL: %s gave [%s], expected [%s]\n", what, actual ? actual : "(null)", expected);
    ++failures;
  }
}

static void path(char* out, size_t size, const char* folder, const char* name) {
  int n = snprintf(out, size, "%s/%s", folder, name);
  if (n < 0 || (size_t)n >= size) {
    puts("FAIL: work folder path too long");
    exit(2);
  }
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const char* work = argv[1];
  char net[4096], inbound[4096], text[4096], expectedPath[4096];
  path(net, sizeof net, work, "netmail");
  path(inbound, sizeof inbound, work, "inbound");
  path(text, sizeof text, work, "text.txt");
  mkdir(net, 0755);
  mkdir(inbound, 0755);

  expect("KELPANTOVERSION", KELPANTOVERSION(), 65540);
  expect("KELPANTO_VERSION_NUMBER", KELPANTO_VERSION_NUMBER, 65540);
  expect("KELPANTO_VERSION_MAJOR", KELPANTO_VERSION_MAJOR, 1);
  expect("KELPANTO_VERSION_MINOR", KELPANTO_VERSION_MINOR, 4);
  expectText("KELPANTO_VERSION_TEXT", KELPANTO_VERSION_TEXT, "1.4");
  expect("KELCRC32 abc", KELCRC32("abc"), 0xCADBBE3D);
  expect("KELCRC32 null", KELCRC32(NULL), 0xFFFFFFFF);
  expect("KELWILDCARDQI", KELWILDCARDQI("*b?D", "abcd"), 1);
  expect("KELWILDCARD null", KELWILDCARD(NULL, "x"), 0);

  expect("KELMAXMSG empty", KELMAXMSG(net), 0);
  const char* written = KELSENDMAIL(net, "Sysop", "C program", "2:50/20", "2:50/7.1", "Hello", NULL,
                                    "PK", "plain test", "Hello\r");
  path(expectedPath, sizeof expectedPath, net, "1.msg");
  expectText("KELSENDMAIL", written, expectedPath);
  expect("KELSENDMAIL no zone",
         KELSENDMAIL(net, "a", "b", "50/20", "2:50/7", "s", NULL, NULL, NULL, "x") == NULL, 1);
  expect("KELMAXMSG one", KELMAXMSG(net), 1);

  char to[37], from[37], subject[73], msgId[50], pid[100], dest[24], orig[24], attr[32];
  expect("KELMSGINFO", KELMSGINFO(expectedPath, to, from, subject, msgId, pid, dest, orig, attr),
         0);
  expectText("to", to, "Sysop");
  expectText("from", from, "C program");
  expectText("destination", dest, "2:50/20");
  expectText("origin", orig, "2:50/7.1");
  expectText("attributes", attr, "PK");
  expectText("PID", pid, "plain test");
  expect("KELMSGINFO missing", KELMSGINFO("no/such.msg", to, 0, 0, 0, 0, 0, 0, 0), 1);

  expect("KELWRITEMSGTOFILE", KELWRITEMSGTOFILE(expectedPath, text, 0), 0);
  FILE* exported = fopen(text, "rb");
  char content[32] = {0};
  size_t got = exported ? fread(content, 1, sizeof content, exported) : 0;
  if (exported) fclose(exported);
  expect("exported size", (long long)got, 8);
  expect("exported text", memcmp(content, "Hello\r\n\0", 8), 0);

  expect("KELMOVEFILETO", KELMOVEFILETO(text, inbound), 1);
  expect("KELWRITEMSGTOFILE again", KELWRITEMSGTOFILE(expectedPath, text, 1), 0);
  expect("KELPANTOMOVEFILETO copy", KELPANTOMOVEFILETO(text, 0, inbound), 1);
  char placed[4096];
  struct stat st;
  path(placed, sizeof placed, inbound, "text.000");
  expect("second copy under a new name", stat(placed, &st), 0);
  expect("copy kept its source", stat(text, &st), 0);

  expect("KELPANTOSENDSYSINFO", KELPANTOSENDSYSINFO(net, 0, "2:50/20 2:50/7 PK"), 0);
  expect("KELPANTOSENDSYSINFO two words", KELPANTOSENDSYSINFO(net, 0, "2:50/20 2:50/7"), 1);
  expect("KELMAXMSG report", KELMAXMSG(net), 2);
  expect("KELREBOOT", KELREBOOT(0, 0), 110);

  /* Null pointers wherever a pointer goes: a defined failure, never a crash. */
  expect("KELMAXMSG null", KELMAXMSG(NULL), -1);
  expect("KELSENDMAIL nulls",
         KELSENDMAIL(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL) == NULL, 1);
  expect("KELSENDMAIL null body",
         KELSENDMAIL(net, NULL, NULL, "2:50/20", "2:50/7", NULL, NULL, NULL, NULL, NULL) != NULL,
         1);
  expect("KELMSGINFO nulls", KELMSGINFO(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), 1);
  expect("KELWRITEMSGTOFILE nulls", KELWRITEMSGTOFILE(NULL, NULL, 0), 1);
  expect("KELMOVEFILETO nulls", KELMOVEFILETO(NULL, NULL), 0);
  expect("KELPANTOMOVEFILETO nulls", KELPANTOMOVEFILETO(NULL, 1, NULL), 0);
  expect("KELPANTOSENDSYSINFO null route", KELPANTOSENDSYSINFO(net, 0, NULL), 1);
  expect("KELWILDCARDQ nulls", KELWILDCARDQ(NULL, NULL), 0);

  printf("%d failed\n", failures);
  return failures != 0;
}
