# SPDX-License-Identifier: MIT
# Installs the build into a staging prefix, then configures, builds and runs
# a separate project that finds it with find_package(mivo CONFIG) and packs
# ASSET with the installed tool.
# Expects BUILD_DIR, SOURCE_DIR, STAGE_DIR, GENERATOR, COMPILER, CXX_FLAGS and
# ASSET; a cross build also passes TOOLCHAIN_FILE, EMULATOR (its list
# separators written as "|") and EXECUTABLE_SUFFIX.
file(REMOVE_RECURSE ${STAGE_DIR})
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE_DIR}/prefix)
foreach(installed bin/mivo include/mivo/codec_state.h include/mivo/encoder.h
        include/mivo/decoder.h share/man/man1/mivo.1 lib/cmake/mivo/mivo_listing.cmake)
  if(NOT EXISTS ${STAGE_DIR}/prefix/${installed} AND NOT EXISTS ${STAGE_DIR}/prefix/${installed}.exe)
    message(FATAL_ERROR "${installed} was not installed")
  endif()
endforeach()
string(REPLACE "|" ";" emulator "${EMULATOR}")
set(cross "")
if(TOOLCHAIN_FILE)
  # The toolchain confines package searches to the target's tree, which the
  # staging prefix is not part of, so the package is named directly. The
  # installed tool is a program of the target too, and the consumer's build
  # runs it as its tests run.
  # The emulator is a list, which an initial cache carries whole.
  file(WRITE ${STAGE_DIR}/emulator.cmake
    "set(CMAKE_CROSSCOMPILING_EMULATOR \"${emulator}\" CACHE STRING \"\")\n")
  set(cross -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE} -Dmivo_DIR=${STAGE_DIR}/prefix/lib/cmake/mivo
    -C ${STAGE_DIR}/emulator.cmake)
endif()
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${STAGE_DIR}/consumer -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${STAGE_DIR}/prefix -DCMAKE_CXX_COMPILER=${COMPILER}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DASSET=${ASSET} ${cross})
run(${CMAKE_COMMAND} --build ${STAGE_DIR}/consumer)
run(${emulator} ${STAGE_DIR}/consumer/consumer${EXECUTABLE_SUFFIX} ${ASSET})
# execute_process has already turned a Windows CR LF into a line feed.
if(NOT output STREQUAL "ok\n")
  message(FATAL_ERROR "consumer printed: ${output}")
endif()
