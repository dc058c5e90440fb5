# SPDX-License-Identifier: MIT
# mivo_listing(<out-var> <input>... [BEST] [HEADER] [NAME <identifier>]
#              [PIECE <bytes>]
#              [IMAGE <layout> [THRESHOLD <n>] [INVERT] [DITHER] [BAND <rows>]]
#              [FONT <size> [CHARS <ranges> | TEXT <file>] [FONT_RAW]]
#              [TOOL <mivo>])
#
# Adds a build rule for each <input> that runs mivo on a copy of it in a
# folder of the current build directory, so that nothing is written beside
# the input, and sets <out-var> to the listings it writes, <name>.txt, in
# the order of the inputs, each ready to be included between the braces of
# an array. The folder is set as <out-var>_DIR for the include path. A build
# packs again only the inputs that changed, or all of them when the tool
# did. BEST writes the smallest stream the format allows (mivo --best).
# The tool runs quiet (mivo -q): a rule prints the line of a failure only.
#
# HEADER also writes a C header for each input, <name>.h (mivo --header),
# and sets <out-var>_HEADERS to them, in the order of the inputs: the
# stream as the array `static const unsigned char <array>[]`, with the
# macros <array>_SIZE, the bytes of the stream, and <array>_DECODED_SIZE,
# the bytes it decodes to. <array> is the input's file name made a C
# identifier (splash.bmp gives splash_bmp); NAME <identifier> chooses it
# for the one input of the call (mivo --name) and implies HEADER.
# A relative <input> is taken from the current source directory.
#
# IMAGE <layout> takes each input as a picture (PNG, BMP, GIF or JPEG) and
# packs it converted into that layout (mivo --image, doc/images.md), with
# THRESHOLD, INVERT and DITHER as mivo's --threshold, --invert and
# --dither; with HEADER the header also has <array>_WIDTH and
# <array>_HEIGHT. An input is packed again when it or the options of its
# call change.
#
# PIECE <bytes> writes the stream in pieces of that many bytes (a multiple
# of 8) that each decode alone (mivo --piece, doc/formats.md); BAND <rows>
# gives them in rows of the picture (mivo --band) and needs IMAGE. With
# HEADER the header also has <array>_PIECE_SIZE, <array>_PIECES,
# <array>_OFFSETS[] and, for a band, <array>_BAND_ROWS.
#
# FONT <size> takes each input as a font (TrueType, OpenType, BDF or PCF)
# and writes its glyphs at <size> (Npx or Npt) as mivo --font does
# (doc/fonts.md): the header <name>.h always, set in <out>_HEADERS, with the
# bitmap packed in pieces (PIECE <bytes> for another size than 256) or, with
# FONT_RAW, unpacked; CHARS <ranges> or TEXT <file> choose the characters
# (mivo --chars, --text), and the input is written again when the file of
# TEXT changes. The listing is the bitmap's stream.
#
# The tool is TOOL, a target or a path; else the program MIVO_TOOL names;
# else the target mivo::mivo, which a build of mivo for this machine
# defines and an installed package imports; else a mivo found on the PATH.
# A cross build, which makes no mivo of its own, takes one of the last
# three.
include_guard(GLOBAL)

# Sets <out> to the tool's target or path, or stops with what to do.
function(_mivo_listing_tool out)
  if(MIVO_TOOL)
    if(NOT EXISTS "${MIVO_TOOL}")
      message(FATAL_ERROR "MIVO_TOOL is ${MIVO_TOOL}, which does not exist.")
    endif()
    set(${out} "${MIVO_TOOL}" PARENT_SCOPE)
    return()
  endif()
  if(TARGET mivo::mivo)
    set(${out} mivo::mivo PARENT_SCOPE)
    return()
  endif()
  find_program(MIVO_TOOL_ON_PATH mivo
    DOC "A mivo on the PATH, which mivo_listing() runs when no other is given")
  if(NOT MIVO_TOOL_ON_PATH)
    message(FATAL_ERROR "mivo_listing() needs a mivo that runs on this machine, and this "
      "build makes none (it builds for ${CMAKE_SYSTEM_NAME}). Build one in the mivo "
      "sources with `cmake --workflow --preset release` (or install one with "
      "`cmake --install`), then configure this build with -DMIVO_TOOL=<path of mivo>, "
      "put it on the PATH, or load an installed package with find_package(mivo CONFIG).")
  endif()
  set(${out} "${MIVO_TOOL_ON_PATH}" PARENT_SCOPE)
