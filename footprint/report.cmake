# SPDX-License-Identifier: MIT
# Prints the codec's footprint and checks the rules a firmware build relies
# on. Run by the `footprint` target with
#   TARGET PROCESSOR  the core or part (cortex-m0, rv32imc, atmega328p ...)
#                     and CMAKE_SYSTEM_PROCESSOR (arm, riscv32, avr ...)
#   OBJECTS           the codec's objects, built with -ffunction-sections
#                     and -fstack-usage (the .su files lie beside them)
#   PROBE             the object holding mivo_codec_state_bytes
#   SIZE NM OBJDUMP   the toolchain's size, nm and objdump
#   FLAGS             the compile flags, for the heading
#   SUMMARY           a file to write the figures to as one line of a
#                     Markdown table (target, then code and frame of each
#                     step, then the record), failing or not
cmake_minimum_required(VERSION 3.25)

# Goals in bytes for each target, "-" where there is none: the code and
# largest frame of decode_step, of mivo_decode and of decode_buffer, each
# encoder step's code and largest frame, the state record, and whether the
# encoder may call the compiler's 64-bit helpers. A firmware links one of
# the decoder's calls, so each is held to its goal on its own; on rv32imc
# and AVR the one goal for "the decoder" holds for decode_step and for
# mivo_decode alike. A target missing here keeps the rules that hold
# everywhere.
set(columns decoder_code decoder_frame one_shot_code one_shot_frame buffer_code buffer_frame
  encoder_code encoder_frame state wide_helpers)
set(goals_cortex-m0  200 32 320 - - - 800 88 52 no)
set(goals_cortex-m3  200 - - - - - 800 88 52 no)
set(goals_rv32imc    220 - 220 - - - - - 52 yes)
# The CH32V003 class: 16 registers, so values that rv32imc keeps in
# registers may have to be saved.
set(goals_rv32ec     240 - - - - - - - 52 yes)
# AVR aligns nothing, so the record has no padding there.
set(goals_atmega328p 500 - - - - - - - 51 yes)

set(steps decode_step mivo_decode decode_buffer encode_step encode_step_best)
# The goal columns of each step.
set(part_decode_step decoder)
set(part_mivo_decode one_shot)
set(part_decode_buffer buffer)
set(part_encode_step encoder)
set(part_encode_step_best encoder)

# Besides these, an object may only call the compiler's own helpers; the
# decoder may call nothing at all.
set(allowed_calls "^(memcpy|memmove|memset|__aeabi_[a-z0-9_]+|__gnu_[a-z0-9_]+|__[a-z]+[0-9]|__[a-z0-9_]+__)$")
# The helpers that do 64-bit arithmetic a core cannot do in its registers.
set(wide_calls "^(__aeabi_u?l[a-z0-9]*|__[a-z]+di[0-9])$")
# Sections that take RAM. AVR keeps constants in RAM too: its startup code
# copies .rodata there along with .data.
set(ram_sections "^\\.(data|bss|sdata|sbss|tdata|tbss)(\\.|$)")
if(PROCESSOR STREQUAL "avr")
  set(ram_sections "^\\.(data|bss|rodata|tdata|tbss)(\\.|$)")
endif()
set(code_sections "^\\.(text|rodata|srodata)(\\.|$)")

if(DEFINED goals_${TARGET})
  foreach(column value IN ZIP_LISTS columns goals_${TARGET})
    set(goal_${column} ${value})
  endforeach()
else()
  foreach(column IN LISTS columns)
    set(goal_${column} -)
  endforeach()
  set(goal_wide_helpers yes)
endif()

set(problems "")
set(rows "")
set(summary "| ${TARGET} |")

# Left-aligns `text` in a column of `width` characters (right-aligns for a
# negative width) and appends it to `row`.
macro(add_cell text width)
  string(LENGTH "${text}" n)
  if(${width} LESS 0)
    math(EXPR pad "-(${width}) - ${n}")
  else()
    math(EXPR pad "${width} - ${n}")
  endif()
  if(pad LESS 0)
    set(pad 0)
  endif()
  string(REPEAT " " ${pad} gap)
  if(${width} LESS 0)
    string(APPEND row "${gap}${text}")
  else()
    string(APPEND row "${text}${gap}")
  endif()
endmacro()

