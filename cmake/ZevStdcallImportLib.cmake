# Remakes the import library of a 32-bit stdcall zev.dll.
#
# The DLL exports the undecorated names of zev.def (zev_flowArea), as Windows hosts declare them,
# but a C or C++ host compiled with the header's __stdcall declarations references the decorated
# symbol (_zev_flowArea@28). The import library the linker writes under --kill-at holds only
# undecorated symbols, which such a host cannot link against. Given the decorated names, dlltool
# makes an import library whose decorated symbols import the undecorated exports.
#
# cmake -DNM=... -DDLLTOOL=... -DDLL=<zev.dll> -DDEF=<zev.def> -DIMPORT_LIB=<lib>
#       -P ZevStdcallImportLib.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${NM} --defined-only ${DLL} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${DLL}")
endif()

file(READ ${DEF} def_text)
string(REGEX MATCHALL "zev_[A-Za-z]+" exports "${def_text}")
get_filename_component(dll_name ${DLL} NAME)
set(def "LIBRARY ${dll_name}\nEXPORTS\n")
foreach(name IN LISTS exports)
  # a stdcall function's symbol: _zev_flowArea@28, the suffix being its argument bytes
  if(NOT symbols MATCHES " T _(${name}@[0-9]+)\n")
    message(FATAL_ERROR "${DLL}: no stdcall symbol for ${name}")
  endif()
  string(APPEND def "    ${CMAKE_MATCH_1}\n")
endforeach()

get_filename_component(dir ${IMPORT_LIB} DIRECTORY)
file(WRITE ${dir}/zev-decorated.def "${def}")
execute_process(
  COMMAND ${DLLTOOL} --kill-at --def ${dir}/zev-decorated.def --dllname ${dll_name}
          --output-lib ${IMPORT_LIB}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dlltool failed to make ${IMPORT_LIB}")
endif()
