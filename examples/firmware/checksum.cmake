# SPDX-License-Identifier: MIT
# Writes OUTPUT, a header for C and C++ with the length and the 32-bit
# FNV-1a checksum of the file INPUT, which the firmware computes again over
# the bytes it unpacks.
file(READ "${INPUT}" hex HEX)
string(REGEX MATCHALL ".." bytes "${hex}")
list(LENGTH bytes length)
set(hash 2166136261)
foreach(byte IN LISTS bytes)
  math(EXPR hash "((${hash} ^ 0x${byte}) * 16777619) & 0xFFFFFFFF")
endforeach()
math(EXPR hash "${hash}" OUTPUT_FORMAT HEXADECIMAL)
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}" "/* Length and FNV-1a checksum of ${name}. C and C++. */
#include <stdint.h>
static const uint32_t kOriginalLength = ${length}u;
static const uint32_t kOriginalChecksum = ${hash}u;
")
