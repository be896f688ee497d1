# Installation: the header, the library with its SONAME links, a pkg-config file and a CMake
# package, so that hosts can use either `pkg-config --cflags --libs zev` or `find_package(zev)`.
include(CMakePackageConfigHelpers)

install(FILES ${PROJECT_SOURCE_DIR}/include/zev.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS zev EXPORT zevTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT zevTargets NAMESPACE zev:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zev)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zevConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zevConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zev)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zevConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zevConfig.cmake ${PROJECT_BINARY_DIR}/zevConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zev)

# The pkg-config file finds its prefix from its own place, so the install may be moved.
file(RELATIVE_PATH ZEV_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
# A stdcall build's hosts must declare the functions stdcall too.
set(ZEV_PC_CFLAGS "")
if(ZEV_STDCALL)
  set(ZEV_PC_CFLAGS " -DZEV_STDCALL")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/zev.pc.in ${PROJECT_BINARY_DIR}/zev.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zev.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
