# SPDX-License-Identifier: MIT
# Writes OUTPUT, a header that puts the stream of LISTING (a listing mivo
# wrote for the file ORIGINAL) into flash as the array NAME, with
# NAME_SIZE (in capitals) for the decoded size and NAME_PACKED_SIZE for the
# stream's: what a sketch includes, since the Arduino build does not copy
# the plain listing into its build folder. The sketch's splash.h is written
# by it, and the test of the sketch writes it again and compares:
#   mivo splash.bmp
#   cmake -DLISTING=splash.bmp.txt -DORIGINAL=splash.bmp -DNAME=splash_bmp \
#     -DOUTPUT=arduino/examples/Splash/splash.h -P arduino/asset_header.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var LISTING ORIGINAL NAME OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "asset_header.cmake needs -D${var}=...")
  endif()
endforeach()
if(NOT NAME MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
  message(FATAL_ERROR "NAME must be a C identifier, not \"${NAME}\"")
endif()

file(READ "${LISTING}" listing)
string(REGEX MATCHALL "0x[0-9a-fA-F][0-9a-fA-F]," bytes "${listing}")
list(LENGTH bytes packed)
file(SIZE "${ORIGINAL}" size)
get_filename_component(file_name "${ORIGINAL}" NAME)
string(TOUPPER "${NAME}" macro)
string(STRIP "${listing}" listing)

file(WRITE "${OUTPUT}" "/* SPDX-License-Identifier: MIT */
/* ${file_name} as mivo packs it, in flash: written by asset_header.cmake
 * from mivo's listing. */
#ifndef ${macro}_H
#define ${macro}_H

#define ${macro}_SIZE ${size}u
#define ${macro}_PACKED_SIZE ${packed}u

// clang-format off
static const uint8_t ${NAME}[${macro}_PACKED_SIZE] PROGMEM = {
${listing}
};
// clang-format on

#endif
")
