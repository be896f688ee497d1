# Compiler settings shared by every target of the project.
#
# Floating point: the results of the library must be the same bits whatever the optimisation level,
# so no fused multiply-add (-ffp-contract=off) and never -ffast-math.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-ffp-contract=off -fno-fast-math -Wall -Wextra -Wpedantic)
  if(ZEV_WERROR)
    add_compile_options(-Werror)
  endif()
  if(ZEV_SANITIZE)
    add_compile_options(-fsanitize=${ZEV_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${ZEV_SANITIZE})
  endif()
  if(ZEV_FUZZ)
    # Coverage for libFuzzer in every object; only the fuzz targets link its driver.
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
elseif(MSVC)
  add_compile_options(/fp:precise /W4)
  if(ZEV_WERROR)
    add_compile_options(/WX)
  endif()
endif()
