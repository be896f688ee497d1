/*
 * Sends the text either straight to standard output or into a sibling file with ".partial" added
 * to its name, which is flushed, closed and then renamed over the target; a failure at either
 * stage removes the sibling.
 */
#include "interchange/write_text.hpp"

#include <cstdio>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "errors.hpp"

namespace zev::cli {

void writeOutputText(const std::filesystem::path &file, std::string_view text)
{
    if (file == "-") {
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout))
            throw OutputError("standard output cannot be written");
        return;
    }
    std::filesystem::path partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Flushing here brings out errors that the stream's destructor would swallow, before the
        // rename replaces the target.
        if (!out.flush()) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            throw OutputError(fmt::format("{}: cannot be written", file.string()));
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        throw OutputError(fmt::format("{}: cannot be written", file.string()));
    }
}

}  // namespace zev::cli
