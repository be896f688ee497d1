# zev_dynamic_symbols(LIBRARY VARIABLE): the names a shared library defines in its dynamic symbol
# table (`nm -D --defined-only`), version suffixes left out, sorted, into VARIABLE. For the tests
# that hold a library's exports to the list they must be.
function(zev_dynamic_symbols library variable)
  execute_process(COMMAND nm -D --defined-only ${library} OUTPUT_VARIABLE nm_out
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${library}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${nm_out}")
  set(exported)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] +" "" name "${line}")
    string(REGEX REPLACE "@.*$" "" name "${name}")
    list(APPEND exported ${name})
  endforeach()
  list(SORT exported)
  set(${variable} ${exported} PARENT_SCOPE)
endfunction()
