# SPDX-License-Identifier: MIT
# Configures and builds the project beside this script against a stand-in
# tool and checks what mivo_listing() ran and when: each input once, quiet,
# with --best where asked, in the build tree; nothing again when nothing changed;
# only a changed input again, or one whose options changed; all of them
# again when the tool changed; a clear configure error for two inputs of
# one name, for a picture's options without IMAGE, for a band without IMAGE
# or beside a piece, for a font's characters without FONT, and for a
# missing tool; a font's text is an input of it;
# a pack that fails fails the build.
# Expects MIVO_SOURCE_DIR, WORK_DIR, GENERATOR and MAKE_PROGRAM.
file(REMOVE_RECURSE ${WORK_DIR})
set(src ${WORK_DIR}/src)
file(COPY ${CMAKE_CURRENT_LIST_DIR}/ DESTINATION ${src})
set(tool ${src}/fake_mivo.sh)
set(log ${src}/runs.log)

function(configure build variant)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${src} -B ${build} -G ${GENERATOR}
      -DMIVO_SOURCE_DIR=${MIVO_SOURCE_DIR} -DFAKE_TOOL=${tool} -DVARIANT=${variant}
      -DPICTURE_THRESHOLD=100 -DPIECE=64 ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(configured ${rc} PARENT_SCOPE)
  # CMake wraps its messages: the words are compared, not the lines.
  string(REGEX REPLACE "[ \n]+" " " out "${out}")
  set(output "${out}" PARENT_SCOPE)
endfunction()
function(build dir)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir} RESULT_VARIABLE rc
    OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the build failed:\n${out}")
  endif()
endfunction()
# Fails unless the runs logged since the last call are exactly the expected
# ones, in any order.
set(seen 0)
macro(expect_runs what)
  set(runs "")
  if(EXISTS ${log})
    file(STRINGS ${log} runs)
  endif()
  list(LENGTH runs count)
  set(new "")
  if(count GREATER seen)
    list(SUBLIST runs ${seen} -1 new)
  endif()
  set(seen ${count})
  list(SORT new)
  set(expected ${ARGN})
  list(SORT expected)
  if(NOT "${new}" STREQUAL "${expected}")
    message(FATAL_ERROR "${what}: expected the runs [${expected}], got [${new}]")
  endif()
endmacro()

