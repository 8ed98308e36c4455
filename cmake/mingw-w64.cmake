# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for 64-bit Windows with Debian's MinGW-w64, package
# g++-mingw-w64-x86-64-posix (the posix thread model: std::thread and
# std::mutex need it). Use: cmake -S . -B build-windows
#   -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DMAREVO_GUI=OFF -DMAREVO_BENCH=OFF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MAREVO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MAREVO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MAREVO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${MAREVO_MINGW}-windres)

# Libraries and headers from the MinGW tree only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${MAREVO_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static: each .exe runs as it is, under wine or on a Windows machine, with
# no libstdc++, libgcc or winpthread DLL to find beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# CTest runs the test programs under wine (Debian's launcher, which starts
# wine64 where no 32-bit wine is installed).
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
