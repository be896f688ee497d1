# Cross build for 32-bit Windows with Debian's mingw-w64 (posix thread model). Nothing here runs
# 32-bit Windows programs, so this build has no emulator: its tests check the built files only.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(ZEV_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
