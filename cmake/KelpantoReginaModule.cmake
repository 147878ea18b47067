# Links in Regina's module folder. Regina looks there for lib<module>.so with
# the module name exactly as the script typed it ('KELPANTO' finds only
# libKELPANTO.so) and otherwise only on the loader's own search path, which
# knows a library in /usr/local/lib only after ldconfig has run. With the
# links, RxFuncAdd(..., 'KELPANTO', ...) works right after installing.
#
# The folder is asked of Regina itself: regina-config names the folder of its
# runtime library and its version (<libdir>/regina-rexx/<version>); without
# regina-config, the folder of the runtime library is searched for it.

function(kelpanto_find_regina_module_dir out)
  set(${out} "" PARENT_SCOPE)
  find_program(KELPANTO_REGINA_CONFIG regina-config)
  if(KELPANTO_REGINA_CONFIG)
    execute_process(COMMAND ${KELPANTO_REGINA_CONFIG} --libs
                    OUTPUT_VARIABLE libs OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${KELPANTO_REGINA_CONFIG} --version
                    OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(libs MATCHES "-L([^ ]+)" AND version MATCHES "^[0-9.]+$")
      set(candidate ${CMAKE_MATCH_1}/regina-rexx/${version})
      if(IS_DIRECTORY ${candidate})
        set(${out} ${candidate} PARENT_SCOPE)
        return()
      endif()
    endif()
  endif()
  find_library(KELPANTO_REGINA_RUNTIME NAMES libregina.so.3 regina)
  if(KELPANTO_REGINA_RUNTIME)
    get_filename_component(runtime_dir ${KELPANTO_REGINA_RUNTIME} DIRECTORY)
    file(GLOB versions LIST_DIRECTORIES true ${runtime_dir}/regina-rexx/[0-9]*)
    list(FILTER versions INCLUDE REGEX "/[0-9.]+$")
    if(versions)
      list(SORT versions COMPARE NATURAL)
      list(POP_BACK versions newest)
      set(${out} ${newest} PARENT_SCOPE)
    endif()
  endif()
endfunction()

if(NOT DEFINED KELPANTO_REGINA_MODULE_DIR)
  kelpanto_find_regina_module_dir(found_module_dir)
  set(KELPANTO_REGINA_MODULE_DIR "${found_module_dir}" CACHE PATH
      "Regina's module folder, where the libKELPANTO.so and libkelpanto.so links are installed")
endif()
if(KELPANTO_REGINA_MODULE_DIR)
  set(regina_found ON)
else()
  set(regina_found OFF)
endif()
option(KELPANTO_REGINA_MODULE_LINKS
       "Install links to the library in Regina's module folder (KELPANTO_REGINA_MODULE_DIR)"
       ${regina_found})

if(NOT KELPANTO_REGINA_MODULE_LINKS)
  message(STATUS "Regina module links: off (KELPANTO_REGINA_MODULE_LINKS); scripts find the "
                 "library through LD_LIBRARY_PATH, REGINA_ADDON_DIR or the ldconfig cache")
endif()
if(KELPANTO_REGINA_MODULE_LINKS)
  if(NOT KELPANTO_REGINA_MODULE_DIR)
    message(FATAL_ERROR "Regina's module folder was not found: set KELPANTO_REGINA_MODULE_DIR "
                        "to it, or turn KELPANTO_REGINA_MODULE_LINKS off")
  endif()
  message(STATUS "Regina module folder: ${KELPANTO_REGINA_MODULE_DIR}")
  # The links point at the SONAME link, which every 1.x update moves on.
  # "cmake -DKELPANTO_REGINA_MODULE_DIR=DIR -P cmake_install.cmake" puts them
  # elsewhere, as the install tests do.
  install(CODE "
    if(NOT DEFINED KELPANTO_REGINA_MODULE_DIR)
      set(KELPANTO_REGINA_MODULE_DIR \"${KELPANTO_REGINA_MODULE_DIR}\")
    endif()
    set(library \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_SONAME_FILE_NAME:kelpanto>\")
    set(folder \"\$ENV{DESTDIR}\${KELPANTO_REGINA_MODULE_DIR}\")
    file(MAKE_DIRECTORY \"\${folder}\")
    foreach(name libKELPANTO.so libkelpanto.so)
      message(STATUS \"Installing: \${folder}/\${name} -> \${library}\")
      file(REMOVE \"\${folder}/\${name}\")
      file(CREATE_LINK \"\${library}\" \"\${folder}/\${name}\" SYMBOLIC RESULT failed)
      if(failed)
        message(FATAL_ERROR \"cannot link \${folder}/\${name}: \${failed}. \"
                \"Install as a user who may write there, or configure with \"
                \"-DKELPANTO_REGINA_MODULE_LINKS=OFF and let scripts find the library \"
                \"through LD_LIBRARY_PATH or REGINA_ADDON_DIR.\")
      endif()
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${folder}/\${name}\")
    endforeach()")
endif()
