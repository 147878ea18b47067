// JSON lines for scripts: one object per line, built field by field.
//
// Message texts and names are 8-bit, usually CP437 or Latin-1, and carry no
// marker of their encoding. Every byte from 0x80 up is therefore written as
// the character of the same number (\u0080 to \u00ff), every control byte
// as an escape, so the output is plain ASCII, valid UTF-8 for any parser, and
// no byte is lost: a reader gets the exact bytes back by encoding the string
// as Latin-1 (Python: value.encode("latin-1")).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelpanto::cli {

// text as a quoted JSON string, by the rule above.
std::string jsonString(std::string_view text);

class JsonObject {
 public:
  JsonObject& add(std::string_view name, std::string_view text);
  JsonObject& add(std::string_view name, const char* text) {
    return add(name, std::string_view(text));
  }
  JsonObject& add(std::string_view name, std::int64_t number);
  JsonObject& add(std::string_view name, bool value);
  JsonObject& add(std::string_view name, const std::vector<std::string>& texts);
  // A value already in JSON form (a nested object or array).
  JsonObject& addRaw(std::string_view name, std::string_view json);

  // The object in one line, without the line end.
  std::string text() const { return text_ + "}"; }

 private:
  void key(std::string_view name);
  std::string text_ = "{";
};

// One JSON object per line: the text and an LF, written to standard output.
void printJsonLine(const JsonObject& object);

}  // namespace kelpanto::cli
