// Writes the seed corpus of every fuzz target into OUT/<target>/: messages
// from the library's own writer, indexes from its own compiler, and the
// inputs laid out the way each target takes them apart (FuzzedDataProvider
// reads strings from the front, "\" escaped and ended by "\" and another
// character, and numbers from the back).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kelpanto.h"
#include "nodelist/nodelist_compiler.h"

namespace {

// The root of the corpus, set once in main before the first seed is written; seed() builds its
// folder paths from it.
std::string out;

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads to the end instead of asking for a size, since files under /proc report a size of zero.
  // A file that cannot be opened gives an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The counter is shared by all targets, so numbers run on across folders and one target's seeds
// have gaps between them. The same run repeated writes the same names again. A target's folder
// exists from its second seed on, and mkdir then just fails without harm.
void seed(const std::string& target, const std::string& bytes) {
  static int counter = 0;
  std::string folder = out + "/" + target;
  ::mkdir(folder.c_str(), 0777);
  std::ofstream file(folder + "/seed" + std::to_string(++counter), std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A string as ConsumeRandomLengthString takes it.
std::string str(const std::string& s) {
  std::string e;
  // FuzzedDataProvider reads a doubled backslash as one character, so a backslash in the text must
  // be doubled or it would end the string early: a\b goes out as a\\b before the end mark is
  // added.
  for (char c : s) {
    e += c;
    if (c == '\\') e += '\\';
  }
  // The end mark is a backslash and the letter n, not a line feed. An empty string needs it too,
  // or the next string in the input would be read in its place.
  return e + "\\n";
}

// Numbers as the Consume*Integral* calls take them, in the order they are
// asked for: each of width bytes, its most significant byte last in the data.
std::string tail(const std::vector<std::pair<std::uint64_t, int>>& numbers) {
  // Bytes go in at the front, so the first number ends up at the very back, where the reader
  // starts. For {2, 2} and {600, 2} the result is 58 02 02 00 in hex: the reader takes 00 02 as 2,
  // then 02 58 as 600. A width must equal the bytes the target takes for that number, or the
  // numbers after it shift.
  std::string t;
  for (auto [value, width] : numbers)
    for (int b = width - 1; b >= 0; --b) t.insert(t.begin(), static_cast<char>(value >> (8 * b)));
  return t;
}

// Parses the text as a single list called "n" and returns the index built from its lines. Messages
// and summary are there because both calls take them; they are dropped here.
std::string compile(const std::string& text) {
  std::vector<kelpanto::nodelist::ListedLine> lines;
  std::vector<std::string> messages;
  kelpanto::nodelist::CompileSummary summary;
  kelpanto::nodelist::parseNodelist(text, "n", 1, &lines, &messages, &summary);
  return kelpanto::nodelist::buildIndex({"n"}, lines, &messages, &summary);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seeds OUT SOURCE_DIR\n");
    return 2;
  }
  // The root must be made before the first seed, because mkdir creates one level and seed() makes
  // just the target's folder below it.
  out = argv[1];
  const std::string source = argv[2];
  ::mkdir(out.c_str(), 0777);

  // The numbers sit at and past the edges of 16 bits: 65535 still fits, 70000 does not.
  const char* addresses[] = {"2:50/7",
                             "2:50/7.1",
                             " \t2:50/7.0@fidonet",
                             "70000:1/2",
                             "0:0/0",
                             "50/7",
                             "2 :50/7",
                             "65535:65535/65535.65535",
                             "2:50/",
                             "1:2/3.123456789012345678901234567890123456789012",
                             "2:50/7@fido-net_2.x ",
                             "2:50/7@fido!",
                             "2:50/7@"};
  for (const char* a : addresses) seed("address", a);
  // The outbound's readers: "0" an address, "1" a .try record, "2" a flow file.
  const std::string outboundSeeds[] = {"02:50/20@fidonet",
                                       "01:2/3.4",
                                       "02:65536/1",
                                       std::string("1\x01\x00\x00\x00\x0b"
                                                   "CONNECT/BND",
                                                   17),
                                       std::string("1\x00\x00\x02\x00\x12"
                                                   "Connection refused",
                                                   24),
                                       "2/a\n^/b\r\n#/c\n~/d\n!/e\n\n"};
  // The records with zero bytes are built with an explicit length, as a plain literal would stop
  // at the first zero. Their literals are split before the text because the C that follows is a
  // hex digit and would be read as part of the \x escape.
  for (const std::string& s : outboundSeeds) seed("outbound_names", s);

  // Raw literals keep the backslashes, so the reader under test gets the escapes themselves. Two
  // lines name a key twice.
  const char* batchLines[] = {
      R"({"to":"Sysop","dest":"2:50/20","orig":"2:50/7","text":"Hello\r\u00e9\ud83d\ude00"})",
      R"({"to":null,"to":"A","subject":"\"q\"\/\b\f\n\t"} )", R"({"a":"\u20ac","a":"x"})",
      R"(  {}  )", R"({"text":"\u0000tail"})"};
  for (const char* l : batchLines) seed("batch_json", l);

