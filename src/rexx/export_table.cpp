#include "rexx/export_table.h"

#include <algorithm>

namespace kelpanto::rexx {

namespace {

constexpr ExportEntry kExports[] = {
#define KELPANTO_EXPORT(ordinal, name, kind, rexxName, position) \
  {ordinal, #name, ExportKind::kind, rexxName, position},
#include "rexx/exports.def"
#undef KELPANTO_EXPORT
};

}  // namespace

std::span<const ExportEntry> exportTable() { return kExports; }

std::vector<const ExportEntry*> loaderList() {
  std::vector<const ExportEntry*> list;
  for (const ExportEntry& entry : kExports)
    if (entry.loaderPosition != 0) list.push_back(&entry);
  std::sort(list.begin(), list.end(), [](const ExportEntry* a, const ExportEntry* b) {
    return a->loaderPosition < b->loaderPosition;
  });
  return list;
}

}  // namespace kelpanto::rexx
