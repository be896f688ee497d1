// `zev report`: designs the project and writes its report as HTML, PDF or both. A design the
// library refuses is reported too, up to where it stopped.
#pragma once

#include <string>

#include "design/design_run.hpp"
#include "project/network_check.hpp"
#include "base/progress.hpp"
#include "project/project.hpp"

namespace zev::cli::reporting {

struct ReportFiles {
    std::string html, pdf;  // as named on the command line, "-" for standard output; empty: none
};

// Writes the files asked for, each whole or not at all; returns the attempt, so that the caller
// can tell a refusal. Throws OutputError when a file cannot be written.
DesignAttempt writeReport(const Project &project, const NetworkOrder &order,
                          const std::string &source, const ReportFiles &files, Progress *progress);

}  // namespace zev::cli::reporting
