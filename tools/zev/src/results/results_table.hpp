// The results table, one row per sewer: printed for the engineer, or written as CSV.
#pragma once

#include <cstdio>

#include "design/design_run.hpp"
#include "project/network_check.hpp"
#include "base/output_file.hpp"
#include "project/project.hpp"

namespace zev::cli {

// Heading, the table and the totals, to `out`.
void printResultsTable(OutputFile &out, const Project &project, const NetworkOrder &order,
                       const DesignResult &result);
void printResultsTable(std::FILE *out, const Project &project, const NetworkOrder &order,
                       const DesignResult &result);

// The same rows as CSV, with units in the column names and every digit kept. Throws OutputError.
// Each row starts with the id, the id it drains to and the element's name (empty without one).
void writeResultsCsv(OutputFile &out, const Project &project, const NetworkOrder &order,
                     const DesignResult &result);

}  // namespace zev::cli
