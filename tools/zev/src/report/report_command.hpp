// The design report of a run: written as HTML, PDF or both. A design the library refuses is
// reported too, up to where it stopped.
#pragma once

#include <string>
#include <vector>

#include "base/output_file.hpp"
#include "design/design_run.hpp"
#include "design/storms.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace zev::cli::reporting {

// The files of a report, made before the design; either may be absent.
struct ReportOutputs {
    OutputFile *html = nullptr;
    OutputFile *pdf = nullptr;
};

// Writes the files asked for, each whole or not at all: `designed` is the design storm's view of
// `project`, `attempt` its run and `checks` the check storms' (none after a refusal). Throws
// OutputError when a file cannot be written.
void writeReport(const ReportOutputs &files, const Project &project, const Project &designed,
                 const NetworkOrder &order, const DesignAttempt &attempt,
                 const std::vector<storms::StormRun> &checks, const std::string &source);

}  // namespace zev::cli::reporting
