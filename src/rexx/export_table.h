// The export table as data, for the loader and for the checks that the
// library exports exactly these names.
#pragma once

#include <span>
#include <vector>

namespace kelpanto::rexx {

enum class ExportKind { plain, rexx, loader };

struct ExportEntry {
  unsigned ordinal;
  const char* exportName;
  ExportKind kind;
  const char* rexxName;     // empty for plain exports
  unsigned loaderPosition;  // 1-based; 0 when the loader does not register it
};

std::span<const ExportEntry> exportTable();

// The REXX names the loader registers, in registration order.
std::vector<const ExportEntry*> loaderList();

}  // namespace kelpanto::rexx
