# mivo_listing(<out-var> <input> [TOOL <mivo>])
#
# Adds a build rule that runs mivo on a copy of <input> in a folder of the
# current build directory and sets <out-var> to the listing it writes,
# <name>.txt, ready to be included between the braces of an array. The
# folder is set as <out-var>_DIR for the include path. TOOL defaults to the
# mivo target of this build; a cross build passes the host's mivo.
function(mivo_listing out input)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "TOOL" "")
  if(NOT arg_TOOL)
    set(arg_TOOL mivo)
  endif()
  set(run ${arg_TOOL})
  # CMake before 3.28 starts a target's program in a custom command directly,
  # even when it is built for another system.
  if(TARGET ${arg_TOOL} AND CMAKE_CROSSCOMPILING_EMULATOR)
    set(run ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${arg_TOOL}>)
  endif()
  get_filename_component(name "${input}" NAME)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/listing")
  file(MAKE_DIRECTORY "${dir}")
  add_custom_command(OUTPUT "${dir}/${name}.txt"
    COMMAND ${CMAKE_COMMAND} -E copy "${input}" "${dir}/${name}"
    COMMAND ${run} "${name}"
    WORKING_DIRECTORY "${dir}"
    DEPENDS "${input}" ${arg_TOOL}
    COMMENT "Packing ${name} with mivo"
    VERBATIM)
  set(${out} "${dir}/${name}.txt" PARENT_SCOPE)
  set(${out}_DIR "${dir}" PARENT_SCOPE)
endfunction()
