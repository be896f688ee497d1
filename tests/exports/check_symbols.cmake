# Compares `nm -D --defined-only` of the library with the names of the export map.
execute_process(COMMAND nm -D --defined-only ${LIBRARY} OUTPUT_VARIABLE nm_out
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${nm_out}")
set(exported)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] +" "" name "${line}")
  string(REGEX REPLACE "@.*$" "" name "${name}")
  list(APPEND exported ${name})
endforeach()
list(SORT exported)

file(READ ${EXPECTED} map)
string(REGEX MATCHALL "zev_[A-Za-z]+" expected "${map}")
list(SORT expected)

if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "exported symbols differ from the export map\n"
                      "exported: ${exported}\nexpected: ${expected}")
endif()
list(LENGTH exported n)
message(STATUS "${n} symbols exported, as listed in the export map")
