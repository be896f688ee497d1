# Cross build for 64-bit Windows with Debian's mingw-w64 (posix thread model). Programs link the
# compiler's runtime statically, so zev.dll and the test programs need only system DLLs. The test
# programs run under wine64 (cmake/ZevWine.cmake makes it the cross-compiling emulator).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZEV_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

find_program(ZEV_WINE NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
set(ZEV_WINE_ARCH win64)
