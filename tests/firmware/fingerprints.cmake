# SPDX-License-Identifier: MIT
# firmware_fingerprints(<out-var> <input>...)
#
# Adds a build rule for each <input> that writes <name>.fingerprint into the
# current build directory: the length and checksum of the input, which the
# firmware compares with what it unpacks. Sets <out-var> to the files. A
# relative <input> is taken from the current source directory.
set(firmware_fingerprint_script ${CMAKE_CURRENT_LIST_DIR}/fingerprint.cmake)
function(firmware_fingerprints out)
  set(files "")
  foreach(input IN LISTS ARGN)
    get_filename_component(input ${input} ABSOLUTE)
    get_filename_component(name ${input} NAME)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}.fingerprint)
    add_custom_command(OUTPUT ${file}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${file} -P ${firmware_fingerprint_script}
      DEPENDS ${input} ${firmware_fingerprint_script}
      VERBATIM)
    list(APPEND files ${file})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
