# The library is built in layers, one static library per subsystem, each on
# top of the one below it:
#   platform < rexx < text < msgbase < files < system < nodelist
# A layer sees its own headers and those of the layers below it, and nothing
# else: the include folder of a layer holds one link, named after the
# subsystem, to its source folder ("msgbase/netmail_writer.h" resolves only
# where the msgbase layer's folder is on the include path). An include of a
# header from a layer above therefore fails to compile, and the layers' order
# on the link line is the order of their dependencies.

# kelpanto_add_layer(NAME [BELOW LAYER] SOURCES...): the layer of the source
# folder this is called from. Its library is kelpanto_NAME.
function(kelpanto_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "BELOW" "SOURCES")
  add_library(kelpanto_${name} STATIC ${arg_SOURCES})
  kelpanto_expose_folder(kelpanto_${name} ${name} ${CMAKE_CURRENT_SOURCE_DIR})
  if(arg_BELOW)
    target_link_libraries(kelpanto_${name} PUBLIC kelpanto_${arg_BELOW})
  endif()
endfunction()

# Puts folder on target's public include path under the name prefix only.
function(kelpanto_expose_folder target prefix folder)
  set(root ${PROJECT_BINARY_DIR}/layers/${target})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${folder} ${root}/${prefix} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
