# SPDX-License-Identifier: MIT
# The firmware target for the ATmega328P, in a project that has
# mivo::decoder and mivo_listing() already, however it took them (this
# folder's CMakeLists.txt, or tests/firmware). avr-libc provides the
# start-up code, the vectors and the flash access.
set(firmware_dir ${CMAKE_CURRENT_LIST_DIR})
set(firmware_data ${firmware_dir}/../data/splash.bmp)
mivo_listing(firmware_listing ${firmware_data})
include(${firmware_dir}/../firmware/original.cmake)
firmware_original_header(firmware_original ${firmware_data})

add_executable(firmware ${firmware_dir}/main.c ${firmware_listing} ${firmware_original})
set_target_properties(firmware PROPERTIES SUFFIX .elf C_STANDARD 99 C_STANDARD_REQUIRED ON)
target_include_directories(firmware PRIVATE ${firmware_listing_DIR} ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(firmware PRIVATE mivo::decoder)
target_compile_options(firmware PRIVATE -ffunction-sections -fdata-sections
  -Wall -Wextra -Wpedantic -Werror)
target_link_options(firmware PRIVATE -Wl,--gc-sections -Wl,-Map=firmware.map)