  // Pattern first, then the string. With "*.txt" and "a.txt.txt" the star settles on the first
  // ".txt", which leaves four characters over, so the single-pass rule gives no match.
  const char* patterns[][2] = {
      {"*.txt", "a.txt.txt"}, {"a*b*c", "aXbYc"}, {"*?", "x"}, {"*b?d", "abcd"},
      {"FILE.*", "file.txt"}, {"**b", "ab"},      {"", ""},    {"a?c", "a?c"}};
  // Only the pattern needs an end mark: the target takes whatever follows it as the string.
  for (auto& p : patterns) seed("wildcard", str(p[0]) + p[1]);

  for (const char* t : {"", "abc", "123456789", "ABC\xff\x80", "a\0b"}) seed("crc32", t);

  // Messages from the writer: points, zones, flags, long fields, REPLY, PID.
  std::string dir = out + "/.messages";
  ::mkdir(dir.c_str(), 0777);
  struct Mail {
    const char *dest, *orig, *letters, *reply, *pid, *body;
  };
  const Mail mails[] = {
      {"2:50/20", "2:50/7", "", nullptr, nullptr, "Hi\r"},
      {"3:50/20.4", "2:50/7.1", "PCKDIU", "2:1/1 0000abcd", "Tool 1", "Line\r\nTwo\r\r\1X\rEnd"},
      {"1:2/3", "4:5/6", "WXZVB0MJ1234", nullptr, "pid", "\1FLAGS PVT DIRECT\rText\x8D\r"},
      {"65535:65535/65535.65535", "1:1/1", "AYSTOLHFQRG", "r", "p", ""},
  };
  for (const Mail& m : mails) {
    const char* path = KELSENDMAIL(dir.c_str(), "To Name", "From Name", m.dest, m.orig, "Subject",
                                   m.reply, m.letters, m.pid, m.body);
    if (path == nullptr) continue;
    std::string message = readWhole(path);
    seed("message_reader", message);
    // The export target writes its whole input to a message file, so the message goes in as it is,
    // with nothing around it.
    seed("text_export", message);
    // A MSGID that must give the origin its zone, after an INTL cut short.
    seed("message_reader",
         message.substr(0, 190) + "\1FMPT 1\r\1INTL 3:50/20\r\1MSGID: 3:50/7.1 abcd\r\1PID: x\r");
    // The first 190 bytes, up to where the body starts, are kept and the body is replaced.
    // 4294967346 is 2^32 + 50, which would wrap to net 50 in 32 bits.
    seed("message_reader", message.substr(0, 190) + "\1INTL 3:4294967346/20 2:50/7\r");
    ::unlink(path);
  }
  ::rmdir(dir.c_str());

  std::string sample = readWhole(source + "/examples/nodelist.045");
  std::string points = readWhole(source + "/examples/points.045");
  // Mixes CR LF with bare LF line ends and has a line after the 0x1A.
  const std::string small =
      "Zone,2,Z,Here,Sam_Sysop,1,300,CM\r\nHost,50,H,There,Al,1,300\r\n,7,N,Town,Bo,1,300,MO\r\n"
      "Point,1,P,Town,Cy,1,300\nBoss,2:50/8\n,3,Q,Here,Di,1,300,LO\n\x1A,9,late\n";
  for (const std::string& text : {sample, points, small}) {
    seed("nodelist_compiler", text);
    // The index is built from the very text that follows it in the lookup seeds, so the two belong
    // together.
    std::string index = compile(text);
    // Key 2:50/7, line length 600; and a key that is not listed.
    seed("node_lookup", str(index) + text + tail({{2, 2}, {50, 2}, {7, 2}, {0, 2}, {600, 2}}));
    seed("node_lookup", str(index) + text + tail({{2, 2}, {50, 2}, {99, 2}, {0, 2}, {40, 2}}));
    for (const char* keyword : {"Sysop", "host", "NODE", "Location", "CM", "mo", "LO", "String"})
      seed("nodelist_queries", str(keyword) + str("") + text + tail({{1, 2}}));
  }
  seed("nodelist_queries", str("Sysop") + str("2:50/7") + small + tail({{0, 2}}));

