# SPDX-License-Identifier: MIT
# Cross-builds for 64-bit Windows with the mingw-w64 compilers
# (Debian: g++-mingw-w64-x86-64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The compilers with the POSIX thread model come first: only they have the
# std::mutex and std::thread that GoogleTest needs. Debian installs both
# models and makes the other one the default.
set(MIVO_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(MIVO_MINGW_CC NAMES ${MIVO_MINGW_TRIPLE}-gcc-posix ${MIVO_MINGW_TRIPLE}-gcc REQUIRED)
find_program(MIVO_MINGW_CXX NAMES ${MIVO_MINGW_TRIPLE}-g++-posix ${MIVO_MINGW_TRIPLE}-g++ REQUIRED)
set(CMAKE_C_COMPILER ${MIVO_MINGW_CC})
set(CMAKE_CXX_COMPILER ${MIVO_MINGW_CXX})
set(CMAKE_RC_COMPILER ${MIVO_MINGW_TRIPLE}-windres)

# Libraries and packages come from the target's tree only, so the host's
# own builds of them are never linked into a Windows program.
set(CMAKE_FIND_ROOT_PATH /usr/${MIVO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread go into each executable, so a program
# runs on a bare Windows with no MinGW DLLs beside it; only system DLLs
# remain to be loaded.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