# Appends one row of the table to `rows`.
macro(add_row name code frame goals calls)
  set(row "  ")
  add_cell("${name}" 44)
  add_cell("${code}" -5)
  add_cell("${frame}" -6)
  add_cell("" 3)
  add_cell("${goals}" 27)
  string(APPEND row "${calls}")
  string(STRIP "${row}" row)
  string(APPEND rows "  ${row}\n")
endmacro()

# Sets <out> to "<goal>" text and records a problem when `value` is over.
function(check what value goal out)
  if(goal STREQUAL "-")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  if(value GREATER goal)
    set(problems "${problems}  ${what}: ${value} bytes, over ${goal}\n" PARENT_SCOPE)
  endif()
  set(${out} "${goal}" PARENT_SCOPE)
endfunction()

foreach(object IN LISTS OBJECTS)
  get_filename_component(file ${object} NAME)
  string(REGEX REPLACE "\\.(c|cc|cpp|cxx)\\.(o|obj)$" "" unit "${file}")

  # Sections and their sizes.
  execute_process(COMMAND ${SIZE} -A ${object} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" lines "${listing}")
  set(sections "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^(\\.[^ \t]+)[ \t]+([0-9]+)" AND CMAKE_MATCH_2 GREATER 0)
      list(APPEND sections ${CMAKE_MATCH_1})
      set(bytes_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    endif()
  endforeach()

  # Frames, by function name (what stands before the parameter list, which
  # only C++ objects give).
  string(REGEX REPLACE "\\.(o|obj)$" ".su" su "${object}")
  if(NOT EXISTS "${su}")
    message(FATAL_ERROR "no stack usage file ${su}: is -fstack-usage set?")
  endif()
  file(STRINGS "${su}" frames)
  set(functions "")
  foreach(line IN LISTS frames)
    if(NOT line MATCHES "^[^\t]*:[0-9]+:[0-9]+:([^\t(]*)(\\(.*)?\t([0-9]+)\t(.*)$")
      message(FATAL_ERROR "unreadable stack usage line in ${su}: ${line}")
    endif()
    set(bytes ${CMAKE_MATCH_3})
    set(kind ${CMAKE_MATCH_4})
    string(REGEX REPLACE "^.* " "" function "${CMAKE_MATCH_1}")
    list(APPEND functions ${function})
    set(frame_${function} ${bytes})
    if(NOT kind STREQUAL "static")
      string(APPEND problems "  ${function}: a frame of dynamic size (${kind})\n")
    endif()
  endforeach()

  # Calls out of the object, by the section that makes them.
  execute_process(COMMAND ${NM} -u ${object} OUTPUT_VARIABLE undefined COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[^ \t\n]+\n" externals "${undefined}")
  list(TRANSFORM externals STRIP)
  list(REMOVE_ITEM externals U)
  execute_process(COMMAND ${OBJDUMP} -r ${object} OUTPUT_VARIABLE relocations
    COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" lines "${relocations}")
  set(section "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^RELOCATION RECORDS FOR \\[([^]]+)\\]")
      set(section ${CMAKE_MATCH_1})
    elseif(line MATCHES "^[0-9a-fA-F]+[ \t]+[A-Za-z0-9_]+[ \t]+([^ \t+-]+)")
      set(symbol ${CMAKE_MATCH_1})
      if(symbol IN_LIST externals AND NOT symbol IN_LIST calls_${section})
        list(APPEND calls_${section} ${symbol})
      endif()
    endif()
  endforeach()

  # Every section the steps do not name is shared by the object's steps:
  # its code counts towards each of them, its frame adds to theirs.
  set(shared_code 0)
  set(shared_frame 0)
  set(object_steps "")
  foreach(step IN LISTS steps)
    if(".text.${step}" IN_LIST sections)
      list(APPEND object_steps ${step})
    endif()
  endforeach()
  set(other_rows "")
  foreach(section IN LISTS sections)
    set(bytes ${bytes_${section}})
    if(section MATCHES "${ram_sections}")
      string(APPEND problems "  ${unit}: ${bytes} bytes of static data in RAM (${section})\n")
    endif()
    string(REGEX REPLACE "^\\.[a-z]+\\." "" owner "${section}")
    if(NOT section MATCHES "${code_sections}" OR owner IN_LIST object_steps)
      continue()
    endif()
    math(EXPR shared_code "${shared_code} + ${bytes}")
    list(JOIN calls_${section} " " called)
    set(other_rows "${other_rows};${unit}: ${section}|${bytes}|${called}")
  endforeach()
  foreach(function IN LISTS functions)
    if(NOT function IN_LIST object_steps)
      if(frame_${function} GREATER shared_frame)
        set(shared_frame ${frame_${function}})
      endif()
      set(other_rows "${other_rows};${unit}: ${function} (frame)||${frame_${function}}")
    endif()
  endforeach()

  foreach(step IN LISTS object_steps)
    set(code ${bytes_.text.${step}})
    foreach(kind rodata srodata)
      if(DEFINED bytes_.${kind}.${step})
        math(EXPR code "${code} + ${bytes_.${kind}.${step}}")
        list(APPEND calls_.text.${step} ${calls_.${kind}.${step}})
      endif()
    endforeach()
    math(EXPR code "${code} + ${shared_code}")
    if(NOT DEFINED frame_${step})
      message(FATAL_ERROR "no frame for ${step} in ${su}")
    endif()
    math(EXPR frame "${frame_${step}} + ${shared_frame}")
    set(called "${calls_.text.${step}}")

    set(part ${part_${step}})
    if(NOT part STREQUAL "encoder" AND called)
      list(JOIN called ", " names)
      string(APPEND problems "  ${step}: calls ${names}; the decoder may call nothing\n")
    endif()
    foreach(call IN LISTS called)
      if(NOT call MATCHES "${allowed_calls}")
        string(APPEND problems "  ${step}: calls ${call}\n")
      elseif(call MATCHES "${wide_calls}" AND goal_wide_helpers STREQUAL "no")
        string(APPEND problems "  ${step}: calls ${call}, a 64-bit helper\n")
      endif()
    endforeach()
    check("${step} code" ${code} ${goal_${part}_code} code_goal)
    check("${step} frame" ${frame} ${goal_${part}_frame} frame_goal)
    set(goals "")
    if(code_goal)
      list(APPEND goals "code <= ${code_goal}")
    endif()
    if(frame_goal)
      list(APPEND goals "frame <= ${frame_goal}")
    endif()
    list(JOIN goals ", " goals)
    if(NOT called)
      set(called "-")
    endif()
    list(JOIN called " " called)
    add_row(${step} ${code} ${frame} "${goals}" "${called}")
    string(APPEND summary " ${code} B | ${frame} B |")
  endforeach()

  foreach(other IN LISTS other_rows)
    if(other STREQUAL "")
      continue()
    endif()
    string(REPLACE "|" ";" fields "${other}")
    list(GET fields 0 name)
    list(GET fields 1 code)
    list(GET fields 2 frame_or_calls)
    if(code STREQUAL "")
      add_row("${name}" "" "${frame_or_calls}" "shared by the steps" "")
    else()
      add_row("${name}" "${code}" "" "shared by the steps" "${frame_or_calls}")
    endif()
  endforeach()
endforeach()

execute_process(COMMAND ${NM} -S ${PROBE} OUTPUT_VARIABLE probe COMMAND_ERROR_IS_FATAL ANY)
if(NOT probe MATCHES "[0-9a-fA-F]+ ([0-9a-fA-F]+) [A-Za-z] mivo_codec_state_bytes")
  message(FATAL_ERROR "no mivo_codec_state_bytes in ${PROBE}")
endif()
math(EXPR state "0x${CMAKE_MATCH_1}")
set(state_goal "")
if(NOT goal_state STREQUAL "-")
  set(state_goal "= ${goal_state}")
  if(NOT state EQUAL goal_state)
    string(APPEND problems "  CodecState: ${state} bytes, not ${goal_state}\n")
  endif()
endif()
add_row("sizeof(CodecState)" ${state} "" "${state_goal}" "")

if(SUMMARY)
  file(WRITE "${SUMMARY}" "${summary} ${state} B |\n")
endif()
message("Codec footprint on ${TARGET}, ${FLAGS}:\n"
  "  part                                         code frame   goals (bytes)              calls\n"
  "${rows}")
if(problems)
  message(FATAL_ERROR "The codec breaks a firmware rule on ${TARGET}:\n${problems}")
endif()
