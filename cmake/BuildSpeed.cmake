# SPDX-License-Identifier: GPL-3.0-or-later
# How a target is compiled quickly.
#
#   marevo_build_fast(target [PRECOMPILE header...] [UNITY [BATCH n]])
#
# PRECOMPILE: headers that most of the target's files include and that cost
# the most to parse (Qt, GoogleTest), parsed once for the target.
# UNITY: the sources compiled a few at a time (BATCH, 8 by default) as one
# unit, so that what their headers define inline (all of CLI11, much of the
# standard library) is compiled once a batch instead of once a file. Names
# local to a file must then differ between the files of a target.
# MAREVO_UNITY=OFF compiles every file on its own again, as a check that
# each one includes what it uses.
option(MAREVO_UNITY "Compile the sources of some targets in batches (unity build)" ON)

function(marevo_build_fast target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "UNITY" "BATCH" "PRECOMPILE")
    if(arg_PRECOMPILE)
        target_precompile_headers(${target} PRIVATE ${arg_PRECOMPILE})
    endif()
    if(arg_UNITY AND MAREVO_UNITY)
        if(NOT arg_BATCH)
            set(arg_BATCH 8)
        endif()
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                                                   UNITY_BUILD_BATCH_SIZE ${arg_BATCH})
    endif()
endfunction()

# The tests' own code unoptimised (-O0, as in the sanitizer build) in the
# optimised builds: GoogleTest's and QTest's macros make large functions
# whose optimising costs twice the time of the rest of their compiling and
# gains a test nothing (GCC 12 also warns falsely of std::string copies in
# them at -O1). The code under test keeps the build's own level.
function(marevo_test_code target)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O0>)
endfunction()
