# SPDX-License-Identifier: MIT
# Fails when PROGRAM needs the shared C++ runtime (libstdc++, libc++,
# libgcc_s), whose loading is most of a small file's time. Expects OBJDUMP.
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} RESULT_VARIABLE rc OUTPUT_VARIABLE headers
  ERROR_VARIABLE errors)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p failed (${rc}): ${errors}")
endif()
string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
message("${PROGRAM}: ${needed}")
if(needed MATCHES "libstdc\\+\\+|libc\\+\\+|libgcc_s")
  message(FATAL_ERROR "the tool loads a shared C++ runtime: ${needed}")
endif()
