# SPDX-License-Identifier: MIT
# Fails when the code that DOCUMENT shows firmware authors (its one block
# fenced as c that includes <mivo/decoder.h>) differs from the code in
# SOURCE, which an embed example compiles and runs: the text people copy is
# the code that is tested. The code in SOURCE runs from its
# `#include <mivo/decoder.h>` to the first closing brace at the start of a
# line.
#   cmake -DDOCUMENT=doc/firmware.md -DSOURCE=examples/embed/stream.c -P same_loop.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${DOCUMENT}" document)
# Block by block: code holds semicolons, so no CMake list can carry it.
set(shown "")
set(found 0)
set(rest "${document}")
while(TRUE)
  string(FIND "${rest}" "```c\n" open)
  if(open LESS 0)
    break()
  endif()
  math(EXPR open "${open} + 5")
  string(SUBSTRING "${rest}" ${open} -1 rest)
  string(FIND "${rest}" "```" close)
  if(close LESS 0)
    message(FATAL_ERROR "${DOCUMENT} has a c block that never closes")
  endif()
  string(SUBSTRING "${rest}" 0 ${close} block)
  string(FIND "${block}" "#include <mivo/decoder.h>" includes)
  if(includes GREATER_EQUAL 0)
    math(EXPR found "${found} + 1")
    set(shown "${block}")
  endif()
  math(EXPR close "${close} + 3")
  string(SUBSTRING "${rest}" ${close} -1 rest)
endwhile()
if(NOT found EQUAL 1)
  message(FATAL_ERROR "${DOCUMENT} has ${found} c blocks that include <mivo/decoder.h>, not one")
endif()

file(READ "${SOURCE}" source)
string(FIND "${source}" "#include <mivo/decoder.h>" start)
if(start LESS 0)
  message(FATAL_ERROR "${SOURCE} does not include <mivo/decoder.h>")
endif()
string(SUBSTRING "${source}" ${start} -1 tail)
string(FIND "${tail}" "\n}\n" end)
if(end LESS 0)
  message(FATAL_ERROR "${SOURCE} has no function after including <mivo/decoder.h>")
endif()
math(EXPR end "${end} + 3")
string(SUBSTRING "${tail}" 0 ${end} tested)

if(NOT shown STREQUAL tested)
  message(FATAL_ERROR "${DOCUMENT} shows this code:\n${shown}\n"
    "but ${SOURCE} tests this one:\n${tested}")
endif()
message(STATUS "${DOCUMENT} shows the code that the embed example runs")