file(GLOB_RECURSE sources_before RELATIVE ${src} ${src}/*)
set(bin ${WORK_DIR}/rules)
configure(${bin} rules)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configure failed:\n${output}")
endif()
build(${bin})
set(at "${bin}/listing")
set(all_runs "${at} -q --best -- a.bin" "${at} -q --best -- b.bin" "${at} -q -- c.bin"
  "${at} -q --header -- d.bin" "${at} -q --name=logo -- e.bin"
  "${at} -q --image=mono-pages --threshold=100 --invert --dither --header -- f.png"
  "${at} -q --piece=64 --header -- p.bin" "${at} -q --image=rgb565 --band=8 -- b.png"
  "${at} -q --font=8px --text=${src}/words.txt -- t.ttf")
expect_runs("first build" ${all_runs})

include(${bin}/results.cmake)
if(NOT assets STREQUAL "${at}/a.bin.txt;${at}/b.bin.txt" OR NOT assets_DIR STREQUAL at
   OR NOT plain STREQUAL "${at}/c.bin.txt" OR NOT assets_HEADERS STREQUAL "")
  message(FATAL_ERROR "the rule gave assets=${assets} assets_DIR=${assets_DIR} plain=${plain} "
    "assets_HEADERS=${assets_HEADERS}")
endif()
if(NOT fonted_HEADERS STREQUAL "${at}/t.ttf.h")
  message(FATAL_ERROR "the rule gave the font fonted_HEADERS=${fonted_HEADERS}")
endif()
if(NOT headed STREQUAL "${at}/d.bin.txt" OR NOT headed_HEADERS STREQUAL "${at}/d.bin.h"
   OR NOT named_HEADERS STREQUAL "${at}/e.bin.h" OR NOT picture_HEADERS STREQUAL "${at}/f.png.h")
  message(FATAL_ERROR "the rule gave headed=${headed} headed_HEADERS=${headed_HEADERS} "
    "named_HEADERS=${named_HEADERS}")
endif()
foreach(listing IN LISTS assets plain headed headed_HEADERS named_HEADERS)
  if(NOT EXISTS ${listing})
    message(FATAL_ERROR "${listing} was not written")
  endif()
endforeach()
file(GLOB_RECURSE sources_after RELATIVE ${src} ${src}/*)
list(REMOVE_ITEM sources_after runs.log)
if(NOT sources_after STREQUAL sources_before)
  message(FATAL_ERROR "the build wrote beside its inputs: ${sources_after}")
endif()

build(${bin})
expect_runs("a build with nothing changed")

file(APPEND ${src}/more/b.bin "changed\n")
build(${bin})
expect_runs("a build after one input changed" "${at} -q --best -- b.bin")
# A font's text is an input of it.
file(APPEND ${src}/words.txt "え\n")
build(${bin})
expect_runs("a build after a font's text changed" "${at} -q --font=8px --text=${src}/words.txt -- t.ttf")

# New options for one picture: that one again, and only with them.
configure(${bin} rules -DPICTURE_THRESHOLD=60)
build(${bin})
expect_runs("a build after a picture's options changed"
  "${at} -q --image=mono-pages --threshold=60 --invert --dither --header -- f.png")
configure(${bin} rules -DPICTURE_THRESHOLD=60)
build(${bin})
expect_runs("a build after configuring the same options again")
configure(${bin} rules -DPICTURE_THRESHOLD=60 -DPIECE=128)
build(${bin})
expect_runs("a build after the piece changed" "${at} -q --piece=128 --header -- p.bin")

# The tool's time stamp stands for a new build of it.
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1)
file(TOUCH ${tool})
build(${bin})
string(REPLACE "threshold=100" "threshold=60" all_runs "${all_runs}")
string(REPLACE "piece=64" "piece=128" all_runs "${all_runs}")
expect_runs("a build after the tool changed" ${all_runs})

# A header that went missing is made again.
file(REMOVE ${at}/d.bin.h)
build(${bin})
expect_runs("a build after a header went missing" "${at} -q --header -- d.bin")

configure(${WORK_DIR}/same-name same-name)
if(configured EQUAL 0 OR NOT output MATCHES "another input of the same name")
  message(FATAL_ERROR "two inputs named a.bin in one directory were accepted:\n${output}")
endif()
configure(${WORK_DIR}/picture-options picture-options)
if(configured EQUAL 0 OR NOT output MATCHES "THRESHOLD, INVERT and DITHER convert a picture")
  message(FATAL_ERROR "DITHER without IMAGE was accepted:\n${output}")
endif()
configure(${WORK_DIR}/band-without-image band-without-image)
if(configured EQUAL 0 OR NOT output MATCHES "BAND counts the rows of a picture, and needs IMAGE")
  message(FATAL_ERROR "BAND without IMAGE was accepted:\n${output}")
endif()
configure(${WORK_DIR}/font-options font-options)
if(configured EQUAL 0 OR NOT output MATCHES "CHARS, TEXT and FONT_RAW need FONT <size>")
  message(FATAL_ERROR "CHARS without FONT was accepted:\n${output}")
endif()
configure(${WORK_DIR}/piece-and-band piece-and-band)
if(configured EQUAL 0 OR NOT output MATCHES "PIECE and BAND both say the pieces")
  message(FATAL_ERROR "PIECE with BAND was accepted:\n${output}")
endif()
configure(${WORK_DIR}/two-named two-named)
if(configured EQUAL 0 OR NOT output MATCHES "NAME logo names the array of one input")
  message(FATAL_ERROR "one array name for two inputs was accepted:\n${output}")
endif()

# No TOOL: MIVO_TOOL is taken, else the target mivo::mivo, else a mivo on
# the PATH, which no search here can find; the build program is named, as
# no search finds it either.
set(nowhere -DCMAKE_FIND_USE_SYSTEM_ENVIRONMENT_PATH=OFF -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF
  -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
configure(${WORK_DIR}/no-tool default-tool ${nowhere})
if(configured EQUAL 0 OR NOT output MATCHES "-DMIVO_TOOL=<path of mivo>")
  message(FATAL_ERROR "a build with no mivo to run configured without saying how to get one:\n${output}")
endif()
configure(${WORK_DIR}/missing-tool default-tool ${nowhere} -DMIVO_TOOL=${WORK_DIR}/no-such-mivo)
if(configured EQUAL 0 OR NOT output MATCHES "no-such-mivo, which does not exist")
  message(FATAL_ERROR "a MIVO_TOOL that does not exist was accepted:\n${output}")
endif()
configure(${WORK_DIR}/given-tool default-tool ${nowhere} -DMIVO_TOOL=${tool})
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configure with MIVO_TOOL failed:\n${output}")
endif()
build(${WORK_DIR}/given-tool)
expect_runs("a build with MIVO_TOOL" "${WORK_DIR}/given-tool/listing -q -- c.bin")

# MIVO_TOOL, given by the one who configures, wins over an imported
# mivo::mivo, here one that does not exist; without MIVO_TOOL the target
# is taken.
configure(${WORK_DIR}/over-target default-tool ${nowhere} -DMIVO_TOOL=${tool}
  -DIMPORTED_TOOL=${WORK_DIR}/no-such-imported-mivo)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configure with MIVO_TOOL beside mivo::mivo failed:\n${output}")
endif()
build(${WORK_DIR}/over-target)
expect_runs("a build with MIVO_TOOL beside mivo::mivo" "${WORK_DIR}/over-target/listing -q -- c.bin")
configure(${WORK_DIR}/target default-tool ${nowhere} -DIMPORTED_TOOL=${tool})
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configure with mivo::mivo failed:\n${output}")
endif()
build(${WORK_DIR}/target)
expect_runs("a build with mivo::mivo" "${WORK_DIR}/target/listing -q -- c.bin")

# A pack that fails fails the build.
set(failing ${WORK_DIR}/failing_mivo.sh)
file(WRITE ${failing} "#!/bin/sh\necho 'mivo: c.bin: No such file or directory' >&2\nexit 1\n")
file(CHMOD ${failing} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
configure(${WORK_DIR}/failing default-tool ${nowhere} -DMIVO_TOOL=${failing})
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configure with a failing MIVO_TOOL failed:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/failing RESULT_VARIABLE rc
  OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "a build whose pack failed succeeded:\n${out}")
endif()
