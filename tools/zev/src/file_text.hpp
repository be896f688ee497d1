// Whole-file reading for the project and element files.
#pragma once

#include <filesystem>
#include <string>

namespace zev::cli {

// The contents of a regular file. Throws InputError naming the file when it cannot be read.
std::string readFileText(const std::filesystem::path &file);

}  // namespace zev::cli
