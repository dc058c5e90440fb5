# SPDX-License-Identifier: MIT
# The manifests of the registries firmware developers take libraries from,
# held to the fields each tool's documentation requires, to the project's
# version and licence; and the component files of ESP-IDF and Zephyr
# driven through stand-ins of the tools' own calls, which record what they
# are given: it must be the C sources of the codec's library (CODEC_SOURCES,
# from the build) and codec/ for the headers. None of those tools runs here.
#   PlatformIO: library.json (name, version, description required; the
#               licence, the build's srcDir, includeDir and srcFilter);
#   ESP-IDF:    idf_component.yml (version, which the registry requires,
#               description, licence), and the top CMakeLists.txt, which
#               calls idf_component_register(SRCS ... INCLUDE_DIRS ...)
#               when ESP_PLATFORM is set;
#   Zephyr:     zephyr/module.yml (build: cmake and kconfig), zephyr/Kconfig
#               (the symbol MIVO), zephyr/CMakeLists.txt, which adds the
#               sources with zephyr_library_sources() and the folder with
#               zephyr_include_directories() when CONFIG_MIVO is set.
# Expects SOURCE_DIR and CODEC_SOURCES (full paths, "|" between them;
# headers among them are left out).
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" CODEC_SOURCES "${CODEC_SOURCES}")
set(failures "")
macro(fail text)
  string(APPEND failures "${text}\n")
endmacro()

# What every manifest must give.
file(READ ${SOURCE_DIR}/CMakeLists.txt top)
if(NOT top MATCHES "project\\(mivo[^)]*VERSION ([0-9.]+)")
  message(FATAL_ERROR "no project(mivo VERSION ...) in ${SOURCE_DIR}/CMakeLists.txt")
endif()
set(version ${CMAKE_MATCH_1})
file(READ ${SOURCE_DIR}/LICENSE licence_text)
if(NOT licence_text MATCHES "^MIT License")
  message(FATAL_ERROR "LICENSE is not the MIT licence")
endif()
set(expected "")
foreach(source IN LISTS CODEC_SOURCES)
  if(source MATCHES "\\.c$")
    cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${SOURCE_DIR})
    list(APPEND expected ${source})
  endif()
endforeach()
list(SORT expected)
if(NOT expected)
  message(FATAL_ERROR "CODEC_SOURCES names no C source: ${CODEC_SOURCES}")
endif()

# Full paths, or paths relative to BASE, made relative to SOURCE_DIR and
# sorted, to compare with `expected`.
function(relative out base)
  set(result "")
  foreach(path IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY ${base} NORMALIZE)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${SOURCE_DIR})
    list(APPEND result ${path})
  endforeach()
  list(SORT result)
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# PlatformIO.
file(READ ${SOURCE_DIR}/library.json json)
foreach(field name version description license)
  string(JSON pio_${field} ERROR_VARIABLE error GET "${json}" ${field})
  if(error)
    fail("library.json: no \"${field}\" (${error})")
  endif()
endforeach()
if(NOT pio_name MATCHES "^[a-z0-9]([a-z0-9-]*[a-z0-9])?$" OR pio_name MATCHES "--")
  fail("library.json: \"name\" is \"${pio_name}\", not a slug of a-z, digits and single dashes")
endif()
if(NOT pio_version STREQUAL "${version}")
  fail("library.json: \"version\" is \"${pio_version}\", not project(VERSION) ${version}")
endif()
string(LENGTH "${pio_description}" length)
if(length EQUAL 0 OR length GREATER 255)
  fail("library.json: \"description\" has ${length} characters, not 1 to 255")
endif()
if(NOT pio_license STREQUAL "MIT")
  fail("library.json: \"license\" is \"${pio_license}\", not MIT")
endif()
string(JSON src_dir ERROR_VARIABLE error GET "${json}" build srcDir)
string(JSON include_dir ERROR_VARIABLE error GET "${json}" build includeDir)
string(JSON src_filter ERROR_VARIABLE error GET "${json}" build srcFilter)
if(NOT src_dir STREQUAL "codec" OR NOT include_dir STREQUAL "codec"
   OR NOT src_filter STREQUAL "+<*.c>")
  fail("library.json: \"build\" gives srcDir \"${src_dir}\", includeDir \"${include_dir}\" "
    "and srcFilter \"${src_filter}\", not codec, codec and +<*.c>")
