/*
 * kelpanto.h: the plain exports of the Kelpanto library, for C and C++
 * programs. Link with -lkelpanto (libkelpanto.so).
 *
 * Every function takes NUL-terminated 8-bit strings and plain numbers and
 * answers with a number or a pointer; none of them throws, allocates memory
 * for the caller or keeps a file open after it returns. The REXX functions
 * (RxKel...) are reached through the interpreter, not through this header.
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

/* Reads the header data of a stored message. Each output pointer may be null
 * when the item is not wanted; otherwise its buffer must hold: toName and
 * fromName 37 bytes, subject 73, msgId 50, programId 100, destAddress and
 * origAddress 24, attributes 32. Returns 0 when read, 1 when the file cannot
 * be opened for update or is shorter than a header, 2 without memory; on a
 * nonzero result no buffer is touched. */
KELPANTO_API int32_t KELMSGINFO(const char* fileName, char* toName, char* fromName, char* subject,
                                char* msgId, char* programId, char* destAddress, char* origAddress,
                                char* attributes);

/* The highest message number N of the "N.msg" files in a directory: 0 when
 * there are none, -1 when the directory cannot be read. */
KELPANTO_API int32_t KELMAXMSG(const char* directory);

/* Writes a new netmail message as the next "N.msg" of directory and returns
 * its path (valid and unchanged until the next successful call on the same
 * thread), or null when no message was written. Threads may call it at
 * once; no two messages of a process share a MSGID serial. body names a
 * file whose content is the text, or else is the text itself. */
KELPANTO_API const char* KELSENDMAIL(const char* directory, const char* toName,
                                     const char* fromName, const char* destAddress,
                                     const char* origAddress, const char* subject,
                                     const char* replyId, const char* attributeLetters,
                                     const char* programId, const char* body);

/* Writes the text of a stored message to outFile with CR LF line ends,
 * leaving kludge lines out unless keepKludges is non-zero. 0 on success, 1
 * when either file cannot be opened (outFile is then removed). */
KELPANTO_API int32_t KELWRITEMSGTOFILE(const char* msgFile, const char* outFile,
                                       int32_t keepKludges);

/* ---- File placement ------------------------------------------------------ */

/* Moves (move non-zero) or copies (move 0) a file into targetDir under its
 * own name or, when that is taken, under the first free name of its
 * sequence. Nothing in targetDir is ever replaced. 1 placed, 0 not. */
KELPANTO_API int32_t KELPANTOMOVEFILETO(const char* source, int32_t move, const char* targetDir);
KELPANTO_API int32_t KELMOVEFILETO(const char* source, const char* targetDir);

/* ---- System services ---------------------------------------------------- */

/* Mails a report on the machine as netmail into directory. route holds
 * three words: destination address, origin address, attribute letters.
 * 0 mailed, 1 route has fewer than three words, 2 no memory, 3 the system
 * values could not be read, 4 the message could not be written. */
KELPANTO_API int32_t KELPANTOSENDSYSINFO(const char* directory, int32_t reserved,
                                         const char* route);

/* Shuts the system down and restarts the machine. Returns the failing step's
 * code (on Linux always the open error, 110: nothing is shut down). */
KELPANTO_API uint32_t KELREBOOT(uint32_t first, uint32_t second);

#ifdef __cplusplus
}
#endif

#endif /* KELPANTO_H */
