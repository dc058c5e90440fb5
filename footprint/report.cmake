# SPDX-License-Identifier: MIT
# Checks the rules a firmware build relies on and gives each call's stack.
# Run by the `footprint` target with
#   TARGET PROCESSOR  the core or part (cortex-m0, rv32imc, atmega328p ...)
#                     and CMAKE_SYSTEM_PROCESSOR (arm, riscv32, avr ...)
#   OBJECTS           the codec's objects, built with -ffunction-sections
#                     and -fstack-usage (the .su files lie beside them)
#   PROBE             the object holding mivo_codec_state_bytes
#   NM OBJDUMP        the toolchain's nm and objdump
#   FLAGS             the compile flags, for the heading
#   SUMMARY           a file to write, failing or not, one line per call:
#                     "stack <call> <bytes>", then "record <bytes>"
# The code each call costs is measured by linking (footprint/probe.c,
# scripts/footprint.sh), not here.
cmake_minimum_required(VERSION 3.25)

# Goals in bytes for each target, "-" where there is none: the deepest
# stack of decode_step, of mivo_decode and of mivo_decode_buffer, of
# mivo_decode_P (on cores but AVR a call that forwards to mivo_decode, with
# the frame of that call on top of mivo_decode's), of each
# encoder step and of each of the encoder's buffer and one-shot calls; the
# state record, and whether the encoder may call the compiler's 64-bit
# helpers. A call's stack is its frame and its deepest callee's, another
# call of the codec included. A target missing here keeps the rules that
# hold everywhere.
set(columns decoder_frame one_shot_frame buffer_frame progmem_frame encoder_frame
  encoder_buffer_frame state wide_helpers)
set(goals_cortex-m0  32 32 - - 88 88 52 no)
set(goals_cortex-m3  - - - - 88 - 52 no)
set(goals_rv32imc    - - - - - - 52 yes)
set(goals_rv32ec     - - - - - - 52 yes)
# AVR aligns nothing, so the record has no padding there.
set(goals_atmega328p - - - - - - 51 yes)

set(steps decode_step mivo_decode mivo_decode_P mivo_decode_buffer encode_step mivo_encode_step_best
  mivo_encode
  mivo_encode_best mivo_encode_buffer mivo_encode_buffer_best)
# The goal column of each call.
set(part_decode_step decoder)
set(part_mivo_decode one_shot)
set(part_mivo_decode_P progmem)
set(part_mivo_decode_buffer buffer)
set(part_encode_step encoder)
set(part_mivo_encode_step_best encoder)
set(part_mivo_encode encoder_buffer)
set(part_mivo_encode_best encoder_buffer)
set(part_mivo_encode_buffer encoder_buffer)
set(part_mivo_encode_buffer_best encoder_buffer)

# Besides these and the codec's own calls, an object may only call the
# compiler's own helpers; the decoder may call nothing else at all.
set(allowed_calls "^(memcpy|memmove|memset|__aeabi_[a-z0-9_]+|__gnu_[a-z0-9_]+|__[a-z]+[0-9]|__[a-z0-9_]+__)$")
# The helpers that do 64-bit arithmetic a core cannot do in its registers.
set(wide_calls "^(__aeabi_u?l[a-z0-9]*|__[a-z]+di[0-9])$")
# Sections that take RAM. AVR keeps constants in RAM too: its startup code
# copies .rodata there along with .data.
set(ram_sections "^\\.(data|bss|sdata|sbss|tdata|tbss)(\\.|$)")
if(PROCESSOR STREQUAL "avr")
  set(ram_sections "^\\.(data|bss|rodata|tdata|tbss)(\\.|$)")
endif()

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

# Sets <out> to the frame of `function`, 0 if it has none; a clone the
# compiler made (`mivo_run_fast.constprop.0`) is listed without its number.
function(frame_of function out)
  string(REGEX REPLACE "\\.[0-9]+$" "" base "${function}")
  if(DEFINED frame_${function})
    set(${out} ${frame_${function}} PARENT_SCOPE)
  elseif(DEFINED frame_${base})
    set(${out} ${frame_${base}} PARENT_SCOPE)
  else()
    set(${out} 0 PARENT_SCOPE)
  endif()
