#include "rexx/export_table.h"

#include <cstddef>

namespace kelpanto::rexx {

namespace {
#include "rexx/export_table_data.h"
}  // namespace

std::span<const ExportEntry> exportTable() { return kExports; }

std::vector<const ExportEntry*> loaderList() {
  std::vector<const ExportEntry*> list;
  list.reserve(std::size(kLoaderOrder));
  for (std::size_t row : kLoaderOrder) list.push_back(&kExports[row]);
  return list;
}

}  // namespace kelpanto::rexx
