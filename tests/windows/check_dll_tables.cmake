# Checks a DLL's tables with objdump -p: the file is of the expected format; it exports exactly the
# names of the module-definition file, which are the functions the header declares, by name and
# undecorated; and it imports from system DLLs only, every Windows having them.
#
# cmake -DOBJDUMP=... -DLIBRARY=<zev.dll> -DDEF=<zev.def> -DHEADER=<zev.h>
#       -DFORMAT=<pei-x86-64|pei-i386> -P check_dll_tables.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${LIBRARY}")
endif()
set(failures "")

if(NOT dump MATCHES "file format ${FORMAT}\n")
  string(APPEND failures "not of format ${FORMAT}\n")
endif()

# Exports: the name table follows the line "[Ordinal/Name Pointer] Table", one "[ i] name" per line;
# the address table's size counts every export, those without a name included.
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(([ \t]+\\[ *[0-9]+\\] [^\n]*\n)*)" _ "${dump}")
string(REGEX REPLACE "[ \t]+\\[ *[0-9]+\\] ([^\n]*)\n" "\\1;" exported "${CMAKE_MATCH_1}")
list(REMOVE_ITEM exported "")
list(SORT exported)

file(READ ${DEF} def_text)
string(REGEX MATCHALL "zev_[A-Za-z]+" expected "${def_text}")
list(SORT expected)

# The module-definition file lists the functions the header declares.
file(READ ${HEADER} header_text)
string(REGEX MATCHALL "ZEV_API\\([A-Za-z0-9_]+\\) zev_[A-Za-z]+" declared "${header_text}")
list(TRANSFORM declared REPLACE "^.* " "")
list(SORT declared)
if(NOT declared STREQUAL expected)
  string(APPEND failures "${DEF} does not list the functions of ${HEADER}\n")
endif()
set(unexpected ${exported})
set(missing ${expected})
list(REMOVE_ITEM unexpected ${expected})
list(REMOVE_ITEM missing ${exported})
if(unexpected OR missing)
  string(APPEND failures "exported names differ from ${DEF}\n"
                         "  not in it: ${unexpected}\n  missing: ${missing}\n")
endif()
list(LENGTH expected n_expected)
if(NOT dump MATCHES "Export Address Table[ \t]+0*([0-9a-f]+)\n")
  string(APPEND failures "no export address table\n")
else()
  math(EXPR n_addresses "0x${CMAKE_MATCH_1}")
  if(NOT n_addresses EQUAL n_expected)
    string(APPEND failures "${n_addresses} exports in the address table, ${n_expected} expected\n")
  endif()
endif()

# Imports: KERNEL32 and the C runtime (msvcrt, or the universal runtime's api sets).
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
foreach(entry IN LISTS imports)
  string(SUBSTRING "${entry}" 10 -1 dll)
  string(TOLOWER "${dll}" dll_lower)
  if(NOT dll_lower MATCHES "^(kernel32\\.dll|msvcrt\\.dll|ucrtbase\\.dll|api-ms-win-crt-[a-z0-9-]+\\.dll)$")
    string(APPEND failures "imports ${dll}, not a system DLL\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${LIBRARY}:\n${failures}")
endif()
string(REPLACE "DLL Name: " "" imports "${imports}")
message(STATUS "${LIBRARY}: ${n_expected} exports as in ${DEF}; imports ${imports}")
