/*
 * Builds a JSON object as one growing string, field by field, and writes it to standard output as
 * a single line. Names and text values pass through jsonString, which keeps them ASCII. Calls to
 * add and addRaw can be chained, and text() puts the closing brace on a copy, so fields may still
 * follow it.
 */
#include "json_writer.h"

#include <cstdio>

namespace kelpanto::cli {

std::string jsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    if (byte < 0x20 || byte >= 0x7F) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

void JsonObject::key(std::string_view name) {
  // A length of 1 means that just the opening brace is there, so the first field gets no comma.
  if (text_.size() > 1) text_ += ',';
  text_ += jsonString(name);
  text_ += ':';
}

JsonObject& JsonObject::add(std::string_view name, std::string_view text) {
  key(name);
  text_ += jsonString(text);
  return *this;
}

JsonObject& JsonObject::add(std::string_view name, std::int64_t number) {
  key(name);
  text_ += std::to_string(number);
  return *this;
}

JsonObject& JsonObject::add(std::string_view name, bool value) {
  key(name);
  text_ += value ? "true" : "false";
  return *this;
}

JsonObject& JsonObject::add(std::string_view name, const std::vector<std::string>& texts) {
  key(name);
  text_ += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i != 0) text_ += ',';
    text_ += jsonString(texts[i]);
  }
  text_ += ']';
  return *this;
}

JsonObject& JsonObject::addRaw(std::string_view name, std::string_view json) {
  key(name);
  text_ += json;
  return *this;
}

void printJsonLine(const JsonObject& object) {
  std::string line = object.text();
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace kelpanto::cli
