/*
 * kelpanto.h: the plain exports of the Kelpanto library, for C and C++
 * programs. Link with -lkelpanto (libkelpanto.so.1): `pkg-config --cflags
 * --libs kelpanto`, or find_package(Kelpanto 1.3) and Kelpanto::kelpanto in
 * CMake. The reference is kelpanto(3).
 *
 * Every function takes NUL-terminated 8-bit strings and plain numbers and
 * answers with a number or a pointer; none of them throws, allocates memory
 * for the caller or keeps a file open after it returns. The REXX functions
 * (RxKel...) are reached through the interpreter, not through this header;
 * kelpanto(7) describes them. The result numbers have names below, beside
 * each function; the numbers themselves never change.
 *
 * Threads: every function runs to completion on the calling thread, and any
 * of them may be called from several threads at once. The library keeps two
 * things between calls, both made safe for threads: the path KELSENDMAIL
 * returns is the calling thread's own and stays valid and unchanged until
 * the next successful KELSENDMAIL on the same thread (copy it before handing
 * it to another thread), and the MSGID serial is taken atomically, so no two
 * messages written by one process share a serial. Two threads that write
 * into one folder, or place files into one folder, never get the same
 * message number or file name.
 */
#ifndef KELPANTO_H
#define KELPANTO_H

#include <stdint.h>

#include "kelpanto_version.h"

#if defined(__GNUC__)
#define KELPANTO_API __attribute__((visibility("default")))
#else
#define KELPANTO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Version ------------------------------------------------------------ */

/* The version of the library that runs, as a number: major in the high 16
 * bits, minor in the low 16 bits; KELPANTO_VERSION_NUMBER for the library
 * these headers come with. */
KELPANTO_API uint32_t KELPANTOVERSION(void);

/* ---- Text utilities ----------------------------------------------------- */

/* CRC-32 of the string's bytes up to its NUL: the reflected IEEE 802.3
 * polynomial started at 0xFFFFFFFF and, unlike zlib, not complemented at the
 * end ("abc" gives 0xCADBBE3D). A null pointer gives 0xFFFFFFFF, as the empty
 * string does. */
KELPANTO_API uint32_t KELCRC32(const char* text);

/* Results of the four wildcard functions. */
#define KELWILDCARD_NO_MATCH 0
#define KELWILDCARD_MATCH 1
#define KELWILDCARD_NO_MEMORY 2 /* the Q forms only */

/* Wildcard matches of string against pattern: "*" is any run of characters.
 * The ...Q forms also take "?" as exactly one character; the ...I forms
 * ignore the case of the letters a to z. Each pattern is walked once, left to
 * right, without going back: the text after a star is matched at its first
 * occurrence. Results: 1 match, 0 no match (also for a null argument), and for
 * the Q forms 2 when no memory could be had. */
KELPANTO_API int32_t KELWILDCARD(const char* pattern, const char* string);
KELPANTO_API int32_t KELWILDCARDI(const char* pattern, const char* string);
KELPANTO_API int32_t KELWILDCARDQ(const char* pattern, const char* string);
KELPANTO_API int32_t KELWILDCARDQI(const char* pattern, const char* string);

/* ---- Message base ------------------------------------------------------- */

/* Results of KELMSGINFO. */
#define KELMSGINFO_READ 0
#define KELMSGINFO_CANNOT_OPEN 1 /* no file to update, or shorter than a header */
#define KELMSGINFO_NO_MEMORY 2

/* Reads the header data of a stored message. Each output pointer may be null
 * when the item is not wanted; otherwise its buffer must hold: toName and
 * fromName 37 bytes, subject 73, msgId 50, programId 100, destAddress and
 * origAddress 24, attributes 32. Returns 0 when read, 1 when the file cannot
 * be opened for update or is shorter than a header, 2 without memory; on a
 * nonzero result no buffer is touched. A message without INTL line is read
 * in the zone of $KELPANTO_ZONE (1 to 32767), else 2. */
KELPANTO_API int32_t KELMSGINFO(const char* fileName, char* toName, char* fromName, char* subject,
                                char* msgId, char* programId, char* destAddress, char* origAddress,
                                char* attributes);

/* KELMAXMSG's answer for a directory that cannot be read. */
#define KELMAXMSG_UNREADABLE (-1)

/* The highest message number N of the "N.msg" files in a directory: 0 when
 * there are none, -1 when the directory cannot be read. */
KELPANTO_API int32_t KELMAXMSG(const char* directory);

/* Writes a new netmail message as the next "N.msg" of directory and returns
 * its path (valid and unchanged until the next successful call on the same
 * thread), or null when no message was written. Both addresses are read
 * whole: a number over 65535, zone 0 or text after the address refuses it.
 * Threads may call it at once; no two messages of a process, nor of
 * processes sharing a MSGID sequencer ($KELPANTO_SEQUENCER, else beside the
 * usage record), share a serial. body names a file whose content is the
 * text, or else is the text itself. */
