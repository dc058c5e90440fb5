# SPDX-License-Identifier: MIT
# Writes OUTPUT, the length and 32-bit FNV-1a checksum of the file INPUT as
# the initializer of a Fingerprint, which the firmware compares with the
# bytes it unpacks.
file(READ "${INPUT}" hex HEX)
string(REGEX MATCHALL ".." bytes "${hex}")
list(LENGTH bytes length)
set(hash 2166136261)
foreach(byte IN LISTS bytes)
  math(EXPR hash "((${hash} ^ 0x${byte}) * 16777619) & 0xFFFFFFFF")
endforeach()
math(EXPR hash "${hash}" OUTPUT_FORMAT HEXADECIMAL)
file(WRITE "${OUTPUT}" "${length}u, ${hash}u\n")
