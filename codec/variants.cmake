# SPDX-License-Identifier: MIT
# The codec built with platform switches set otherwise than the host's
# defaults (codec/platform.h), so that every path a target compiles runs on
# the host: Cortex-M3's (words, no vector search, branches), those of
# Cortex-M0, AVR and RISC-V (the fast loop a code at a time, and the
# decoder's fast codes or its one loop), and SDCC's (no switch at all).
# The codec's test suites and its fuzzers run each of them.
include(${CMAKE_CURRENT_LIST_DIR}/sources.cmake)
set(MIVO_CODEC_VARIANTS words bytes loop plain)
set(MIVO_CODEC_VARIANT_words MIVO_VECTOR_SEARCH=0 MIVO_BRANCH_FREE=0)
set(MIVO_CODEC_VARIANT_bytes MIVO_WORDS=0 MIVO_VECTOR_SEARCH=0 MIVO_BRANCH_FREE=0
  MIVO_FAST_CODES=1)
set(MIVO_CODEC_VARIANT_loop MIVO_WORDS=0 MIVO_VECTOR_SEARCH=0 MIVO_BRANCH_FREE=0
  MIVO_ONE_LOOP=1)
set(MIVO_CODEC_VARIANT_plain MIVO_WORDS=0 MIVO_VECTOR_SEARCH=0 MIVO_BRANCH_FREE=0
  MIVO_WINDOW_WORDS=0 MIVO_FAST_LOOP=0 MIVO_FAST_CODES=0 MIVO_ONE_LOOP=0)

# The static library mivo_codec_NAME of variant NAME, made where first asked
# for.
function(mivo_codec_variant name)
  if(NOT TARGET mivo_codec_${name})
    add_library(mivo_codec_${name} STATIC ${MIVO_CODEC_SOURCES})
    target_include_directories(mivo_codec_${name} PUBLIC ${mivo_codec_dir})
    target_compile_definitions(mivo_codec_${name} PUBLIC ${MIVO_CODEC_VARIANT_${name}})
    target_link_libraries(mivo_codec_${name} PRIVATE mivo_warnings)
  endif()
endfunction()
