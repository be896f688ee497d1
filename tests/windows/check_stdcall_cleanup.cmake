# Checks that every export of a 32-bit stdcall DLL removes its own arguments from the stack, as
# hosts that declare the functions stdcall expect: each return of zev_flowArea@28 pops 28 bytes.
# A function returning a FlowState also pops the hidden result pointer, 4 bytes more; the VBA and
# Pascal declarations pass that pointer as an explicit first argument and rely on it.
#
# cmake -DOBJDUMP=... -DLIBRARY=<zev.dll> -DHEADER=<zev.h> -P check_stdcall_cleanup.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${LIBRARY} OUTPUT_VARIABLE dump
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${LIBRARY}")
endif()
file(READ ${HEADER} header_text)
string(REGEX MATCHALL "ZEV_API\\([A-Za-z0-9_]+\\) zev_[A-Za-z]+" declared "${header_text}")

set(failures "")
foreach(declaration IN LISTS declared)
  string(REGEX MATCH "ZEV_API\\(([A-Za-z0-9_]+)\\) (zev_[A-Za-z]+)" _ "${declaration}")
  set(result ${CMAKE_MATCH_1})
  set(name ${CMAKE_MATCH_2})
  # the function's body: from its label to the next blank line
  if(NOT dump MATCHES "<_${name}@([0-9]+)>:\n(([^\n]+\n)*)")
    string(APPEND failures "${name}: no stdcall function\n")
    continue()
  endif()
  set(argument_bytes ${CMAKE_MATCH_1})
  set(body "${CMAKE_MATCH_2}")
  if(result STREQUAL "FlowState")
    math(EXPR expected "${argument_bytes} + 4")
  else()
    set(expected ${argument_bytes})
  endif()
  string(REGEX MATCHALL "\tret[^\n]*" returns "${body}")
  if(NOT returns)
    string(APPEND failures "${name}: no return found\n")
  endif()
  foreach(ret IN LISTS returns)
    set(popped 0)
    if(ret MATCHES "\\$0x([0-9a-f]+)")
      math(EXPR popped "0x${CMAKE_MATCH_1}")
    endif()
    if(NOT popped EQUAL expected)
      string(APPEND failures "${name}: returns popping ${popped} bytes, ${expected} expected\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "${LIBRARY}:\n${failures}")
endif()
list(LENGTH declared n)
message(STATUS "${LIBRARY}: all ${n} exports remove their arguments")
