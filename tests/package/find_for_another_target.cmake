# SPDX-License-Identifier: MIT
# find_package(mivo) against this build's installed package from a build
# for another processor (a project without languages, configured as a
# Generic arm system, which needs no cross compiler; the host's has C, as the
# package compares pointer sizes too): asking for the
# libraries, by naming no component or COMPONENTS codec, must stop at
# find_package with what to do; COMPONENTS tool must give the tool and no
# library. The same host build naming no component gets the libraries.
# Expects BUILD_DIR, HOST_SYSTEM (the package's CMAKE_SYSTEM_NAME), STAGE_DIR
# and GENERATOR.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${STAGE_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE_DIR}/prefix
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "installing failed:\n${out}")
endif()

# Each case: a name, the system (host or arm), the find_package arguments
# after CONFIG REQUIRED, and what must follow (fails, tool or libraries).
set(cases
  "plain|arm||fails"
  "codec|arm|COMPONENTS codec|fails"
  "tool|arm|COMPONENTS tool|tool"
  "host|host||libraries")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 system)
  list(GET case 2 components)
  list(GET case 3 expected)
  set(project ${STAGE_DIR}/${name})
  set(languages C)
  if(system STREQUAL "arm")
    set(languages NONE)
  endif()
  file(WRITE ${project}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(finds_mivo LANGUAGES ${languages})
find_package(mivo CONFIG REQUIRED ${components})
foreach(target mivo::mivo mivo::decoder mivo::codec)
  if(TARGET \${target})
    message(STATUS \"defined: \${target}\")
  endif()
endforeach()
")
  set(options -Dmivo_DIR=${STAGE_DIR}/prefix/lib/cmake/mivo)
  if(system STREQUAL "arm")
    list(APPEND options -DCMAKE_SYSTEM_NAME=Generic -DCMAKE_SYSTEM_PROCESSOR=arm)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${project} -B ${project}/build -G ${GENERATOR}
      ${options}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \t\n]+" " " flat "${out}")
  if(expected STREQUAL "fails")
    if(rc EQUAL 0)
      message(FATAL_ERROR "${name}: find_package(mivo ${components}) in a build for arm "
        "succeeded:\n${out}")
    endif()
    foreach(advice "are built for ${HOST_SYSTEM}" "for Generic on arm" "FetchContent"
        "COMPONENTS codec" "COMPONENTS tool")
      if(NOT flat MATCHES "${advice}")
        message(FATAL_ERROR "${name}: the failure does not say \"${advice}\":\n${out}")
      endif()
    endforeach()
    if(NOT flat MATCHES "CMakeLists.txt:3 \\(find_package\\)")
      message(FATAL_ERROR "${name}: the failure is not at find_package:\n${out}")
    endif()
  else()
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${name}: find_package(mivo ${components}) failed:\n${out}")
    endif()
    if(expected STREQUAL "tool")
      set(want "defined: mivo::mivo")
      set(unwanted "defined: mivo::decoder")
    else()
      set(want "defined: mivo::decoder")
      set(unwanted "")
    endif()
    if(NOT out MATCHES "${want}" OR (unwanted AND out MATCHES "${unwanted}"))
      message(FATAL_ERROR "${name}: expected ${want} and not ${unwanted}:\n${out}")
    endif()
  endif()
  message("${name}: ${expected}, as expected")
endforeach()
