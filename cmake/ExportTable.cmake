# The one reader of src/rexx/exports.def. From its rows it writes everything
# else that names the exports, so that a row added, renamed or removed there
# reaches all of them at the next configure:
#   <dir>/include/rexx/export_table_data.h
#       the table as C++ data, and the loader's registration order
#   <dir>/include/rexx/handler_declarations.h
#       one declaration per REXX handler
#   <dir>/kelpanto.map
#       the linker's export list, every name in its version node
#   <dir>/exports.txt
#       the exported names as NAME@@NODE, one a line, for the check of the
#       built library
#   <dir>/every_export_declared.cpp
#       compiled into the shared library: it names every row's function, so
#       a row whose function neither kelpanto.h nor the handler declarations
#       declare does not build
# A row that does not have the table's form stops the configure, as do a
# repeated ordinal, name or loader position, so no reader downstream ever
# has to guess.
#
# Version nodes: a row without a sixth column belongs to version_node, the
# node of the first release's names, which never changes. A release that
# adds exports names its own node in the sixth column of the new rows
# ("KELPANTO_1.4"); each node inherits the one before it in the order the
# table first names them, as the linker's version scripts want.

function(kelpanto_generate_export_table table dir version_node)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(STRINGS ${table} lines)
  set(row_form "^KELPANTO_EXPORT\\(([0-9]+), ([A-Z0-9]+), (plain|rexx|loader), \"([A-Za-z0-9]*)\", ([0-9]+)(, ([A-Z]+_[0-9]+\\.[0-9]+))?\\)$")
  set(rows "")
  set(declarations "")
  set(names "")
  set(ordinals "")
  set(loader_keys "")
  set(nodes ${version_node})
  set(index 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^//" OR line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "${row_form}")
      message(FATAL_ERROR "${table}: not a row of the export table: ${line}")
    endif()
    set(ordinal "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    set(kind "${CMAKE_MATCH_3}")
    set(rexx_name "${CMAKE_MATCH_4}")
    set(position "${CMAKE_MATCH_5}")
    set(node "${version_node}")
    if(NOT "${CMAKE_MATCH_7}" STREQUAL "")
      set(node "${CMAKE_MATCH_7}")
    endif()
    if(NOT node IN_LIST nodes)
      list(APPEND nodes ${node})
    endif()
    list(APPEND names_of_${node} ${name})
    if(ordinal IN_LIST ordinals OR name IN_LIST names)
      message(FATAL_ERROR "${table}: ordinal ${ordinal} or name ${name} appears twice")
    endif()
    if((kind STREQUAL "plain" AND NOT rexx_name STREQUAL "") OR
       (NOT kind STREQUAL "plain" AND rexx_name STREQUAL ""))
      message(FATAL_ERROR "${table}: ${name}: REXX rows and only they have a REXX name")
    endif()
    list(APPEND ordinals ${ordinal})
    list(APPEND names ${name})
    string(APPEND rows "    {${ordinal}, \"${name}\", ExportKind::${kind}, \"${rexx_name}\", ${position}},\n")
    if(NOT kind STREQUAL "plain")
      string(APPEND declarations "KELPANTO_REXX_HANDLER(${name});\n")
    endif()
    if(NOT position EQUAL 0)
      if(NOT kind STREQUAL "rexx")
        message(FATAL_ERROR "${table}: ${name}: only REXX functions are registered by the loader")
      endif()
      # Zero-padded so that sorting the keys as text sorts them by position.
      string(LENGTH "${position}" digits)
      math(EXPR padding "6 - ${digits}")
      string(REPEAT "0" ${padding} zeros)
      set(key "${zeros}${position}")
      foreach(taken IN LISTS loader_keys)
        if(taken MATCHES "^${key}:")
          message(FATAL_ERROR "${table}: loader position ${position} appears twice")
        endif()
      endforeach()
      list(APPEND loader_keys "${key}:${index}")
    endif()
    math(EXPR index "${index} + 1")
  endforeach()

  list(SORT loader_keys)
  list(TRANSFORM loader_keys REPLACE "^[0-9]+:" "")
  list(JOIN loader_keys ", " loader_order)

  set(banner "Generated from src/rexx/exports.def by cmake/ExportTable.cmake: edit the table, not this file.")
  file(CONFIGURE OUTPUT ${dir}/include/rexx/export_table_data.h @ONLY CONTENT
"// ${banner}
// Included by src/rexx/export_table.cpp inside its namespace.
constexpr ExportEntry kExports[] = {
${rows}};
// Indexes into kExports, in the order the loader registers the functions.
constexpr std::size_t kLoaderOrder[] = {${loader_order}};
")
  file(CONFIGURE OUTPUT ${dir}/include/rexx/handler_declarations.h @ONLY CONTENT
"// ${banner}
// Included by src/rexx/handlers.h after KELPANTO_REXX_HANDLER is defined.
${declarations}")

  set(map "")
  set(list_text "")
  set(uses "")
  set(previous "")
  foreach(node IN LISTS nodes)
    if(NOT previous STREQUAL "")
      string(APPEND map "\n")
    endif()
    string(APPEND map "${node} {\n  global:\n")
    foreach(name IN LISTS names_of_${node})
      string(APPEND map "    ${name};\n")
      string(APPEND list_text "${name}@@${node}\n")
    endforeach()
    if(previous STREQUAL "")
      string(APPEND map "  local:\n    *;\n};\n")
    else()
      string(APPEND map "} ${previous};\n")
    endif()
    set(previous ${node})
  endforeach()
  foreach(name IN LISTS names)
    string(APPEND uses "  static_cast<void>(sizeof(&${name}));\n")
  endforeach()
  file(CONFIGURE OUTPUT ${dir}/kelpanto.map @ONLY CONTENT "${map}")
  file(CONFIGURE OUTPUT ${dir}/exports.txt @ONLY CONTENT "${list_text}")
  file(CONFIGURE OUTPUT ${dir}/every_export_declared.cpp @ONLY CONTENT
"// ${banner}
#include \"kelpanto.h\"
#include \"rexx/handlers.h\"

namespace {
[[maybe_unused]] void everyExportIsDeclared() {
${uses}}
}  // namespace
")
endfunction()
