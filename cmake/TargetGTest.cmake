# SPDX-License-Identifier: MIT
# GoogleTest for a cross-built test suite. The host's libgtest cannot be
# linked into programs for another system, so unless the target tree has a
# GoogleTest of its own, its sources (Debian: /usr/src/googletest, from the
# package googletest) are built for the target once, at configure time, into
# the build tree, where find_package(GTest) then finds them.
if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()
find_package(GTest CONFIG QUIET)
if(GTest_FOUND)
  return()
endif()

set(MIVO_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
  "GoogleTest sources to build for the target when it has no GoogleTest")
set(_mivo_gtest ${CMAKE_BINARY_DIR}/gtest-target)
set(_mivo_gtest_config ${_mivo_gtest}/install/lib/cmake/GTest)
if(NOT EXISTS ${_mivo_gtest_config}/GTestConfig.cmake)
  if(NOT EXISTS ${MIVO_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest for ${CMAKE_SYSTEM_NAME} and no sources to build one in "
      "MIVO_GTEST_SOURCE_DIR (${MIVO_GTEST_SOURCE_DIR}); on Debian: apt-get install googletest")
  endif()
  message(STATUS "Building GoogleTest for ${CMAKE_SYSTEM_NAME} from ${MIVO_GTEST_SOURCE_DIR}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${MIVO_GTEST_SOURCE_DIR} -B ${_mivo_gtest}/build
      -G ${CMAKE_GENERATOR}
      -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_INSTALL_PREFIX=${_mivo_gtest}/install
      -DCMAKE_INSTALL_LIBDIR=lib
      -DBUILD_GMOCK=OFF
      -DINSTALL_GTEST=ON
    OUTPUT_QUIET
    RESULT_VARIABLE _mivo_rc)
  if(_mivo_rc EQUAL 0)
    execute_process(
      COMMAND ${CMAKE_COMMAND} --build ${_mivo_gtest}/build --target install --parallel 4
      OUTPUT_QUIET
      RESULT_VARIABLE _mivo_rc)
  endif()
  if(NOT _mivo_rc EQUAL 0)
    message(FATAL_ERROR "Building GoogleTest for ${CMAKE_SYSTEM_NAME} failed")
  endif()
endif()
set(GTest_DIR ${_mivo_gtest_config} CACHE PATH "GoogleTest built for the target" FORCE)
