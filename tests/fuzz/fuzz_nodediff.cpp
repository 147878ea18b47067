// The nodediff applier on an arbitrary list and diff: it answers, and an
// applied result is a list as distributed (every line ended by CR LF, one
// Ctrl-Z, at the end only) whose CRC is the one its first line claims; a
// refusal hands out no text, says why and names a line the diff has.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "nodelist/nodediff.h"
#include "nodelist/nodelist_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace nodelist = kelpanto::nodelist;
  using kelpanto::fuzz::check;
  FuzzedDataProvider input(data, size);
  const std::string old = input.ConsumeRandomLengthString(size);
  const std::string diff = input.ConsumeRemainingBytesAsString();
  nodelist::NodediffResult result = nodelist::applyNodediff(old, diff);

  std::string usable = diff.substr(0, diff.find('\x1A'));
  std::size_t diffLines = 0;
  for (char c : usable) diffLines += c == '\n';
  if (!usable.empty() && usable.back() != '\n') ++diffLines;
  check(result.line <= diffLines, "the line named is past the diff's end");

  if (result.status != nodelist::NodediffStatus::applied) {
    check(result.text.empty(), "a refusal hands out text");
    check(!result.reason.empty(), "a refusal without a reason");
    return 0;
  }
  const std::string& text = result.text;
  check(!text.empty() && text.back() == '\x1A', "the result does not end in a Ctrl-Z");
  check(text.find('\x1A') == text.size() - 1, "a Ctrl-Z inside the result");
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '\n') check(i > 0 && text[i - 1] == '\r', "an LF without its CR");
  check(text.size() >= 3 && text.compare(text.size() - 3, 3, "\r\n\x1A") == 0,
        "the last line without CR LF");
  std::size_t firstEnd = text.find("\r\n") + 2;
  check(result.claimedCrc.has_value() && *result.claimedCrc == result.crc,
        "applied with a CRC that does not match");
  check(nodelist::nodelistCrc16(std::string_view(text).substr(firstEnd)) == result.crc,
        "the CRC is not the result's");
  // The new list applies to itself through a diff that copies it all.
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  if (lines <= 32767) {
    std::string same = text.substr(0, firstEnd) + "C" + std::to_string(lines) + "\r\n";
    nodelist::NodediffResult again = nodelist::applyNodediff(text, same);
    check(again.status == nodelist::NodediffStatus::applied && again.text == text,
          "the result does not copy to itself");
  }
  return 0;
}
