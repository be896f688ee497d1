# Compares `nm -D --defined-only` of libzevproject with the functions include/zev_project.h
# declares: those and nothing else.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ZevDynamicSymbols.cmake)
zev_dynamic_symbols(${LIBRARY} exported)

file(READ ${HEADER} header)
string(REGEX MATCHALL "zev_project_[a-z0-9_]+\\(" declared "${header}")
set(expected)
foreach(name IN LISTS declared)
  string(REPLACE "(" "" name "${name}")
  list(APPEND expected ${name})
endforeach()
list(REMOVE_DUPLICATES expected)
list(SORT expected)

if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "libzevproject's exported symbols differ from the header's functions\n"
                      "exported: ${exported}\nexpected: ${expected}")
endif()
list(LENGTH exported n)
message(STATUS "${n} symbols exported, the functions of zev_project.h")
