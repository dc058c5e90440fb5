# SPDX-License-Identifier: MIT
# The README's quick start as a user meets it: its ```cmake block (the one
# with FetchContent_Declare) and the ```c block after it must be
# examples/quickstart's CMakeLists.txt and main.c, less their licence line;
# then, left as printed, that folder's configure must stop with the
# sentence that says what to fill in, before it fetches anything; and a
# copy of that folder, with the quoted values of mivo_url and mivo_commit
# made this checkout and its HEAD commit, is configured, built and run by the
# ```sh block after those, as printed, with MIVO for "<path of mivo>". The
# commit is what is built, not changes that are not committed. The run must
# end with status 0 and print the decoded size of splash.bmp. Prints a
# line that the test reports as a skip where git, the cross compiler or
# qemu is missing. The README must quote the line the run prints.
# Expects README, MIVO, MIVO_SOURCE_DIR and STAGE_DIR.
set(quickstart ${MIVO_SOURCE_DIR}/examples/quickstart)

# The fenced blocks, one list entry each, with their first line.
file(STRINGS ${README} lines)
set(blocks "")
set(block "")
set(in_block FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^```")
    if(in_block)
      string(REPLACE ";" "\\;" block "${block}")
      list(APPEND blocks "${block}")
      set(in_block FALSE)
    else()
      set(block "${line}\n")
      set(in_block TRUE)
    endif()
  elseif(in_block)
    string(APPEND block "${line}\n")
  endif()
endforeach()
# The quick start's three blocks, in this order.
set(cmake_block "")
set(c_block "")
set(sh_block "")
set(found 0)
foreach(block IN LISTS blocks)
  if(block MATCHES "^```cmake\n" AND block MATCHES "FetchContent_Declare")
    math(EXPR found "${found} + 1")
    string(REGEX REPLACE "^```cmake\n" "" cmake_block "${block}")
  elseif(found EQUAL 1 AND NOT c_block AND block MATCHES "^```c\n")
    string(REGEX REPLACE "^```c\n" "" c_block "${block}")
  elseif(c_block AND NOT sh_block AND block MATCHES "^```sh\n")
    string(REGEX REPLACE "^```sh\n" "" sh_block "${block}")
  endif()
endforeach()
if(NOT found EQUAL 1)
  message(FATAL_ERROR "README.md has ${found} ```cmake blocks with FetchContent_Declare, not one")
endif()
foreach(pair "CMakeLists.txt;cmake_block" "main.c;c_block")
  list(GET pair 0 file)
  list(GET pair 1 var)
  file(READ ${quickstart}/${file} text)
  string(REGEX REPLACE "^[^\n]*SPDX-License-Identifier[^\n]*\n" "" text "${text}")
  if(NOT text STREQUAL "${${var}}")
    message(FATAL_ERROR "README.md's quick start does not print examples/quickstart/${file} "
      "as it is (less its licence line):\n--- README.md\n${${var}}--- ${file}\n${text}")
  endif()
endforeach()
# The quick start carries splash.bmp so that it can be copied alone.
file(SHA256 ${quickstart}/splash.bmp copy)
file(SHA256 ${MIVO_SOURCE_DIR}/examples/data/splash.bmp original)
if(NOT copy STREQUAL original)
  message(FATAL_ERROR "examples/quickstart/splash.bmp is not examples/data/splash.bmp")
endif()
if(NOT sh_block MATCHES "qemu-system-arm")
  message(FATAL_ERROR "README.md has no ```sh block after the quick start's that runs "
    "qemu-system-arm:\n${sh_block}")
endif()

# As printed, the placeholders stop the configure with what to fill in,
# before any clone is tried.
file(REMOVE_RECURSE ${STAGE_DIR})
set(placeholders ${STAGE_DIR}/placeholders)
file(COPY ${quickstart}/ DESTINATION ${placeholders})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${placeholders} -B ${placeholders}/build
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REGEX REPLACE "[ \t\n]+" " " said "${out}")
if(rc EQUAL 0 OR NOT said MATCHES "Fill in mivo_url and mivo_commit at the top of CMakeLists.txt"
   OR said MATCHES "Cloning|clone")
  message(FATAL_ERROR "the quick start left with its placeholders did not stop first with "
    "what to fill in:\n${out}")
endif()
foreach(tool git arm-none-eabi-gcc qemu-system-arm)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message("SKIPPED: ${tool} is not installed: the quick start is not built")
    return()
  endif()
endforeach()
execute_process(COMMAND ${found_git} -C ${MIVO_SOURCE_DIR} rev-parse HEAD
  RESULT_VARIABLE rc OUTPUT_VARIABLE commit ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message("SKIPPED: ${MIVO_SOURCE_DIR} is not a git checkout: there is no commit to fetch")
  return()
endif()

file(REMOVE_RECURSE ${STAGE_DIR})
file(COPY ${quickstart} DESTINATION ${STAGE_DIR})
set(project ${STAGE_DIR}/quickstart)
string(REGEX REPLACE "set\\(mivo_url +\"[^\"]*\"\\)" "set(mivo_url \"file://${MIVO_SOURCE_DIR}\")"
  cmake_block "${cmake_block}")
string(REGEX REPLACE "set\\(mivo_commit +\"[^\"]*\"\\)" "set(mivo_commit \"${commit}\")"
  cmake_block "${cmake_block}")
file(WRITE ${project}/CMakeLists.txt "${cmake_block}")
string(REPLACE "<path of mivo>" "${MIVO}" commands "${sh_block}")
message("The README's quick start, pointed at this checkout:\n${cmake_block}\n${commands}")
execute_process(COMMAND sh -e -c "${commands}" WORKING_DIRECTORY ${project}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 240)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the quick start's commands ended with ${rc}")
endif()
file(SIZE ${quickstart}/splash.bmp length)
if(NOT out MATCHES "splash.bmp: ${length} bytes, as packed\n")
  message(FATAL_ERROR "the firmware did not say that splash.bmp decodes to its ${length} bytes")
endif()
# The README says what the run prints.
file(READ ${README} readme)
string(FIND "${readme}" "`splash.bmp: ${length} bytes, as packed`" at)
if(at EQUAL -1)
  message(FATAL_ERROR "README.md does not say that the quick start prints "
    "\"splash.bmp: ${length} bytes, as packed\"")
endif()
