#include "system/system_report.h"

#include <string_view>

#include "msgbase/netmail_writer.h"
#include "platform/platform.h"
#include "system/report_blocks.h"
#include "text/ascii.h"

namespace kelpanto::system {

std::optional<Route> splitRoute(const char* route) {
  if (route == nullptr) return std::nullopt;
  std::string words[3];
  std::string_view rest(route);
  for (std::string& word : words) {
    std::size_t start = 0;
    while (start < rest.size() && text::isAsciiSpace(rest[start])) ++start;
    std::size_t end = start;
    while (end < rest.size() && !text::isAsciiSpace(rest[end])) ++end;
    if (end == start || end - start > kRouteWordLimit) return std::nullopt;
    word = rest.substr(start, end - start);
    rest.remove_prefix(end);
  }
  // A fourth word is refused rather than dropped: it is most likely a route
  // typed with a blank too many, whose words then mean something else.
  for (char c : rest)
    if (!text::isAsciiSpace(c)) return std::nullopt;
  return Route{std::move(words[0]), std::move(words[1]), std::move(words[2])};
}

bool buildSystemReport(ReportText& report) {
  platform::SystemValues values;
  if (platform::operations().querySystemValues(&values) < 0) return false;
  appendSystemValues(report, values);
  appendDrives(report);
  appendProcessList(report);
  report.close();
  return true;
}

SysInfoStatus sendSystemReport(const char* directory, const char* route, std::span<char> buffer) {
  if (buffer.empty()) return SysInfoStatus::noMemory;
  std::optional<Route> words = splitRoute(route);
  if (!words) return SysInfoStatus::badRoute;
  ReportText report(buffer);
  if (!buildSystemReport(report)) return SysInfoStatus::noSystemValues;
  msgbase::NetmailRequest request{.directory = directory,
                                  .toName = "SysOp",
                                  .fromName = "SysOp",
                                  .destAddress = words->destination.c_str(),
                                  .origAddress = words->origin.c_str(),
                                  .subject = "Query SysInfo",
                                  .attributeLetters = words->attributeLetters.c_str(),
                                  .body = buffer.data(),
                                  .bodySource = msgbase::BodySource::text};
  // Without memory the writer throws, and the export answers noMemory.
  return msgbase::sendMail(request) != nullptr ? SysInfoStatus::mailed : SysInfoStatus::notWritten;
}

}  // namespace kelpanto::system
