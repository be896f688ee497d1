#include "report_command.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <fmt/format.h>
#include <unistd.h>

#include "design_report.hpp"
#include "errors.hpp"
#include "html_report.hpp"
#include "pdf_report.hpp"

namespace zev::cli::report {

namespace fs = std::filesystem;

namespace {

// A file written beside its target under a temporary name and renamed over it only once
// complete: a failed run leaves the earlier file whole.
template <typename Write> void replaceFile(const fs::path &target, Write write)
{
    const fs::path temporary =
        target.parent_path() / fmt::format(".{}.{}.partial", target.filename().string(), getpid());
    try {
        write(temporary);
    } catch (...) {
        std::error_code ec;
        fs::remove(temporary, ec);
        throw;
    }
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) {
        fs::remove(temporary, ec);
        throw OutputError(fmt::format("{}: cannot be written ({})", target.string(), ec.message()));
    }
}

}  // namespace

DesignAttempt writeReport(const Project &project, const NetworkOrder &order,
                          const std::string &source, const ReportFiles &files)
{
    DesignAttempt attempt = attemptDesign(project, order);
    const Document document = designReport(project, order, attempt, source);
    if (files.html)
        replaceFile(*files.html, [&](const fs::path &file) {
            std::ofstream out(file, std::ios::binary);
            out << htmlReport(document);
            if (!out.flush())
                throw OutputError(fmt::format("{}: cannot be written ({})", files.html->string(),
                                              std::strerror(errno)));
        });
    if (files.pdf)
        replaceFile(*files.pdf, [&](const fs::path &file) { writePdfReport(document, file); });
    return attempt;
}

}  // namespace zev::cli::report
