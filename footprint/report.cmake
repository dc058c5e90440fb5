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
# deepest stack of decode_step, of mivo_decode and of mivo_decode_buffer, of each
# encoder step and of each of the encoder's buffer calls; the state record,
# and whether the encoder may call the compiler's 64-bit helpers. A call's
# code is its own section and every section of its object it reaches
# through calls, what a firmware that calls only it links; its stack is
# its frame and its deepest callee's. A firmware links one of the
# decoder's calls, so each is held to its goal on its own; on rv32imc and
# AVR the one goal for "the decoder" holds for decode_step and for
# mivo_decode alike. A target missing here keeps the rules that hold
# everywhere.
set(columns decoder_code decoder_frame one_shot_code one_shot_frame buffer_code buffer_frame
  encoder_code encoder_frame encoder_buffer_code encoder_buffer_frame state wide_helpers)
set(goals_cortex-m0  200 32 320 32 - - 800 88 800 88 52 no)
set(goals_cortex-m3  200 - - - - - 800 88 - - 52 no)
set(goals_rv32imc    220 - 220 - - - - - - - 52 yes)
# The CH32V003 class: 16 registers, so values that rv32imc keeps in
# registers may have to be saved.
set(goals_rv32ec     240 - - - - - - - - - 52 yes)
# AVR aligns nothing, so the record has no padding there.
set(goals_atmega328p 500 - 500 - - - - - - - 51 yes)

set(steps decode_step mivo_decode mivo_decode_buffer encode_step mivo_encode_step_best mivo_encode
  mivo_encode_best mivo_encode_buffer mivo_encode_buffer_best)
# The goal columns of each step.
set(part_decode_step decoder)
set(part_mivo_decode one_shot)
set(part_decode_buffer buffer)
set(part_encode_step encoder)
set(part_encode_step_best encoder)
set(part_mivo_encode encoder_buffer)
set(part_mivo_encode_best encoder_buffer)
set(part_encode_buffer encoder_buffer)
set(part_encode_buffer_best encoder_buffer)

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

# Sets <out> to `section` and every section of the object it reaches
# through calls and references.
function(reach section out)
  set(seen ${section})
  set(todo ${section})
  while(todo)
    list(POP_FRONT todo current)
    foreach(next IN LISTS refs_${current})
      if(NOT next IN_LIST seen)
        list(APPEND seen ${next})
        list(APPEND todo ${next})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Sets <out> to the frame of `function`, 0 if it has none; a clone the
# compiler made (`search.constprop.0`) is listed without its number.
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

# Sets <out> to the deepest stack `function` takes: its frame and its
# deepest callee's.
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
  # Calls and references to the object's own sections: a relocation names
  # either the function (`run_default`) or its section (`.text.run_default`).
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
      # AVR names a callee in the same object by its section.
      string(REGEX REPLACE "^\\.text\\." "" callee "${symbol}")
      if(symbol IN_LIST externals AND NOT symbol IN_LIST calls_${section})
        list(APPEND calls_${section} ${symbol})
      elseif(callee IN_LIST steps AND NOT section STREQUAL ".text.${callee}"
             AND NOT callee IN_LIST uses_${section})
        # One step calling another: a firmware that links it links both.
        list(APPEND uses_${section} ${callee})
      endif()
      foreach(target ${symbol} .text.${symbol} .rodata.${symbol})
        if(target IN_LIST sections AND NOT target STREQUAL section
           AND NOT target IN_LIST refs_${section})
          list(APPEND refs_${section} ${target})
        endif()
      endforeach()
    endif()
  endforeach()

  set(object_steps "")
  foreach(step IN LISTS steps)
    if(".text.${step}" IN_LIST sections)
      list(APPEND object_steps ${step})
    endif()
  endforeach()
  # Sections no call reaches, listed on their own.
  set(unreached "")
  foreach(section IN LISTS sections)
    if(section MATCHES "${ram_sections}")
      string(APPEND problems "  ${unit}: ${bytes_${section}} bytes of static data in RAM (${section})\n")
    endif()
    if(section MATCHES "${code_sections}")
      list(APPEND unreached ${section})
    endif()
  endforeach()

  foreach(step IN LISTS object_steps)
    reach(.text.${step} closure)
    set(code 0)
    set(called "")
    set(helpers "")
    foreach(section IN LISTS closure)
      math(EXPR code "${code} + ${bytes_${section}}")
      list(APPEND called ${calls_${section}})
      list(REMOVE_ITEM unreached ${section})
      if(NOT section STREQUAL ".text.${step}" AND section MATCHES "^\\.text\\.(.*)$")
        list(APPEND helpers ${CMAKE_MATCH_1})
        set(reached_${CMAKE_MATCH_1} "${reached_${CMAKE_MATCH_1}};${step}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES called)
    depth(${step} "" frame)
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
    if(uses_.text.${step})
      list(JOIN uses_.text.${step} ", " names)
      string(PREPEND called "(with ${names}) ")
    endif()
    add_row(${step} ${code} ${frame} "${goals}" "${called}")
    string(APPEND summary " ${code} B | ${frame} B |")
  endforeach()

  # The helpers, each with its own code and frame, and the calls that
  # reach it.
  set(helper_functions "")
  foreach(step IN LISTS object_steps)
    reach(.text.${step} closure)
    foreach(section IN LISTS closure)
      if(section MATCHES "^\\.text\\.(.*)$" AND NOT CMAKE_MATCH_1 IN_LIST object_steps
         AND NOT CMAKE_MATCH_1 IN_LIST helper_functions)
        list(APPEND helper_functions ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  foreach(helper IN LISTS helper_functions)
    frame_of(${helper} helper_frame)
    set(users "${reached_${helper}}")
    list(REMOVE_ITEM users "")
    list(REMOVE_DUPLICATES users)
    list(JOIN users " " users)
    add_row("${unit}: ${helper}" ${bytes_.text.${helper}} "${helper_frame}" "in ${users}" "")
  endforeach()
  foreach(section IN LISTS unreached)
    add_row("${unit}: ${section}" ${bytes_${section}} "" "reached by no call" "")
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
