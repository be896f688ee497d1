// Every field of every record after a run, by name, as JSON, written as a stream.
#pragma once

#include "design_run.hpp"
#include "network_check.hpp"
#include "output_file.hpp"
#include "project.hpp"

namespace zev::cli {

// {"title", "system": {SystemParam fields}, "elements": [{"parent", ManholeSewer fields}]}, the
// elements in project order, fields in record order, FlowStates as objects of their five fields,
// indented by two spaces. Reals keep every digit and a decimal point or exponent.
// Throws OutputError when the file cannot be written.
void writeRecordsJson(OutputFile &out, const Project &project, const NetworkOrder &order,
                      const DesignResult &result);

// Refuses, naming the element and field, a run whose results hold a value that is not finite:
// JSON has no infinity. Throws OutputError naming `out`.
void checkRepresentableInJson(const OutputFile &out, const Project &project,
                              const DesignResult &result);

}  // namespace zev::cli
