# The host library in the WebAssembly build of the web page (included by tools/zev/CMakeLists.txt
# under emscripten, with zev_host_sources set): libzevproject as a static library for the module
# of web/wasm, with
#   - fmt as headers only and nlohmann-json from Debian's headers (no library of the host's
#     architecture is linked), libcsv compiled from its Debian source package;
#   - the units that draw with cairo left out (web/wasm/drawing_absent.cpp refuses their outputs
#     with a message) and GIS without GDAL (the host's own gis_layers_absent.cpp);
#   - what emscripten 3.1.6's libc++ lacks of C++20 added ahead of every unit
#     (web/wasm/libcxx_compat.hpp).
set(ZEV_LIBCSV_SOURCE /usr/local/src/zev-web/libcsv CACHE PATH
    "libcsv's source (Debian's source package; scripts/install-deps.sh web puts it there)")
find_path(ZEV_FMT_HEADERS fmt/format.h PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_path(ZEV_JSON_HEADERS nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
foreach(needed ZEV_FMT_HEADERS ZEV_JSON_HEADERS)
  if(NOT ${needed})
    message(FATAL_ERROR "The WebAssembly build of the host library needs ${needed}: "
                        "scripts/install-deps.sh command")
  endif()
endforeach()
if(NOT EXISTS ${ZEV_LIBCSV_SOURCE}/libcsv.c)
  message(FATAL_ERROR "The WebAssembly build of the host library needs libcsv's source at "
                      "${ZEV_LIBCSV_SOURCE} (ZEV_LIBCSV_SOURCE): scripts/install-deps.sh web")
endif()

# Debian's headers beside emscripten's own, each folder alone (not /usr/include, whose C library
# headers are glibc's).
set(headers ${CMAKE_CURRENT_BINARY_DIR}/wasm-headers)
file(MAKE_DIRECTORY ${headers})
file(CREATE_LINK ${ZEV_FMT_HEADERS}/fmt ${headers}/fmt SYMBOLIC)
file(CREATE_LINK ${ZEV_JSON_HEADERS}/nlohmann ${headers}/nlohmann SYMBOLIC)

add_library(zev_wasm_csv STATIC ${ZEV_LIBCSV_SOURCE}/libcsv.c)
target_include_directories(zev_wasm_csv SYSTEM PUBLIC ${ZEV_LIBCSV_SOURCE})
target_compile_options(zev_wasm_csv PRIVATE -w)

set(web_wasm ${PROJECT_SOURCE_DIR}/web/wasm)
# The units that draw with cairo, those that read XML with libxml2 and the worker processes are in
# lists of their own (tools/zev/CMakeLists.txt), left out here.
set(sources ${zev_host_sources})
add_library(zev_host STATIC ${sources} src/interchange/gis_layers_absent.cpp
            src/interchange/landxml_import_absent.cpp src/interchange/gis_import_absent.cpp
            src/design/worker_processes_absent.cpp
            ${web_wasm}/drawing_absent.cpp)
target_include_directories(zev_host PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_include_directories(zev_host SYSTEM PUBLIC ${headers})
target_compile_definitions(zev_host PUBLIC FMT_HEADER_ONLY=1)
target_compile_options(zev_host PUBLIC -include ${web_wasm}/libcxx_compat.hpp)
target_link_libraries(zev_host PUBLIC zev PRIVATE zev_wasm_csv)

add_library(zevproject STATIC src/capi/zev_project.cpp)
target_include_directories(zevproject PUBLIC ${PROJECT_SOURCE_DIR}/include)
target_compile_definitions(zevproject PRIVATE ZEV_PROJECT_BUILDING_LIBRARY)
target_link_libraries(zevproject PUBLIC zev PRIVATE zev_host)
