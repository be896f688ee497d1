#include "file_text.hpp"

#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "errors.hpp"

namespace zev::cli {

namespace fs = std::filesystem;

std::string readFileText(const fs::path &file)
{
    std::error_code ec;
    if (!fs::exists(file, ec))
        throw InputError(fmt::format("{}: no such file", file.string()));
    if (!fs::is_regular_file(file, ec))
        throw InputError(fmt::format("{}: not a regular file", file.string()));
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in)
        throw InputError(fmt::format("{}: cannot be read", file.string()));
    return text.str();
}

}  // namespace zev::cli
