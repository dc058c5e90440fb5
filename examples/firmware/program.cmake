# SPDX-License-Identifier: MIT
# The firmware target for the MPS2 AN385 board, in a project that has
# mivo::decoder and mivo_listing() already, however it took them (this
# folder's CMakeLists.txt, or tests/firmware).
set(firmware_dir ${CMAKE_CURRENT_LIST_DIR})
set(firmware_data ${firmware_dir}/../data/splash.bmp)
mivo_listing(firmware_listing ${firmware_data} HEADER)
# The original's length and checksum, to compare the unpacked bytes with.
include(${firmware_dir}/original.cmake)
firmware_original_header(firmware_original ${firmware_data})

enable_language(ASM)
# The quick start's memory map: the same board.
set(firmware_memory_map ${firmware_dir}/../quickstart/mps2-an385.ld)
# board.c, semihost.S and the memory map are the board; main.c is the
# program.
add_executable(firmware ${firmware_dir}/main.c ${firmware_dir}/board.c
  ${firmware_dir}/semihost.S ${firmware_listing_HEADERS} ${firmware_original})
set_target_properties(firmware PROPERTIES SUFFIX .elf LINK_DEPENDS ${firmware_memory_map}
  C_STANDARD 99 C_STANDARD_REQUIRED ON)
target_include_directories(firmware PRIVATE ${firmware_dir} ${firmware_listing_DIR}
  ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(firmware PRIVATE mivo::decoder)
target_compile_options(firmware PRIVATE -ffunction-sections -fdata-sections
  $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wpedantic -Werror>)
target_link_options(firmware PRIVATE
  -nostartfiles -T${firmware_memory_map} -Wl,--gc-sections -Wl,-Map=firmware.map)