endfunction()

function(mivo_listing out)
  cmake_parse_arguments(PARSE_ARGV 1 arg "BEST;HEADER;INVERT;DITHER;FONT_RAW"
    "TOOL;NAME;IMAGE;THRESHOLD;PIECE;BAND;FONT;CHARS;TEXT" "")
  set(inputs ${arg_UNPARSED_ARGUMENTS})
  if(NOT inputs)
    message(FATAL_ERROR "mivo_listing(${out}) names no input")
  endif()
  list(LENGTH inputs count)
  if(arg_NAME AND NOT count EQUAL 1)
    message(FATAL_ERROR "mivo_listing(${out}): NAME ${arg_NAME} names the array of one "
      "input, and ${count} are given; call mivo_listing() once for each input to name.")
  endif()
  if(NOT arg_TOOL)
    _mivo_listing_tool(arg_TOOL)
  endif()

  set(run "${arg_TOOL}")
  set(tool_dependency "${arg_TOOL}")
  if(TARGET "${arg_TOOL}")
    set(run "$<TARGET_FILE:${arg_TOOL}>")
    # A target's own name, as custom commands depend on a target by it.
    get_target_property(aliased "${arg_TOOL}" ALIASED_TARGET)
    if(aliased)
      set(tool_dependency ${aliased})
    endif()
    # A tool built here by a cross build, or imported from a package for
    # the same target, is a program of the target and runs in its emulator.
    # One imported from a host package runs as it is.
    get_target_property(imported "${arg_TOOL}" IMPORTED)
    if(imported)
      get_target_property(on_target "${arg_TOOL}" MIVO_RUNS_ON_TARGET)
    else()
      set(on_target ${CMAKE_CROSSCOMPILING})
    endif()
    if(on_target AND CMAKE_CROSSCOMPILING_EMULATOR)
      set(run ${CMAKE_CROSSCOMPILING_EMULATOR} ${run})
    endif()
  endif()
  set(options -q)
  set(comment "")
  if(arg_BEST)
    list(APPEND options --best)
    set(comment " (--best)")
  endif()
  if(DEFINED arg_PIECE AND DEFINED arg_BAND)
    message(FATAL_ERROR "mivo_listing(${out}): PIECE and BAND both say the pieces; give one.")
  endif()
  if(DEFINED arg_PIECE)
    list(APPEND options --piece=${arg_PIECE})
  endif()
  if(arg_IMAGE)
    list(APPEND options --image=${arg_IMAGE})
    set(comment "${comment} (${arg_IMAGE})")
    if(DEFINED arg_THRESHOLD)
      list(APPEND options --threshold=${arg_THRESHOLD})
    endif()
    if(arg_INVERT)
      list(APPEND options --invert)
    endif()
    if(arg_DITHER)
      list(APPEND options --dither)
    endif()
    if(DEFINED arg_BAND)
      list(APPEND options --band=${arg_BAND})
    endif()
  elseif(DEFINED arg_THRESHOLD OR arg_INVERT OR arg_DITHER)
    message(FATAL_ERROR "mivo_listing(${out}): THRESHOLD, INVERT and DITHER convert a picture, "
      "and need IMAGE <layout>.")
  elseif(DEFINED arg_BAND)
    message(FATAL_ERROR "mivo_listing(${out}): BAND counts the rows of a picture, and needs "
      "IMAGE <layout>.")
  endif()
  set(text_dependency "")
  if(arg_FONT)
    if(arg_IMAGE)
      message(FATAL_ERROR "mivo_listing(${out}): FONT and IMAGE do not go together.")
    endif()
    list(APPEND options --font=${arg_FONT})
    set(comment "${comment} (font ${arg_FONT})")
    if(DEFINED arg_CHARS AND DEFINED arg_TEXT)
      message(FATAL_ERROR "mivo_listing(${out}): CHARS and TEXT both choose the characters; "
        "give one.")
    endif()
    if(DEFINED arg_CHARS)
      list(APPEND options --chars=${arg_CHARS})
    endif()
    if(DEFINED arg_TEXT)
      cmake_path(ABSOLUTE_PATH arg_TEXT BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
      list(APPEND options --text=${arg_TEXT})
      set(text_dependency "${arg_TEXT}")
    endif()
    if(arg_FONT_RAW)
      list(APPEND options --font-raw)
    endif()
    # A font's header is what it is for: always written.
    set(arg_HEADER ON)
  elseif(DEFINED arg_CHARS OR DEFINED arg_TEXT OR arg_FONT_RAW)
    message(FATAL_ERROR "mivo_listing(${out}): CHARS, TEXT and FONT_RAW need FONT <size>.")
  endif()
  if(arg_NAME)
    list(APPEND options --name=${arg_NAME})
  elseif(arg_HEADER AND NOT arg_FONT)
    list(APPEND options --header)
  endif()

  set(dir "${CMAKE_CURRENT_BINARY_DIR}/listing")
  file(MAKE_DIRECTORY "${dir}")
  # All listings of a directory share its folder, so a name may be packed
  # once per directory.
  get_directory_property(taken MIVO_LISTING_NAMES)
  set(listings "")
  set(headers "")
  foreach(input IN LISTS inputs)
    cmake_path(ABSOLUTE_PATH input BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    cmake_path(GET input FILENAME name)
    if(name IN_LIST taken)
      message(FATAL_ERROR "mivo_listing(${out}): ${input} would be packed into ${dir}/${name}.txt, "
        "which another input of the same name already has in this directory; "
        "rename one, or call mivo_listing() for it from another directory.")
    endif()
    list(APPEND taken "${name}")
    set(header "")
    if(arg_HEADER OR arg_NAME)
      set(header "${dir}/${name}.h")
      list(APPEND headers "${header}")
    endif()
    # The options as a file that changes only when they do, so that every
    # generator packs the input again then (make does not compare the
    # commands it ran).
    file(CONFIGURE OUTPUT "${dir}/${name}.options" CONTENT "${options}\n")
    add_custom_command(OUTPUT "${dir}/${name}.txt" ${header}
      BYPRODUCTS "${dir}/${name}" "${dir}/${name}.enc" "${dir}/${name}.dec"
      COMMAND ${CMAKE_COMMAND} -E copy "${input}" "${dir}/${name}"
      # "--": a name may start with '-', as "-logo.bin" or "--help" do.
      COMMAND ${run} ${options} -- "${name}"
      WORKING_DIRECTORY "${dir}"
      DEPENDS "${input}" "${dir}/${name}.options" ${tool_dependency} ${text_dependency}
      COMMENT "Packing ${name} with mivo${comment}"
      VERBATIM)
    list(APPEND listings "${dir}/${name}.txt")
  endforeach()
  set_directory_properties(PROPERTIES MIVO_LISTING_NAMES "${taken}")
  set(${out} "${listings}" PARENT_SCOPE)
  if(arg_HEADER OR arg_NAME)
    set(${out}_HEADERS "${headers}" PARENT_SCOPE)
  endif()
  set(${out}_DIR "${dir}" PARENT_SCOPE)
endfunction()
