# Compares `nm -D --defined-only` of the library with the names of the export map.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ZevDynamicSymbols.cmake)
zev_dynamic_symbols(${LIBRARY} exported)

file(READ ${EXPECTED} map)
string(REGEX MATCHALL "zev_[A-Za-z]+" expected "${map}")
list(SORT expected)

if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "exported symbols differ from the export map\n"
                      "exported: ${exported}\nexpected: ${expected}")
endif()
list(LENGTH exported n)
message(STATUS "${n} symbols exported, as listed in the export map")
