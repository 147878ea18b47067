// The outbound's readers of outside text: the strict node address, binkd's
// .try record and the lines of a flow file. The input's first byte picks
// the reader, the rest is its text.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "outbound/flow_line.h"
#include "outbound/node_address.h"
#include "outbound/outbound_state.h"
#include "outbound/try_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kelpanto::fuzz::check;
  namespace outbound = kelpanto::outbound;
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      // An address that reads has a zone and comes back from its own text
      // (with the domain, if any, after "@").
      std::string c = text.substr(0, text.find('\0'));
      kelpanto::msgbase::FtnAddress address;
      std::string domain;
      if (!outbound::parseNodeAddress(c.c_str(), &address, &domain)) break;
      check(address.zone != 0, "zone 0 read", c);
      std::string shown(address.text().view());
      if (!domain.empty()) shown += "@" + domain;
      kelpanto::msgbase::FtnAddress again;
      std::string domainAgain;
      check(outbound::parseNodeAddress(shown.c_str(), &again, &domainAgain), "text unread", c);
      check(again == address && domainAgain == domain, "text reads otherwise", c);
      break;
    }
    case 1: {
      outbound::CallRecord record;
      if (!outbound::parseTryFile(text, &record)) {
        check(text.size() < 5, "a record of five bytes refused", text);
        break;
      }
      check(record.lastText.size() <= 255 && record.lastText.size() <= text.size() - 5,
            "text longer than the record", text);
      if (record.failedCalls > 0)
        check(outbound::lastFailure(record) == record.lastText, "failure unreported", text);
      if (record.goodSessions > 0 && record.failedCalls == 0)
        check(outbound::lastFailure(record).empty(), "good node reported failed", text);
      break;
    }
    default: {
      for (const std::string& path : outbound::liveFlowPaths(text)) {
        check(!path.empty(), "empty path", text);
        check(path.find('\n') == std::string::npos, "line end in a path", text);
      }
      std::string line;
      outbound::requestLine(text, &line);
      break;
    }
  }
  return 0;
}
