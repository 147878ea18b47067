/* A program as a user writes one against an installed Kelpanto: the header
   from the include folder, the library by its name, nothing from the source
   tree. Exits 0 when the library answers as documented. */
#include <kelpanto.h>
#include <stdio.h>

int main(void) {
  uint32_t version = KELPANTOVERSION();
  uint32_t crc = KELCRC32("abc");
  int match = KELWILDCARDI("*.PKT", "inbound.pkt");
  printf("version %u.%u, CRC %08X, match %d\n", (unsigned)(version >> 16),
         (unsigned)(version & 0xFFFF), (unsigned)crc, match);
  return version == 65540 && crc == 0xCADBBE3D && match == KELWILDCARD_MATCH &&
                 KELMAXMSG("no/such/folder") == KELMAXMSG_UNREADABLE
             ? 0
             : 1;
}
