// The outputs of a design: the records as JSON, the results table as CSV and for a terminal, the
// check storms' tables after it; and the line a check prints.
#pragma once

#include <string>
#include <vector>

#include "base/output_file.hpp"
#include "design/design_run.hpp"
#include "design/storms.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace zev::cli {

// The files of one design's outputs, made before the design; each may be absent.
struct DesignOutputFiles {
    OutputFile *json = nullptr;
    OutputFile *csv = nullptr;
    OutputFile *table = nullptr;
    OutputFile *checks = nullptr;  // the findings alone, as JSON: {"checks": [...]}
};

// Writes the outputs at once, each on its own thread; a file takes its name only when all are
// written, and a failed table (standard output closed or full) is reported once the files are in
// place. After a refused check storm only the table is written, and the refusal is then thrown
// as DesignError. `project` is the project as read, `designed` its design storm's view, `result`
// the design storm's records. Throws OutputError, DesignError.
void writeDesignOutputs(const DesignOutputFiles &files, const Project &project,
                        const Project &designed, const NetworkOrder &order,
                        const DesignResult &result, const std::vector<storms::StormRun> &checks,
                        const std::string &source);

// "p.json: 7 elements, 6 sewers draining to outfall 1: ready to design\n"
std::string checkLine(const Project &project, const NetworkOrder &order, const std::string &source);

}  // namespace zev::cli