KELPANTO_API const char* KELSENDMAIL(const char* directory, const char* toName,
                                     const char* fromName, const char* destAddress,
                                     const char* origAddress, const char* subject,
                                     const char* replyId, const char* attributeLetters,
                                     const char* programId, const char* body);

/* Results of KELWRITEMSGTOFILE. */
#define KELWRITEMSGTOFILE_WRITTEN 0
#define KELWRITEMSGTOFILE_FAILED 1

/* Writes the text of a stored message to outFile with CR LF line ends,
 * leaving kludge lines out unless keepKludges is non-zero. 0 on success, 1
 * when either file cannot be opened (outFile is then removed). */
KELPANTO_API int32_t KELWRITEMSGTOFILE(const char* msgFile, const char* outFile,
                                       int32_t keepKludges);

/* ---- File placement ------------------------------------------------------ */

/* Results of KELPANTOMOVEFILETO and KELMOVEFILETO. */
#define KELMOVEFILETO_NOT_PLACED 0
#define KELMOVEFILETO_PLACED 1

/* Moves (move non-zero) or copies (move 0) a file into targetDir under its
 * own name or, when that is taken, under the first free name of its
 * sequence (a .pkt under eight hex digits and its .pkt). Nothing in
 * targetDir is ever replaced. A folder, FIFO or device, and a file already
 * in targetDir under its own name, are not placed and stay as they are.
 * 1 placed, 0 not. */
KELPANTO_API int32_t KELPANTOMOVEFILETO(const char* source, int32_t move, const char* targetDir);
KELPANTO_API int32_t KELMOVEFILETO(const char* source, const char* targetDir);

/* ---- System services ---------------------------------------------------- */

/* Results of KELPANTOSENDSYSINFO. */
#define KELPANTOSENDSYSINFO_MAILED 0
#define KELPANTOSENDSYSINFO_BAD_ROUTE 1 /* not exactly three words, or a word over 39 */
#define KELPANTOSENDSYSINFO_NO_MEMORY 2
#define KELPANTOSENDSYSINFO_NO_SYSTEM_VALUES 3
#define KELPANTOSENDSYSINFO_NOT_WRITTEN 4

/* Mails a report on the machine as netmail into directory. route holds
 * three words: destination address, origin address, attribute letters.
 * 0 mailed, 1 route is not exactly three words, 2 no memory, 3 the system
 * values could not be read, 4 the message could not be written. */
KELPANTO_API int32_t KELPANTOSENDSYSINFO(const char* directory, int32_t reserved,
                                         const char* route);

/* Results of KELREBOOT: 0 when every step succeeded, otherwise the failing
 * step's system error code. */
#define KELREBOOT_DONE 0
#define KELREBOOT_OPEN_FAILED 110

/* Shuts the system down and restarts the machine. Returns the failing step's
 * code (on Linux always the open error, 110: nothing is shut down). */
KELPANTO_API uint32_t KELREBOOT(uint32_t first, uint32_t second);

/* ---- Outbound (since 1.4, version node KELPANTO_1.4) --------------------- */

/* Results of KELATTACHFILE, KELPOLLNODE and KELREQUESTFILES. */
#define KELOUTBOUND_DONE 0
#define KELOUTBOUND_BUSY 1         /* the node's busy flag is taken: nothing was touched */
#define KELOUTBOUND_BAD_ARGUMENT 2 /* outbound, zone, address, flavour, file or name */
#define KELOUTBOUND_NOT_WRITTEN 3  /* a folder, the flag or the file could not be written */

/* Work for a Binkley-style mailer (binkd) in its outbound folder, whose
 * default zone is zone (1 to 4095): that zone's nodes in outbound itself,
 * the others in outbound.zzz beside it, a point in nnnnffff.pnt. address is
 * zone:net/node[.point] (a trailing @domain is allowed and not used here).
 * Each call takes the node's busy flag nnnnffff.bsy, appends in one synced
 * write and removes the flag; when another program holds the flag the
 * answer is 1 and nothing changes.
 *
 * KELATTACHFILE puts file (made absolute from the current folder) on a line
 * of the node's flow file of flavour: "I", "C", "D", "N" or "H" or
 * immediate, crash, direct, normal, hold (null or "" for normal); after is
 * KEEP, DELETE or TRUNCATE, what the mailer does with the file once sent
 * (null or "" for KEEP). A file that is not a regular file, a path with a
 * line end or a trailing blank, or one over 4095 bytes gives 2.
 * KELPOLLNODE makes the node's flow file of flavour exist (null or "" for
 * direct) so that the mailer calls it; nothing in it is emptied.
 * KELREQUESTFILES appends names (separated by blanks) to the node's .req,
 * one a line, and polls it direct. */
KELPANTO_API int32_t KELATTACHFILE(const char* outbound, int32_t zone, const char* address,
                                   const char* file, const char* flavour, const char* after);
KELPANTO_API int32_t KELPOLLNODE(const char* outbound, int32_t zone, const char* address,
                                 const char* flavour);
KELPANTO_API int32_t KELREQUESTFILES(const char* outbound, int32_t zone, const char* address,
                                     const char* names);

#ifdef __cplusplus
}
#endif

#endif /* KELPANTO_H */
