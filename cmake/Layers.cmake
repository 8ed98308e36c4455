# SPDX-License-Identifier: GPL-3.0-or-later
# The layers of the program, one folder and one library each.
#
#   marevo_logic_layer(name SOURCES file... [USES layer...])
#
# A Qt-free layer: the library marevo_<name> of the named sources of
# src/<name>, linking the layers below it that it USES. Every file of it is
# compiled with QtFree.h in front of it; that header poisons the macros every
# Qt header defines, so a Qt include in the logic fails to build. The sources
# are named one by one: what is Qt-free is decided by the folder a file is
# in, never by a pattern on its name.
function(marevo_logic_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES")
    set(target marevo_${name})
    add_library(${target} STATIC ${arg_SOURCES})
    marevo_build_fast(${target} UNITY)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${target} PRIVATE -include ${PROJECT_SOURCE_DIR}/src/core/QtFree.h)
    foreach(used ${arg_USES})
        target_link_libraries(${target} PUBLIC marevo_${used})
    endforeach()
    if(MAREVO_FUZZ)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address)
    endif()
    set_property(GLOBAL APPEND PROPERTY MAREVO_LOGIC_LAYERS ${target})
endfunction()
