# SPDX-License-Identifier: MIT
# What `cmake --install` puts into a prefix: the tool, the codec's library
# and headers, the man page, the licence, and the package that other builds
# find with find_package(mivo CONFIG): mivo::codec and mivo::decoder, mivo::mivo and
# mivo_listing().
include(CMakePackageConfigHelpers)
set(MIVO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/mivo)

install(TARGETS mivo_codec mivo_decoder EXPORT mivoTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mivo)
install(EXPORT mivoTargets NAMESPACE mivo:: DESTINATION ${MIVO_CMAKE_DIR})

# The tool has an export of its own: a cross build of firmware imports the
# tool from a host package while it compiles the codec for its target. The
# rule comes with every package, a firmware's own too, which packs its
# assets with a tool from elsewhere (MIVO_TOOL or the PATH).
if(MIVO_BUILD_TOOL)
  install(TARGETS mivo EXPORT mivoToolTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(EXPORT mivoToolTargets NAMESPACE mivo:: DESTINATION ${MIVO_CMAKE_DIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/cmake/mivo_listing.cmake DESTINATION ${MIVO_CMAKE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/mivoConfig.cmake.in
  ${PROJECT_BINARY_DIR}/mivoConfig.cmake
  INSTALL_DESTINATION ${MIVO_CMAKE_DIR})
# Any build may take the tool; mivoConfig.cmake decides which may link the
# libraries.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/mivoConfigVersion.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES
  ${PROJECT_BINARY_DIR}/mivoConfig.cmake
  ${PROJECT_BINARY_DIR}/mivoConfigVersion.cmake
  DESTINATION ${MIVO_CMAKE_DIR})
install(FILES ${PROJECT_BINARY_DIR}/mivo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
