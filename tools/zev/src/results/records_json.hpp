// Every field of every record after a run, by name, as JSON, written as a stream.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "design/design_run.hpp"
#include "project/network_check.hpp"
#include "base/output_file.hpp"
#include "project/project.hpp"
#include "results/design_checks.hpp"

namespace zev::cli {

// {"title", "system": {SystemParam fields}, "elements": [{"parent", ManholeSewer fields}]}, the
// elements in project order, fields in record order, FlowStates as objects of their five fields,
// indented by two spaces. Reals keep every digit and a decimal point or exponent.
// Throws OutputError when the file cannot be written.
// A check storm's records, written after the design storm's under "checkStorms".
struct StormRecords {
    std::string_view name;
    std::int32_t returnPeriod;  // years
    const DesignResult *result;
};

// With check storms, also "designStorm" (its name) and "checkStorms": [{"name", "returnPeriod",
// "system", "elements"}], in the project's order. "checks" holds `findings`
// (results/design_checks.hpp). An element whose design or local flow was given and implies an
// intensity outside the intensity relation has "designTcGiven" or "localTcGiven": true beside its
// record, whose durations then are not storm durations.
void writeRecordsJson(OutputFile &out, const Project &project, const NetworkOrder &order,
                      const DesignResult &result, std::span<const StormRecords> checkStorms = {},
                      std::span<const Finding> findings = {});

// Refuses, naming the element and field, a run whose results hold a value that is not finite:
// JSON has no infinity. Throws OutputError naming `out`.
void checkRepresentableInJson(const OutputFile &out, const Project &project,
                              const DesignResult &result);

}  // namespace zev::cli
