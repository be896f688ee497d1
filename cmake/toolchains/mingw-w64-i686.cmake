# Cross build for 32-bit Windows with Debian's mingw-w64 (posix thread model). The test programs
# run under 32-bit Wine (the wine32 package of the i386 architecture), in a 32-bit prefix.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(ZEV_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# Doubles are computed in SSE2 registers, as on x86-64. On the x87 unit intermediate results would
# carry 64-bit mantissas until the compiler spills them, so the results would depend on the
# optimisation level. Windows gives a 32-bit program a stack aligned on 4 bytes only.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")

# Wine's 32-bit loader, not a wrapper that picks one by the program
find_program(ZEV_WINE NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
set(ZEV_WINE_ARCH win32)
