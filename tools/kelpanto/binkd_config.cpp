#include "binkd_config.h"

#include <cstring>

#include "msgbase/decimal_scan.h"
#include "outbound/node_address.h"
#include "platform/paths.h"
#include "platform/whole_file.h"
#include "text/ascii.h"

namespace kelpanto::cli {

namespace {

// binkd stops at a deeper nesting too; a file that includes itself ends here.
constexpr int kMaxIncludeDepth = 16;
constexpr std::uint64_t kMaxConfigSize = 4 * 1024 * 1024;

// The words of a line as binkd splits them: blanks between, double quotes
// around a word with blanks, "#" at the start of a word begins a comment.
std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && text::isAsciiSpace(line[at])) ++at;
    if (at >= line.size() || line[at] == '#') break;
    std::string word;
    if (line[at] == '"') {
      std::size_t end = line.find('"', at + 1);
      if (end == std::string::npos) end = line.size();
      word = line.substr(at + 1, end - at - 1);
      at = end + 1;
    } else {
      std::size_t end = at;
      while (end < line.size() && !text::isAsciiSpace(line[end])) ++end;
      word = line.substr(at, end - at);
      at = end;
    }
    words.push_back(word);
  }
  return words;
}

// Four digits at most, leading zeros included, as this reader has always
// taken a zone.
bool readZone(const std::string& word, std::uint16_t* zone) {
  std::int32_t value = 0;
  if (word.size() > 4 || !msgbase::readDigitsOnly(word.c_str(), outbound::kHighestZone, &value) ||
      value == 0)
    return false;
  *zone = static_cast<std::uint16_t>(value);
  return true;
}

bool readFile(const std::string& path, int depth, BinkdConfig* config, std::string* problem) {
  if (depth > kMaxIncludeDepth) {
    *problem = path + ": includes nested too deep (a file that includes itself?)";
    return false;
  }
  std::string bytes;
  int rc = platform::readWholeFile(path.c_str(), &bytes, kMaxConfigSize);
  if (rc < 0) {
    *problem = path + ": " + std::strerror(-rc);
    return false;
  }
  std::size_t lineNumber = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    std::vector<std::string> words = wordsOf(line);
    if (words.empty()) continue;
    std::string where = path + ":" + std::to_string(lineNumber) + ": ";
    if (text::equalIgnoringAsciiCase(words[0], "include") && words.size() >= 2) {
      // A relative name is taken from the including file's folder.
      std::string included = words[1].front() == '/'
                                 ? words[1]
                                 : platform::joinPath(platform::folderOf(path), words[1]);
      if (!readFile(included, depth + 1, config, problem)) return false;
    } else if (text::equalIgnoringAsciiCase(words[0], "domain")) {
      BinkdDomain domain;
      if (words.size() >= 4 && text::equalIgnoringAsciiCase(words[2], "alias-for")) {
        domain.name = words[1];
        domain.aliasFor = words[3];
      } else if (words.size() >= 4 && readZone(words[3], &domain.outbound.defaultZone)) {
        domain.name = words[1];
        domain.outbound.folder = words[2];
      } else {
        *problem = where + "a domain line binkd would not read: " + line;
        return false;
      }
      config->domains.push_back(std::move(domain));
    } else if (text::equalIgnoringAsciiCase(words[0], "address")) {
      // A word that is not an address is binkd's to complain about.
      for (std::size_t i = 1; i < words.size(); ++i) {
        msgbase::FtnAddress address;
        std::string domain;
        if (outbound::parseNodeAddress(words[i].c_str(), &address, &domain))
          config->addresses.push_back({address.zone, std::move(domain)});
      }
    }
  }
  return true;
}

}  // namespace

std::string BinkdConfig::domainFor(std::uint16_t zone) const {
  for (const BinkdDomain& domain : domains)
    if (domain.aliasFor.empty() && domain.outbound.defaultZone == zone) return domain.name;
  for (const BinkdAddress& address : addresses)
    if (address.zone == zone) return address.domain;
  return addresses.empty() ? std::string() : addresses.front().domain;
}

const outbound::Outbound* BinkdConfig::outboundOf(const std::string& domain) const {
  std::string wanted = domain;
  for (std::size_t hops = 0; hops <= domains.size(); ++hops) {
    const BinkdDomain* found = nullptr;
    for (const BinkdDomain& candidate : domains) {
      bool matches = wanted.empty() ? candidate.aliasFor.empty()
                                    : text::equalIgnoringAsciiCase(candidate.name, wanted);
      if (matches) {
        found = &candidate;
        break;
      }
    }
    if (found == nullptr) return nullptr;
    if (found->aliasFor.empty()) return &found->outbound;
    wanted = found->aliasFor;
  }
  return nullptr;  // aliases in a circle
}

bool readBinkdConfig(const std::string& path, BinkdConfig* config, std::string* problem) {
  config->domains.clear();
  config->addresses.clear();
  if (!readFile(path, 0, config, problem)) return false;
  bool any = false;
  for (const BinkdDomain& domain : config->domains) any |= domain.aliasFor.empty();
  if (!any) {
    *problem = path + ": no domain line names an outbound";
    return false;
  }
  return true;
}

}  // namespace kelpanto::cli