endif()
file(GLOB pio_sources ${SOURCE_DIR}/${src_dir}/*.c)
relative(pio_sources ${SOURCE_DIR} ${pio_sources})
if(NOT pio_sources STREQUAL expected)
  fail("library.json builds ${pio_sources}, not the codec's ${expected}")
endif()

# ESP-IDF's manifest: one "key: value" a line, values in double quotes.
file(STRINGS ${SOURCE_DIR}/idf_component.yml yml_lines)
set(idf_version "")
set(idf_description "")
set(idf_license "")
foreach(line IN LISTS yml_lines)
  if(line MATCHES "^(version|description|license): \"(.+)\"$")
    set(idf_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endif()
endforeach()
if(NOT idf_version STREQUAL "${version}")
  fail("idf_component.yml: version is \"${idf_version}\", not project(VERSION) ${version}")
endif()
if(idf_description STREQUAL "")
  fail("idf_component.yml: no description")
endif()
if(NOT idf_license STREQUAL "MIT")
  fail("idf_component.yml: license is \"${idf_license}\", not MIT")
endif()

# ESP-IDF's component: the top CMakeLists.txt as ESP-IDF includes it, with
# a stand-in that records its arguments. Relative folders are the
# component's.
set(ESP_PLATFORM 1)
set(idf_calls 0)
function(idf_component_register)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "SRCS;INCLUDE_DIRS;REQUIRES;PRIV_REQUIRES")
  math(EXPR calls "${idf_calls} + 1")
  set(idf_calls ${calls} PARENT_SCOPE)
  set(idf_srcs "${arg_SRCS}" PARENT_SCOPE)
  set(idf_includes "${arg_INCLUDE_DIRS}" PARENT_SCOPE)
  set(idf_unparsed "${arg_UNPARSED_ARGUMENTS}" PARENT_SCOPE)
endfunction()
include(${SOURCE_DIR}/CMakeLists.txt)
unset(ESP_PLATFORM)
relative(idf_srcs ${SOURCE_DIR} ${idf_srcs})
relative(idf_includes ${SOURCE_DIR} ${idf_includes})
if(NOT idf_calls EQUAL 1)
  fail("CMakeLists.txt under ESP-IDF called idf_component_register ${idf_calls} times, not once")
elseif(NOT idf_srcs STREQUAL expected OR NOT idf_includes STREQUAL "codec" OR idf_unparsed)
  fail("CMakeLists.txt under ESP-IDF registers SRCS ${idf_srcs} INCLUDE_DIRS ${idf_includes} "
    "${idf_unparsed}, not SRCS ${expected} INCLUDE_DIRS codec")
endif()
if(TARGET mivo_codec OR DEFINED PROJECT_NAME)
  fail("CMakeLists.txt under ESP-IDF went on past the component")
endif()

# Zephyr's module: module.yml names the folder of the CMakeLists.txt and
# the Kconfig file, relative to the module's top folder.
file(STRINGS ${SOURCE_DIR}/zephyr/module.yml module_lines)
set(in_build FALSE)
set(zephyr_cmake "")
set(zephyr_kconfig "")
foreach(line IN LISTS module_lines)
  if(line MATCHES "^build:$")
    set(in_build TRUE)
  elseif(line MATCHES "^[^ #]")
    set(in_build FALSE)
  elseif(in_build AND line MATCHES "^  (cmake|kconfig): ([^ ]+)$")
    set(zephyr_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endif()
endforeach()
if(NOT EXISTS ${SOURCE_DIR}/${zephyr_cmake}/CMakeLists.txt)
  fail("zephyr/module.yml: build: cmake: \"${zephyr_cmake}\" holds no CMakeLists.txt")
endif()
if(NOT EXISTS ${SOURCE_DIR}/${zephyr_kconfig})
  fail("zephyr/module.yml: build: kconfig: \"${zephyr_kconfig}\" does not exist")
else()
  file(READ ${SOURCE_DIR}/${zephyr_kconfig} kconfig)
  if(NOT kconfig MATCHES "(^|\n)config MIVO\n\tbool \"[^\"]+\"\n")
    fail("${zephyr_kconfig} defines no bool symbol MIVO")
  endif()
endif()

# Zephyr's CMakeLists.txt with stand-ins, without and with CONFIG_MIVO.
function(zephyr_library_named name)
  set(zephyr_library "${name}" PARENT_SCOPE)
endfunction()
function(zephyr_library_sources)
  set(zephyr_sources ${zephyr_sources} ${ARGN} PARENT_SCOPE)
endfunction()
function(zephyr_include_directories)
  set(zephyr_includes ${zephyr_includes} ${ARGN} PARENT_SCOPE)
endfunction()
foreach(config "" y)
  set(CONFIG_MIVO ${config})
  set(zephyr_library "")
  set(zephyr_sources "")
  set(zephyr_includes "")
  include(${SOURCE_DIR}/${zephyr_cmake}/CMakeLists.txt)
  set(zephyr_dir ${SOURCE_DIR}/${zephyr_cmake})
  relative(zephyr_sources ${zephyr_dir} ${zephyr_sources})
  relative(zephyr_includes ${zephyr_dir} ${zephyr_includes})
  if(config STREQUAL "")
    if(zephyr_library OR zephyr_sources OR zephyr_includes)
      fail("zephyr/CMakeLists.txt without CONFIG_MIVO adds ${zephyr_sources} ${zephyr_includes}")
    endif()
  elseif(NOT zephyr_library STREQUAL "mivo" OR NOT zephyr_sources STREQUAL expected
         OR NOT zephyr_includes STREQUAL "codec")
    fail("zephyr/CMakeLists.txt with CONFIG_MIVO makes library \"${zephyr_library}\" of "
      "${zephyr_sources} including ${zephyr_includes}, not mivo of ${expected} including codec")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message("library.json, idf_component.yml and the zephyr module give version ${version}, "
  "MIT, the sources ${expected} and codec/ for the headers")
