# SPDX-License-Identifier: GPL-3.0-or-later
# The layers of the program, one folder of src and one library each, as the
# layer table src/layers.txt places them (tests/layers/includes_run_down.sh
# reads the same table). After this file:
#   MAREVO_LAYERS                 every layer, from the ground up
#   MAREVO_LAYER_USES_<layer>     the layers it stands on directly
#   MAREVO_LAYER_BELOW_<layer>    those and every layer below them
set(MAREVO_LAYER_TABLE ${PROJECT_SOURCE_DIR}/src/layers.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MAREVO_LAYER_TABLE})
file(STRINGS ${MAREVO_LAYER_TABLE} marevo_layer_lines REGEX "^[^#]")
set(MAREVO_LAYERS)
foreach(line ${marevo_layer_lines})
    if(NOT line MATCHES "^[ \t]*([a-z]+)[ \t]*:(.*)$")
        message(FATAL_ERROR "${MAREVO_LAYER_TABLE}: not a layer and its uses: ${line}")
    endif()
    set(layer ${CMAKE_MATCH_1})
    separate_arguments(uses UNIX_COMMAND "${CMAKE_MATCH_2}")
    set(below)
    foreach(used ${uses})
        if(NOT used IN_LIST MAREVO_LAYERS)
            message(FATAL_ERROR "${MAREVO_LAYER_TABLE}: ${layer} stands on ${used}, "
                                "which is no layer named before it")
        endif()
        list(APPEND below ${used} ${MAREVO_LAYER_BELOW_${used}})
    endforeach()
    list(REMOVE_DUPLICATES below)
    set(MAREVO_LAYER_USES_${layer} ${uses})
    set(MAREVO_LAYER_BELOW_${layer} ${below})
    list(APPEND MAREVO_LAYERS ${layer})
endforeach()

#   marevo_layer_libraries(layer variable)
#
# The libraries of the layers the layer stands on directly.
function(marevo_layer_libraries layer variable)
    list(TRANSFORM MAREVO_LAYER_USES_${layer} PREPEND marevo_ OUTPUT_VARIABLE libraries)
    set(${variable} ${libraries} PARENT_SCOPE)
endfunction()

#   marevo_logic_layer(name SOURCES file...)
#
# A Qt-free layer: the library marevo_<name> of the named sources of
# src/<name>, linking the layers it stands on. Every file of it is compiled
# with QtFree.h in front of it; that header poisons the macros every Qt
# header defines, so a Qt include in the logic fails to build. The sources
# are named one by one: what is Qt-free is decided by the folder a file is
# in, never by a pattern on its name.
function(marevo_logic_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES")
    if(NOT name IN_LIST MAREVO_LAYERS)
        message(FATAL_ERROR "src/${name} is no layer of ${MAREVO_LAYER_TABLE}")
    endif()
    set(target marevo_${name})
    add_library(${target} STATIC ${arg_SOURCES})
    marevo_build_fast(${target} UNITY)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${target} PRIVATE -include ${PROJECT_SOURCE_DIR}/src/core/QtFree.h)
    marevo_layer_libraries(${name} used)
    target_link_libraries(${target} PUBLIC ${used})
    if(MAREVO_FUZZ)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address)
    endif()
    set_property(GLOBAL APPEND PROPERTY MAREVO_LOGIC_LAYERS ${target})
endfunction()

#   marevo_layer_tests(layer)
#
# The tests of a layer, tests/<layer>/*_test.cpp, as one program,
# marevo_<layer>_tests, that links the layer and so the layers below it and
# nothing else: a layer's tests build and run without the layers above. Its
# files include their own folder's helpers and those of the layers below.
# Every test program shares one precompiled header (marevo_test_pch) and so
# one set of flags. Sets MAREVO_LAYER_TESTS_<layer> to the program, or to
# nothing when the layer has no tests.
function(marevo_layer_tests layer)
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${layer}/*_test.cpp)
    set(MAREVO_LAYER_TESTS_${layer} "" PARENT_SCOPE)
    if(NOT sources)
        return()
    endif()
    set(target marevo_${layer}_tests)
    add_executable(${target} ${sources})
    # In batches of six: GoogleTest's headers and the test helpers cost most
    # of a test file's compiling. A file's own helpers live in its anonymous
    # namespace, so two files of a batch that define the same helper fail to
    # compile rather than mix: rename one.
    marevo_build_fast(${target} UNITY BATCH 6)
    target_precompile_headers(${target} REUSE_FROM marevo_test_pch)
    marevo_test_flags(${target})
    foreach(helpers ${layer} ${MAREVO_LAYER_BELOW_${layer}})
        target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/${helpers})
    endforeach()
    target_link_libraries(${target} PRIVATE marevo_${layer} GTest::gtest GTest::gtest_main)
    set(MAREVO_LAYER_TESTS_${layer} ${target} PARENT_SCOPE)
endfunction()
