# Cross build for 32-bit Windows with Debian's mingw-w64 (posix thread model). Nothing here runs
# 32-bit Windows programs, so this build has no emulator: its tests check the built files only.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(ZEV_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# Doubles are computed in SSE2 registers, as on x86-64. On the x87 unit intermediate results would
# carry 64-bit mantissas until the compiler spills them, so the results would depend on the
# optimisation level. Windows gives a 32-bit program a stack aligned on 4 bytes only.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
