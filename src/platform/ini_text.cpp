#include "platform/ini_text.h"

namespace kelpanto::platform::ini {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

struct Line {
  std::size_t begin;  // offset of the first character
  std::size_t end;    // offset just past the newline, or the end of the text
  std::string_view content;
};

std::vector<Line> splitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t nl = text.find('\n', at);
    std::size_t stop = nl == std::string_view::npos ? text.size() : nl;
    std::size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
    lines.push_back({at, next, text.substr(at, stop - at)});
    at = next;
  }
  return lines;
}

bool isSection(std::string_view line, std::string_view* name) {
  line = trim(line);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
  *name = trim(line.substr(1, line.size() - 2));
  return true;
}

bool isKey(std::string_view line, std::string_view key, std::string_view* value) {
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos || trim(line.substr(0, eq)) != key) return false;
  *value = trim(line.substr(eq + 1));
  return true;
}

// Where the key's line is (found) or where a new one belongs.
struct Place {
  bool sectionFound = false;
  bool keyFound = false;
  std::size_t begin = 0;  // the key line, or the insertion point
  std::size_t end = 0;
  std::string_view value;
};

Place locate(std::string_view text, std::string_view section, std::string_view key) {
  Place place;
  bool inSection = false;
  for (const Line& line : splitLines(text)) {
    std::string_view name;
    if (isSection(line.content, &name)) {
      if (inSection) break;  // the section ended without the key
      inSection = name == section;
      if (inSection) {
        place.sectionFound = true;
        place.begin = place.end = line.end;
      }
      continue;
    }
    if (!inSection) continue;
    std::string_view value;
    if (isKey(line.content, key, &value)) {
      place.keyFound = true;
      place.begin = line.begin;
      place.end = line.end;
      place.value = value;
      return place;
    }
    if (!trim(line.content).empty()) place.begin = place.end = line.end;
  }
  return place;
}

}  // namespace

std::optional<std::string> findValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
  Place place = locate(text, section, key);
  if (!place.keyFound) return std::nullopt;
  return std::string(place.value);
}

std::string setValue(std::string_view text, std::string_view section, std::string_view key,
                     std::string_view value) {
  std::string line = std::string(key) + "=" + std::string(value) + "\n";
  Place place = locate(text, section, key);
  std::string out(text);
  if (place.keyFound) {
    out.replace(place.begin, place.end - place.begin, line);
  } else if (place.sectionFound) {
    // A section that is the file's last line may lack its newline.
    if (place.begin > 0 && out[place.begin - 1] != '\n') line.insert(line.begin(), '\n');
    out.insert(place.begin, line);
  } else {
    if (!out.empty() && out.back() != '\n') out += '\n';
    if (!out.empty()) out += '\n';
    out += "[" + std::string(section) + "]\n" + line;
  }
  return out;
}

std::string toHex(const unsigned char* data, std::size_t size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    hex += kDigits[data[i] >> 4];
    hex += kDigits[data[i] & 0x0F];
  }
  return hex;
}

std::optional<std::vector<unsigned char>> fromHex(std::string_view hex) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<unsigned char> bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int high = digit(hex[i]);
    int low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<unsigned char>(high << 4 | low));
  }
  return bytes;
}

}  // namespace kelpanto::platform::ini
