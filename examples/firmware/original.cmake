# SPDX-License-Identifier: MIT
# firmware_original_header(<out-var> <input>)
#
# Adds a build rule that writes original.h into the current build directory:
# the length and checksum of <input>, which the firmware compares with what
# it unpacks. Sets <out-var> to the header.
set(firmware_checksum_script ${CMAKE_CURRENT_LIST_DIR}/checksum.cmake)
function(firmware_original_header out input)
  set(header ${CMAKE_CURRENT_BINARY_DIR}/original.h)
  add_custom_command(OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${header}
      -P ${firmware_checksum_script}
    DEPENDS ${input} ${firmware_checksum_script}
    VERBATIM)
  set(${out} ${header} PARENT_SCOPE)
endfunction()
