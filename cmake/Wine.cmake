# SPDX-License-Identifier: MIT
# Runs the Windows test programs of a cross build through Wine. The Wine
# prefix belongs to the build tree and is made once, at configure time, so
# that no test pays for it. The tests run under a Japanese Unix locale, which
# gives Wine the ANSI code page of a Japanese Windows (932).
if(NOT (WIN32 AND CMAKE_CROSSCOMPILING) OR CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()

find_program(MIVO_WINE NAMES wine wine64 DOC "Wine, to run the Windows tests")
find_program(MIVO_WINESERVER NAMES wineserver wineserver64
  PATHS /usr/lib/wine DOC "The Wine server, to wait for a new prefix")
if(NOT MIVO_WINE)
  message(FATAL_ERROR "The Windows tests run through Wine, which was not found; "
    "on Debian: apt-get install wine wine64")
endif()
set(MIVO_WINE_LOCALE ja_JP.UTF-8 CACHE STRING "Unix locale the Windows tests run under")
set(MIVO_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)

execute_process(COMMAND locale -a OUTPUT_VARIABLE _mivo_locales ERROR_QUIET)
string(REGEX REPLACE "\\.(UTF-8|utf8)$" "" _mivo_language "${MIVO_WINE_LOCALE}")
if(NOT _mivo_locales MATCHES "(^|\n)${_mivo_language}\\.(UTF-8|utf8)(\n|$)")
  message(WARNING "The locale ${MIVO_WINE_LOCALE} is missing, so Wine will not use code page 932 "
    "and the test of Japanese file names will be skipped; make it with: "
    "localedef -i ${_mivo_language} -f UTF-8 ${MIVO_WINE_LOCALE}")
endif()

set(_mivo_wine_env
  WINEPREFIX=${MIVO_WINE_PREFIX}
  WINEDEBUG=-all
  LANG=${MIVO_WINE_LOCALE}
  LC_ALL=${MIVO_WINE_LOCALE})
if(NOT EXISTS ${MIVO_WINE_PREFIX}/system.reg)
  message(STATUS "Creating the Wine prefix ${MIVO_WINE_PREFIX}")
  # Without the .NET and HTML engines, which no test needs and which Wine
  # would otherwise offer to download.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${_mivo_wine_env} WINEDLLOVERRIDES=mscoree,mshtml=
      ${MIVO_WINE} wineboot --init
    OUTPUT_QUIET ERROR_QUIET
    RESULT_VARIABLE _mivo_rc)
  if(MIVO_WINESERVER)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${_mivo_wine_env} ${MIVO_WINESERVER} --wait)
  endif()
  if(NOT _mivo_rc EQUAL 0 OR NOT EXISTS ${MIVO_WINE_PREFIX}/system.reg)
    message(FATAL_ERROR "Wine could not create its prefix in ${MIVO_WINE_PREFIX}")
  endif()
endif()

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${_mivo_wine_env} ${MIVO_WINE})
