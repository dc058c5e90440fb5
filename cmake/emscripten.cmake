# SPDX-License-Identifier: MIT
# WebAssembly with emscripten (Debian's, or any with emcc on the PATH): the
# page and the npm package of web/.
#
#   cmake --workflow --preset web
#
# This finds emcc and hands over to the toolchain file that emscripten
# ships beside it.
find_program(MIVO_EMCC emcc)
if(NOT MIVO_EMCC)
  message(FATAL_ERROR "The web build needs emscripten's emcc: apt-get install -y emscripten")
endif()
file(REAL_PATH ${MIVO_EMCC} mivo_emcc)
get_filename_component(mivo_emscripten ${mivo_emcc} DIRECTORY)
include(${mivo_emscripten}/cmake/Modules/Platform/Emscripten.cmake)