endfunction()

# Sets <out> to the deepest stack `function` takes within its object: its
# frame and its deepest callee's.
function(depth function visiting out)
  frame_of(${function} own)
  set(deepest 0)
  foreach(next IN LISTS refs_.text.${function})
    if(next MATCHES "^\\.text\\.(.*)$")
      set(callee ${CMAKE_MATCH_1})
      if(NOT callee IN_LIST visiting)
        depth(${callee} "${visiting};${function}" below)
        if(below GREATER deepest)
          set(deepest ${below})
        endif()
      endif()
    endif()
  endforeach()
  math(EXPR total "${own} + ${deepest}")
  set(${out} ${total} PARENT_SCOPE)
endfunction()

# Reads one object. A function, so that the names of its sections and
# helpers, which objects share, stay its own; for each call it defines it
# sets <call>_depth, <call>_frame, <call>_uses (the codec's calls it
# makes) and <call>_calls (everything else it calls) in the caller's scope,
# and adds to `problems`.
function(read_object object)
  get_filename_component(file ${object} NAME)
  string(REGEX REPLACE "\\.(c|cc|cpp|cxx)\\.(o|obj)$" "" unit "${file}")

  execute_process(COMMAND ${OBJDUMP} -h ${object} OUTPUT_VARIABLE listing
    COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" lines "${listing}")
  set(sections "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^ *[0-9]+ +(\\.[^ \t]+) +([0-9a-fA-F]+) ")
      math(EXPR bytes "0x${CMAKE_MATCH_2}")
      if(bytes GREATER 0)
        list(APPEND sections ${CMAKE_MATCH_1})
        if(CMAKE_MATCH_1 MATCHES "${ram_sections}")
          string(APPEND problems "  ${unit}: ${bytes} bytes of static data in RAM (${CMAKE_MATCH_1})\n")
        endif()
      endif()
    endif()
  endforeach()

  # Frames, by function name (what stands before the parameter list, which
  # only C++ objects give).
  string(REGEX REPLACE "\\.(o|obj)$" ".su" su "${object}")
  if(NOT EXISTS "${su}")
    message(FATAL_ERROR "no stack usage file ${su}: is -fstack-usage set?")
  endif()
  file(STRINGS "${su}" frames)
  foreach(line IN LISTS frames)
    if(NOT line MATCHES "^[^\t]*:[0-9]+:[0-9]+:([^\t(]*)(\\(.*)?\t([0-9]+)\t(.*)$")
      message(FATAL_ERROR "unreadable stack usage line in ${su}: ${line}")
    endif()
    set(bytes ${CMAKE_MATCH_3})
    set(kind ${CMAKE_MATCH_4})
    string(REGEX REPLACE "^.* " "" function "${CMAKE_MATCH_1}")
    set(frame_${function} ${bytes})
    if(NOT kind STREQUAL "static")
      string(APPEND problems "  ${function}: a frame of dynamic size (${kind})\n")
    endif()
  endforeach()

  # Calls out of the object, and references to its own sections, by the
  # section that makes them: a relocation names either the function
  # (`mivo_follow_pairs`) or its section (`.text.mivo_follow_pairs`).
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
      set(refs_${section} "")
    elseif(line MATCHES "^[0-9a-fA-F]+[ \t]+[A-Za-z0-9_]+[ \t]+([^ \t+-]+)")
      set(symbol ${CMAKE_MATCH_1})
      if(symbol IN_LIST externals AND symbol IN_LIST steps)
        list(APPEND uses_${section} ${symbol})
      elseif(symbol IN_LIST externals)
        list(APPEND calls_${section} ${symbol})
      endif()
      foreach(target ${symbol} .text.${symbol} .rodata.${symbol})
        if(target IN_LIST sections AND NOT target STREQUAL section
           AND NOT target IN_LIST refs_${section})
          list(APPEND refs_${section} ${target})
        endif()
      endforeach()
    endif()
  endforeach()

  foreach(step IN LISTS steps)
    if(NOT ".text.${step}" IN_LIST sections)
      continue()
    endif()
    # Every section of the object the call reaches.
    set(seen .text.${step})
    set(todo .text.${step})
    set(called "")
    set(uses "")
    while(todo)
      list(POP_FRONT todo current)
      list(APPEND called ${calls_${current}})
      list(APPEND uses ${uses_${current}})
      foreach(next IN LISTS refs_${current})
        if(NOT next IN_LIST seen)
          list(APPEND seen ${next})
          list(APPEND todo ${next})
        endif()
      endforeach()
    endwhile()
    list(REMOVE_DUPLICATES called)
    list(REMOVE_DUPLICATES uses)
    depth(${step} "" deepest)
    frame_of(${step} own)
    set(${step}_depth ${deepest} PARENT_SCOPE)
    set(${step}_frame ${own} PARENT_SCOPE)
    set(${step}_uses "${uses}" PARENT_SCOPE)
    set(${step}_calls "${called}" PARENT_SCOPE)
  endforeach()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

foreach(object IN LISTS OBJECTS)
  read_object(${object})
endforeach()

set(rows "")
set(summary "")
foreach(step IN LISTS steps)
  if(NOT DEFINED ${step}_depth)
    string(APPEND problems "  ${step}: in no object\n")
    continue()
  endif()
  # A call of the codec that this one makes stacks its frame on this one's.
  set(stack ${${step}_depth})
  set(called ${${step}_calls})
  foreach(used IN LISTS ${step}_uses)
    math(EXPR below "${${step}_frame} + ${${used}_depth}")
    if(below GREATER stack)
      set(stack ${below})
    endif()
    list(APPEND called ${${used}_calls})
  endforeach()
  list(REMOVE_DUPLICATES called)
  set(part ${part_${step}})
  if(NOT part MATCHES "^encoder" AND called)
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
  set(goal ${goal_${part}_frame})
  set(goal_text "")
  if(NOT goal STREQUAL "-")
    set(goal_text "<= ${goal}")
    if(stack GREATER goal)
      string(APPEND problems "  ${step} stack: ${stack} bytes, over ${goal}\n")
    endif()
  endif()
  set(with "")
  if(${step}_uses)
    list(JOIN ${step}_uses ", " with)
    set(with " (with ${with})")
  endif()
  if(NOT called)
    set(called "-")
  endif()
  list(JOIN called " " called)
  string(APPEND rows "  ${step}${with}: stack ${stack} ${goal_text}; calls ${called}\n")
  string(APPEND summary "stack ${step} ${stack}\n")
endforeach()

execute_process(COMMAND ${NM} -S ${PROBE} OUTPUT_VARIABLE probe COMMAND_ERROR_IS_FATAL ANY)
if(NOT probe MATCHES "[0-9a-fA-F]+ ([0-9a-fA-F]+) [A-Za-z] mivo_codec_state_bytes")
  message(FATAL_ERROR "no mivo_codec_state_bytes in ${PROBE}")
endif()
math(EXPR state "0x${CMAKE_MATCH_1}")
set(state_goal "")
if(NOT goal_state STREQUAL "-")
  set(state_goal " = ${goal_state}")
  if(NOT state EQUAL goal_state)
    string(APPEND problems "  CodecState: ${state} bytes, not ${goal_state}\n")
  endif()
endif()
string(APPEND rows "  sizeof(CodecState): ${state}${state_goal}\n")

if(SUMMARY)
  file(WRITE "${SUMMARY}" "${summary}record ${state}\n")
endif()
message("Codec stacks on ${TARGET}, ${FLAGS}:\n${rows}")
if(problems)
  message(FATAL_ERROR "The codec breaks a firmware rule on ${TARGET}:\n${problems}")
endif()