  // An old list and a diff that turns it into a list of the next week:
  // the sample's first line, dropped and replaced, and its rest copied.
  {
    // The Zone line is cut off here; oldFirst takes its place as the first line.
    std::string body = small.substr(small.find('\n') + 1);
    body = body.substr(0, body.find('\x1A'));
    std::string crlfBody;
    for (char c : body) {
      // A bare LF gets a CR before it, while an LF that already follows a CR is left alone, so no
      // CR is doubled.
      if (c == '\n' && (crlfBody.empty() || crlfBody.back() != '\r')) crlfBody += '\r';
      crlfBody += c;
    }
    std::size_t lines = 0;
    // Counts line ends, which gives 5 for this body; the diff's last command then copies exactly
    // those lines as C5.
    for (char c : crlfBody) lines += c == '\n';
    const std::string oldFirst = ";A list for Friday, December 5, 2027 -- Day number 339 : 00000";
    // Adding 100000 and cutting off the leading 1 pads the CRC with zeros to five digits: 42
    // becomes 100042 and then 00042. The CRC covers the text after the first line, without the
    // 0x1A.
    const std::string newFirst =
        ";A list for Friday, December 12, 2027 -- Day number 346 : " +
        std::to_string(100000 + kelpanto::nodelist::nodelistCrc16(crlfBody)).substr(1);
    std::string old = oldFirst + "\r\n" + crlfBody + "\x1A";
    std::string diff =
        oldFirst + "\r\nD1\r\nA1\r\n" + newFirst + "\r\nC" + std::to_string(lines) + "\r\n";
    seed("nodediff", str(old) + diff);
    // Counts at the edges: a copy of no lines, and an addition of 32768, one more than a signed
    // 16-bit number holds, with a single line behind it.
    seed("nodediff", str(old) + oldFirst + "\r\nC0\r\nA32768\r\nX\r\n");
  }

  seed("profile", str("Quenlor") + str("Kelpanto") + str("Other") + str("key") + str("\1\0\3") +
                      "[Quenlor]\nKelpanto=010003002A000000\n[Other]\nkey=00\n; note\n");
  seed("profile", str("A") + str("b") + str("A") + str("c") + str("") + "");

  // The process name holds spaces and brackets of its own, so it ends at the last closing bracket
  // and not at the first. 18446744073709551615 is the largest unsigned 64-bit value.
  const std::string stat =
      "1234 (a (odd) name) S 1 1234 1234 0 -1 4194304 100 0 0 0 25 7 0 0 20 0 3 0 100 1000 10 "
      "18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 2 0 0 0 0 0";
  seed("proc_stat", stat + tail({{0, 1}, {40, 1}, {0, 1}, {100, 3}, {12345, 8}}));
  seed("proc_stat",
       readWhole("/proc/self/stat") + tail({{1, 1}, {0, 1}, {50, 1}, {250, 3}, {7, 8}}));
  seed("proc_stat", "6.1.0-18-amd64");

  // Taken from the running system, so these bytes differ from one machine to another.
  seed("mounts", str(readWhole("/proc/filesystems")) + readWhole("/proc/self/mounts"));
  seed("mounts", str("nodev\tproc\n\text4\n") +
                     "/dev/sda1 /a\\040b ext4 rw 0 0\nproc /proc proc rw 0 0\nbad line\n");

  for (const char* p : {"/in/0000FFFE.TH0", "0000fffe.su9", "a.b.c", "x", "dir/", "/x/.profile",
                        "12345678.mo", "name.with.dots.tar.gz"})
    seed("placement_names", p);

  // Handler, argument count, result buffer, then whether each argument is
  // omitted; the arguments themselves from the front.
  struct Call {
    int handler;
    std::vector<std::string> args;
  };
  const Call calls[] = {
      {0, {}},
      {1, {}},
      {2, {"abc"}},
      {3, {"*.txt", "a.txt"}},
      {6, {"*?", "X"}},
      {7, {"1.msg", "M."}},
      {8, {"."}},
      {9, {".", "To", "From", "2:50/20", "2:50/7", "Subj", "", "PK", "", "body"}},
      {10, {"1.msg", "out.txt", "KLUDGE"}},
      {11, {"1.msg", "."}},
      {12, {}},
      {13, {"index", "2:50/7", "Sysop"}},
      {14, {"index", "2:50/7", "N."}},
  };
  for (const Call& c : calls)
    for (int buffer = 0; buffer < 3; ++buffer) {
      std::string front;
      // The order must be the one the target reads in. Handler 3 with two arguments and buffer 0
      // gives the bytes 01 01 00 02 03, read from the back: handler, count, buffer, then one flag
      // for each argument.
      std::vector<std::pair<std::uint64_t, int>> numbers = {
          {static_cast<std::uint64_t>(c.handler), 1}, {c.args.size(), 1}, {buffer, 1}};
      for (const std::string& a : c.args) {
        front += str(a);
        numbers.push_back({1, 1});
      }
      seed("rexx_handlers", front + tail(numbers));
    }
  return 0;
}
