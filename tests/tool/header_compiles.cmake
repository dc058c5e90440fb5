# SPDX-License-Identifier: MIT
# Packs an empty asset, one whose stream fills whole lines of the listing
# (named with --name), a bitmap with --header, and that bitmap and a
# stream above 64 KiB in pieces, then builds
# header_check.c around their headers and plain listings as C99 and as
# C++11 with -pedantic -Werror, the arrays placed by MIVO_ARRAY_ATTRIBUTES,
# runs each build and compares what it wrote with the tool's streams and
# what it printed with the inputs' sizes.
# Expects MIVO, CXX_COMPILER, ASSET and WORK_DIR; the C compiler is looked
# for, and its absence is a skip.
find_program(C_COMPILER NAMES gcc cc clang)
if(NOT C_COMPILER)
  # The test's SKIP_REGULAR_EXPRESSION reports this line as a skip.
  message("SKIPPED: no C compiler found")
  return()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc
    OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

file(WRITE ${WORK_DIR}/empty.bin "")
# Fourteen literals make a stream of sixteen bytes, one whole line.
file(WRITE ${WORK_DIR}/line.bin "abcdefghijklmn")
file(COPY_FILE ${ASSET} ${WORK_DIR}/splash.bmp)
run(${MIVO} -q --header empty.bin splash.bmp)
run(${MIVO} -q --name logo line.bin)
# In pieces: a stream under 64 KiB with uint16_t offsets, and one above it,
# letters and digits that hardly repeat, with uint32_t ones.
file(COPY_FILE ${ASSET} ${WORK_DIR}/pieces.bmp)
string(RANDOM LENGTH 70000 RANDOM_SEED 5 letters)
file(WRITE ${WORK_DIR}/big.bin "${letters}")
run(${MIVO} -q --header --piece=64 pieces.bmp)
run(${MIVO} -q --header --piece=4096 big.bin)
if(NOT output STREQUAL "")
  message(FATAL_ERROR "a quiet run printed: ${output}")
endif()

file(SIZE ${WORK_DIR}/splash.bmp splash_size)
set(check ${CMAKE_CURRENT_LIST_DIR}/header_check.c)
foreach(language c c++)
  if(language STREQUAL "c")
    set(compile ${C_COMPILER} -std=c99)
  else()
    set(compile ${CXX_COMPILER} -x c++ -std=c++11)
  endif()
  file(REMOVE ${WORK_DIR}/check)
  run(${compile} -pedantic -Wall -Wextra -Werror -I. -o check ${check})
  run(${WORK_DIR}/check)
  math(EXPR splash_pieces "(${splash_size} + 63) / 64")
  if(NOT output STREQUAL "0 14 ${splash_size} ${splash_pieces} 2 18 4\n")
    message(FATAL_ERROR "${language}: the decoded sizes read ${output}")
  endif()
  foreach(pair empty:empty.bin line:line.bin splash:splash.bmp plain_empty:empty.bin
          plain_splash:splash.bmp pieces:pieces.bmp big:big.bin)
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 out)
    list(GET pair 1 asset)
    file(READ ${WORK_DIR}/${out}.out got HEX)
    file(READ ${WORK_DIR}/${asset}.enc stream HEX)
    if(NOT got STREQUAL stream)
      message(FATAL_ERROR "${language}: ${out} holds ${got}, the stream ${stream}")
    endif()
  endforeach()
endforeach()

# Files named as the standard C headers' names, reserved names and the
# compiler's own macros: each header compiles after every standard C
# header, in strict and in GNU modes (where linux and unix are macros).
# Some of those headers are named as standard ones (time.h), so only
# quoted includes look in their folder.
set(names sin log time abs div FILE size_t uint8_t INT_MAX NAN SIGINT EDOM isalpha setjmp
  linux unix MIVO_ARRAY_ATTRIBUTES errno main stdout assert memcpy strlen random)
set(all_names_dir ${WORK_DIR}/names)
file(MAKE_DIRECTORY ${all_names_dir})
set(includes "")
foreach(name IN LISTS names)
  file(WRITE ${all_names_dir}/${name} "abc")
  string(APPEND includes "#include \"${name}.h\"\n")
endforeach()
execute_process(COMMAND ${MIVO} -q --header -- ${names} WORKING_DIRECTORY ${all_names_dir}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "packing the named files failed (${rc}):\n${out}")
endif()
set(standard "")
foreach(header assert complex ctype errno fenv float inttypes iso646 limits locale math setjmp
        signal stdarg stdbool stddef stdint stdio stdlib string tgmath time wchar wctype)
  string(APPEND standard "#include <${header}.h>\n")
endforeach()
file(WRITE ${all_names_dir}/names.c "${standard}${includes}int main(void) { return 0; }\n")
foreach(compile "${C_COMPILER};-std=c99" "${C_COMPILER};-std=gnu11"
        "${CXX_COMPILER};-x;c++;-std=c++11" "${CXX_COMPILER};-x;c++;-std=gnu++11")
  execute_process(COMMAND ${compile} -pedantic -Wall -Wextra -Werror -Wno-unused-const-variable
      -Wno-unused-variable -iquote . -o names names.c
    WORKING_DIRECTORY ${all_names_dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the headers of names the library takes fail with ${compile}:\n${out}")
  endif()
endforeach()
