# Programs of a Windows cross build run under Wine: headless, quiet, and in a Wine prefix of their
# own inside the build tree. Wine creates a prefix on first use, which takes seconds and must not
# race between test programs started in parallel, so configuring creates it once, here. Wine's
# .NET and HTML engines are left out: creating the prefix would otherwise offer to install them.
set(ZEV_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine-prefix)
set(ZEV_WINE_ENV WINEPREFIX=${ZEV_WINE_PREFIX} WINEARCH=${ZEV_WINE_ARCH} WINEDEBUG=-all
                 WINEDLLOVERRIDES=mscoree,mshtml=)

if(NOT EXISTS ${ZEV_WINE_PREFIX}/system.reg)
  message(STATUS "Creating the Wine prefix ${ZEV_WINE_PREFIX}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${ZEV_WINE_ENV} ${ZEV_WINE} wineboot --init
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${ZEV_WINE_PREFIX}/system.reg)
    message(FATAL_ERROR "wineboot could not create ${ZEV_WINE_PREFIX}")
  endif()
endif()

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${ZEV_WINE_ENV} ${ZEV_WINE})
