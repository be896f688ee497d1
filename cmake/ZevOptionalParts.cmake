# The library and its test suite need a C++20 compiler, CMake and GoogleTest. Every other part
# needs packages of its own and is built when they are found; a part left out is reported at
# configure time, and zev_report_skipped() lists them all at the end of the configure run (and
# stops it with an error where ZEV_REQUIRE_ALL_PARTS is on, as scripts/test.sh sets it).

# zev_skip(PART REASON): reports PART as left out.
function(zev_skip part reason)
  message(STATUS "Skipping ${part}: ${reason}")
  set_property(GLOBAL APPEND PROPERTY ZEV_SKIPPED_PARTS "${part}")
endfunction()

# zev_require(PART FOUND_VARIABLE DEBIAN_PACKAGE ...): ZEV_REQUIRED_FOUND is true when every
# FOUND_VARIABLE is; otherwise PART is reported as left out, with the packages that were not found.
function(zev_require part)
  set(missing)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs found package)
    if(NOT ${found})
      list(APPEND missing ${package})
    endif()
  endwhile()
  if(missing)
    list(REMOVE_DUPLICATES missing)
    list(JOIN missing ", " missing)
    zev_skip("${part}" "not found: ${missing}")
    set(ZEV_REQUIRED_FOUND OFF PARENT_SCOPE)
  else()
    set(ZEV_REQUIRED_FOUND ON PARENT_SCOPE)
  endif()
endfunction()

function(zev_report_skipped)
  get_property(skipped GLOBAL PROPERTY ZEV_SKIPPED_PARTS)
  if(skipped)
    list(JOIN skipped "; " parts)
    if(ZEV_REQUIRE_ALL_PARTS)
      message(FATAL_ERROR "Not built, for want of their packages (scripts/install-deps.sh "
                          "installs them), with ZEV_REQUIRE_ALL_PARTS on: ${parts}")
    endif()
    message(STATUS "Not built, for want of their packages (scripts/install-deps.sh installs them): "
                   "${parts}")
  endif()
endfunction()
