# SPDX-License-Identifier: MIT
# Fails when the decode loop that README.md shows firmware authors (its
# first block fenced as FENCE, cpp by default) differs from the one in
# SOURCE, which an embed example compiles and runs: the text people copy is
# the code that is tested.
#   cmake -DREADME=README.md -DSOURCE=examples/embed/main.cpp -P same_loop.cmake
#   cmake -DREADME=README.md -DSOURCE=examples/embed/main.c -DFENCE=c -P same_loop.cmake
if(NOT FENCE)
  set(FENCE cpp)
endif()
file(READ "${README}" readme)
if(NOT readme MATCHES "```${FENCE}\n([^`]*)```")
  message(FATAL_ERROR "${README} has no ${FENCE} block")
endif()
set(shown "${CMAKE_MATCH_1}")

file(READ "${SOURCE}" source)
string(FIND "${source}" "#include \"decoder.h\"" start)
if(start LESS 0)
  message(FATAL_ERROR "${SOURCE} does not include decoder.h")
endif()
string(SUBSTRING "${source}" ${start} -1 tail)
# The loop ends with the first closing brace at the start of a line.
string(FIND "${tail}" "\n}\n" end)
if(end LESS 0)
  message(FATAL_ERROR "${SOURCE} has no function after including decoder.h")
endif()
math(EXPR end "${end} + 3")
string(SUBSTRING "${tail}" 0 ${end} tested)

if(NOT shown STREQUAL tested)
  message(FATAL_ERROR "README.md shows this loop:\n${shown}\n"
    "but ${SOURCE} tests this one:\n${tested}")
endif()
message(STATUS "README.md shows the loop that the embed example runs")
