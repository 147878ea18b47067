/*
 * Builds one line of a flow or request file from a caller's text, refusing whatever would not
 * survive as a single line. A flow path passes its text checks, is made absolute, and is then
 * opened once to prove it is a readable regular file; a requested name is checked as text only,
 * without touching the disk. Refusals go through one helper, and the output line is written only
 * after the last check, so a refusal leaves it as it was.
 */
#include "outbound/flow_line.h"

#include <cerrno>
#include <cstring>

#include "platform/file_handle.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "text/ascii.h"

namespace kelpanto::outbound {

namespace {

// Returns badPath itself, so a check can store its reason and leave the function in one statement.
// problem may be null.
OutboundStatus refuse(std::string* problem, std::string reason) {
  if (problem != nullptr) *problem = std::move(reason);
  return OutboundStatus::badPath;
}

bool holdsLineEnd(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// A path as the mailer would find it from anywhere: relative ones below the
// current folder, a leading "./" dropped (the path stays the same file).
int absolutePath(std::string_view path, std::string* absolute) {
  if (!path.empty() && path.front() == '/') {
    absolute->assign(path);
    return 0;
  }
  std::string here;
  int rc = platform::operations().currentDirectory(&here);
  if (rc < 0) return rc;
  // Drops repeated "./" along with extra slashes after it, so ".//a/b" becomes "a/b" and what is
  // joined below does not start with '/'. The size test leaves a bare "./" alone.
  while (path.size() > 2 && path.substr(0, 2) == "./") {
    path.remove_prefix(2);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  }
  *absolute = platform::joinPath(here, path);
  return 0;
}

// Takes a positive errno value; the callers negate the negative result they hold.
std::string whyNotAFile(int error) {
  switch (error) {
    case ENOENT:
      return "no such file";
    case EISDIR:
      return "is a folder, not a file";
    case EINVAL:
      return "not a regular file";
    default:
      return std::strerror(error);
  }
}

}  // namespace

std::optional<AfterSending> parseAfterSending(std::string_view text) {
  if (text::equalIgnoringAsciiCase(text, "KEEP")) return AfterSending::keep;
  if (text::equalIgnoringAsciiCase(text, "DELETE")) return AfterSending::remove;
  if (text::equalIgnoringAsciiCase(text, "TRUNCATE")) return AfterSending::truncate;
  return std::nullopt;
}

OutboundStatus flowLine(const char* file, AfterSending after, std::string* line,
                        std::string* problem) {
  if (file == nullptr || *file == 0) return refuse(problem, "no file named");
  std::string_view given(file);
  if (holdsLineEnd(given)) return refuse(problem, "the path holds a line end");
  if (given.back() == ' ' || given.back() == '\t')
    return refuse(problem, "the path ends in a blank");
  // The length is tested twice: here before any work, and again below because putting the current
  // folder in front can push a relative path over the limit.
  if (given.size() > kMaxPathLength) return refuse(problem, "the path is too long");
  std::string path;
  int rc = absolutePath(given, &path);
  if (rc < 0) return refuse(problem, "the current folder cannot be found: " + whyNotAFile(-rc));
  if (path.size() > kMaxPathLength) return refuse(problem, "the absolute path is too long");
  // The open follows links as the mailer will, refuses every kind of file
  // but a regular one without waiting on it, and shows it can be read.
  platform::FileHandle opened(path.c_str(), platform::OpenMode::read);
  if (!opened.isOpen()) return refuse(problem, whyNotAFile(-opened.fd()));
  line->clear();
  if (after == AfterSending::remove) *line += '^';
  if (after == AfterSending::truncate) *line += '#';
  *line += path;
  *line += '\n';
  return OutboundStatus::done;
}

// Stricter than flowLine: a blank anywhere in the name is refused, not just one at its end.
OutboundStatus requestLine(std::string_view name, std::string* line, std::string* problem) {
  if (name.empty()) return refuse(problem, "no file name");
  if (holdsLineEnd(name)) return refuse(problem, "the name holds a line end");
  for (char c : name)
    if (c == ' ' || c == '\t') return refuse(problem, "the name holds a blank");
  if (name.size() > kMaxPathLength) return refuse(problem, "the name is too long");
  line->assign(name);
  *line += '\n';
  return OutboundStatus::done;
}

}  // namespace kelpanto::outbound
