// The text export against the rule written out as a small state machine:
// the body after byte 190, every CR as CR LF with an LF right after a CR
// dropped, and without kludges everything from 0x01 up to and including the
// next CR left out.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "kelpanto.h"

namespace {

std::string reference(const std::string& file, bool keepKludges) {
  std::string out;
  bool skipping = false;
  bool afterCr = false;
  for (std::size_t i = 190; i < file.size(); ++i) {
    char c = file[i];
    if (skipping) {
      if (c == '\r') skipping = false;
      continue;
    }
    if (afterCr) {
      afterCr = false;
      if (c == '\n') continue;
    }
    if (c == '\r') {
      out += "\r\n";
      afterCr = true;
    } else if (c == '\x01' && !keepKludges) {
      skipping = true;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kelpanto::fuzz::check;
  const std::string folder = kelpanto::fuzz::scratchFolder();
  const std::string in = folder + "/export.msg";
  const std::string out = folder + "/export.txt";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  kelpanto::fuzz::writeWhole(in, bytes);
  for (int keep = 0; keep < 2; ++keep) {
    check(KELWRITEMSGTOFILE(in.c_str(), out.c_str(), keep) == 0, "export failed");
    check(kelpanto::fuzz::readWhole(out) == reference(bytes, keep != 0), "export differs",
          keep != 0 ? "kludges kept" : "kludges left out");
  }
  kelpanto::fuzz::removeFile(out);
  return 0;
}
