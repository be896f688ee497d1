// Every field of every record after a run, by name, as JSON.
#pragma once

#include <filesystem>

#include <nlohmann/json.hpp>

#include "design_run.hpp"
#include "network_check.hpp"
#include "project.hpp"

namespace zev::cli {

// {"title", "system": {SystemParam fields}, "elements": [{"parent", ManholeSewer fields}]}, the
// elements in project order, fields in record order, FlowStates as objects of their five fields.
nlohmann::ordered_json recordsJson(const Project &project, const NetworkOrder &order,
                                   const DesignResult &result);

// Throws OutputError.
void writeRecordsJson(const std::filesystem::path &file, const nlohmann::ordered_json &records);

}  // namespace zev::cli
