# The Free Pascal compiler, FreePascal_COMPILER.
find_program(FreePascal_COMPILER fpc)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(FreePascal REQUIRED_VARS FreePascal_COMPILER)
