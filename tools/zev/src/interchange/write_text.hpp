// A text output written whole or not at all: to a file beside the target that replaces it once
// complete, or to standard output for "-".
#pragma once

#include <filesystem>
#include <string_view>

namespace zev::cli {

// Throws OutputError naming the file.
void writeOutputText(const std::filesystem::path &file, std::string_view text);

}  // namespace zev::cli
