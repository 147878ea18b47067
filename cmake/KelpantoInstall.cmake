# How Kelpanto installs: the versioned library and its links, the header, a
# pkg-config file and a CMake package for C programs, the tools with a
# RUNPATH relative to their own folder, the man pages, and the links in
# Regina's module folder through which scripts find the library by module
# name with no setting at all.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The command-line programs installed into bin/; each has a page in man/.
set(KELPANTO_INSTALLED_TOOLS kelpanto_tool kelnodec kelsysinfo)

# libkelpanto.so.1.4.0 with SONAME libkelpanto.so.1: the major number changes
# only when an export changes its arguments or results.
set(KELPANTO_LIBRARY_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0)
if(PROJECT_VERSION_PATCH MATCHES "^[0-9]+$")
  set(KELPANTO_LIBRARY_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
endif()
set_target_properties(kelpanto PROPERTIES
  VERSION ${KELPANTO_LIBRARY_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR})
target_include_directories(kelpanto INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

# An installed tool finds the library installed beside it, wherever the tree
# was installed (cmake --install --prefix DIR). Debian's packages turn this
# off: there the library is on the system's own search path.
option(KELPANTO_TOOLS_RUNPATH "Give installed tools a RUNPATH relative to their folder" ON)
if(KELPANTO_TOOLS_RUNPATH)
  file(RELATIVE_PATH bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(${KELPANTO_INSTALLED_TOOLS} PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
endif()

install(TARGETS kelpanto EXPORT KelpantoTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/kelpanto.h ${PROJECT_BINARY_DIR}/include/kelpanto_version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS ${KELPANTO_INSTALLED_TOOLS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# find_package(Kelpanto 1.3) gives Kelpanto::kelpanto. A newer minor version
# keeps every export of an older one, so any 1.x at or above the asked one
# will do.
set(cmake_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Kelpanto)
install(EXPORT KelpantoTargets NAMESPACE Kelpanto:: DESTINATION ${cmake_package_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KelpantoConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KelpantoConfig.cmake INSTALL_DESTINATION ${cmake_package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KelpantoConfigVersion.cmake
  VERSION ${KELPANTO_LIBRARY_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KelpantoConfig.cmake
              ${PROJECT_BINARY_DIR}/KelpantoConfigVersion.cmake
        DESTINATION ${cmake_package_dir})

# kelpanto.pc names the prefix the tree is installed under, which is known
# only at install time when --prefix overrides the configured one.
set(KELPANTO_PC_PREFIX "@KELPANTO_PC_PREFIX@")  # kept for the install-time pass
configure_file(${PROJECT_SOURCE_DIR}/cmake/kelpanto.pc.in ${PROJECT_BINARY_DIR}/kelpanto.pc.in
               @ONLY)
install(CODE "
  set(KELPANTO_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${PROJECT_BINARY_DIR}/kelpanto.pc.in\" \"${PROJECT_BINARY_DIR}/pc/kelpanto.pc\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\"
       TYPE FILE FILES \"${PROJECT_BINARY_DIR}/pc/kelpanto.pc\")")

# Every page in man/, each in the folder of its section.
foreach(section 1 3 7)
  file(GLOB pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.${section})
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/KelpantoReginaModule.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/KelpantoLdconfig.cmake)
