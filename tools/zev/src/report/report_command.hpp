// `zev report`: designs the project and writes its report as HTML, PDF or both. A design the
// library refuses is reported too, up to where it stopped.
#pragma once

#include <filesystem>
#include <optional>

#include "design_run.hpp"
#include "network_check.hpp"
#include "project.hpp"

namespace zev::cli::report {

struct ReportFiles {
    std::optional<std::filesystem::path> html, pdf;
};

// Writes the files asked for; returns the attempt, so that the caller can tell a refusal.
// Throws OutputError when a file cannot be written (the one it replaces is left as it was).
DesignAttempt writeReport(const Project &project, const NetworkOrder &order,
                          const std::string &source, const ReportFiles &files);

}  // namespace zev::cli::report
