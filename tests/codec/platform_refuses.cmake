# SPDX-License-Identifier: MIT
# Compiles codec source SOURCE with the C compiler CC and the switches in
# FLAGS ("|" between them) and expects the build to stop with EXPECT in its
# message; with no EXPECT, expects it to compile.
string(REPLACE "|" ";" flags "${FLAGS}")
execute_process(
  COMMAND ${CC} -std=c99 -fsyntax-only ${flags} -I${CODEC_DIR} ${CODEC_DIR}/${SOURCE}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(EXPECT STREQUAL "")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${SOURCE} with ${FLAGS} did not compile:\n${output}")
  endif()
  return()
endif()
if(result EQUAL 0)
  message(FATAL_ERROR "${SOURCE} with ${FLAGS} compiled, where it should stop with: ${EXPECT}")
endif()
string(FIND "${output}" "${EXPECT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${SOURCE} with ${FLAGS} failed, but not with \"${EXPECT}\":\n${output}")
endif()
