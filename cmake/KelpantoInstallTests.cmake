# Tests of what installing gives a user: an installed tree in a temporary
# prefix tried the ways its users meet it, and the man pages held to the
# export table and the header.
set(install_work ${PROJECT_BINARY_DIR}/tests/work/install)
set(install_check ${PROJECT_SOURCE_DIR}/tests/install/check_install.sh)
add_test(NAME install_tree COMMAND ${install_check} tree ${PROJECT_BINARY_DIR} ${install_work})
set_tests_properties(install_tree PROPERTIES FIXTURES_SETUP installed_tree)
foreach(way pkgconf cmake tools regina)
  add_test(NAME install_${way} COMMAND ${install_check} ${way} ${PROJECT_BINARY_DIR} ${install_work})
  set_tests_properties(install_${way} PROPERTIES FIXTURES_REQUIRED installed_tree
    ENVIRONMENT "KELPANTO_PRELOAD=${KELPANTO_SANITIZER_PRELOAD}" FAIL_REGULAR_EXPRESSION "FAIL:")
endforeach()
set_tests_properties(install_regina install_tools PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped:")
set_property(TEST install_tools APPEND PROPERTY ENVIRONMENT
  "KELPANTO_TOOLS_RUNPATH=${KELPANTO_TOOLS_RUNPATH}")
# The C consumers are built with this build's C compiler, generator and
# build program, which are known to be there.
set_property(TEST install_pkgconf install_cmake APPEND PROPERTY ENVIRONMENT
  "CC=${CMAKE_C_COMPILER}")
set_property(TEST install_cmake APPEND PROPERTY ENVIRONMENT
  "CMAKE_GENERATOR=${CMAKE_GENERATOR}" "KELPANTO_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}")

add_test(NAME man_pages_match_the_code
  COMMAND ${PROJECT_SOURCE_DIR}/tests/man/check_man_pages.sh ${PROJECT_SOURCE_DIR}/man
          ${PROJECT_SOURCE_DIR}/src/rexx/exports.def ${PROJECT_SOURCE_DIR}/include/kelpanto.h
          kelpanto.1=$<TARGET_FILE:kelpanto_tool> kelnodec.1=$<TARGET_FILE:kelnodec>
          kelsysinfo.1=$<TARGET_FILE:kelsysinfo>)
set_tests_properties(man_pages_match_the_code PROPERTIES FAIL_REGULAR_EXPRESSION "FAIL:")

# The Debian symbols file lists exactly the export table, in the version node.
add_test(NAME debian_symbols_match_table
  COMMAND ${PROJECT_SOURCE_DIR}/tests/install/check_symbols_file.sh
          ${PROJECT_SOURCE_DIR}/debian/libkelpanto1.symbols ${PROJECT_SOURCE_DIR}/src/rexx/exports.def
          ${KELPANTO_VERSION_NODE})
