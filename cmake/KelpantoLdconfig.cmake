# A library installed into a folder the system's loader is configured to
# search (/usr/local/lib on Debian) is found by programs only once ldconfig
# has brought its cache up to date. An install by root straight onto the
# system runs it; an install into another prefix, a staged one (DESTDIR, as
# packages are built) or one by a user leaves the cache alone: it needs no
# update or may not be changed.
install(CODE "
  set(libdir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}\")
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  set(searched OFF)
  file(GLOB loader_configs /etc/ld.so.conf /etc/ld.so.conf.d/*.conf)
  foreach(config IN LISTS loader_configs)
    file(READ \"\${config}\" text)
    string(FIND \"\n\${text}\n\" \"\n\${libdir}\n\" found)
    if(found GREATER -1)
      set(searched ON)
    endif()
  endforeach()
  if(uid STREQUAL \"0\" AND \"\$ENV{DESTDIR}\" STREQUAL \"\" AND searched)
    find_program(kelpanto_ldconfig ldconfig PATHS /sbin /usr/sbin)
    if(kelpanto_ldconfig)
      message(STATUS \"Running ldconfig: programs find \${libdir}/libkelpanto.so.1 from now on\")
      execute_process(COMMAND \${kelpanto_ldconfig})
    endif()
  endif()")
