# Renders the man page and fails on any warning; skips where groff is absent.
# Expects PAGE.
find_program(GROFF groff)
if(NOT GROFF)
  message("groff not found")
  cmake_language(EXIT 77)
endif()
execute_process(COMMAND ${GROFF} -k -man -Tutf8 -ww -z ${PAGE}
  RESULT_VARIABLE rc ERROR_VARIABLE warnings)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff (${rc}):\n${warnings}")
endif()
