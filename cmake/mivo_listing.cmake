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
  get_filename_component(name "${input}" NAME)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/listing")
  file(MAKE_DIRECTORY "${dir}")
  add_custom_command(OUTPUT "${dir}/${name}.txt"
    COMMAND ${CMAKE_COMMAND} -E copy "${input}" "${dir}/${name}"
    COMMAND ${arg_TOOL} "${name}"
    WORKING_DIRECTORY "${dir}"
    DEPENDS "${input}" ${arg_TOOL}
    COMMENT "Packing ${name} with mivo"
    VERBATIM)
  set(${out} "${dir}/${name}.txt" PARENT_SCOPE)
  set(${out}_DIR "${dir}" PARENT_SCOPE)
endfunction()
