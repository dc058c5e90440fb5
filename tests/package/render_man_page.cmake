# SPDX-License-Identifier: MIT
# Renders the man page and fails on any warning; skips where groff is absent.
# Expects PAGE.
find_program(GROFF groff)
if(NOT GROFF)
  # The test's SKIP_REGULAR_EXPRESSION reports this line as a skip.
  message("SKIPPED: groff is not installed")
  return()
endif()
execute_process(COMMAND ${GROFF} -k -man -Tutf8 -ww -z ${PAGE}
  RESULT_VARIABLE rc ERROR_VARIABLE warnings)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff (${rc}):\n${warnings}")
endif()
