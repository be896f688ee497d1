// The projects the interchange tests export: every example in examples/ (the one with plan data
// among them), and Cedar Hollow given plan data here, with two sewers into its outfall.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command_runner.hpp"

namespace zev::test {

// The example file names, and "with-plan-data" for the project made here.
std::vector<std::string> interchangeProjects();
// Those of them with plan coordinates and a coordinate system.
std::vector<std::string> plannedProjects();

// The project file of a parameter: the example, or the made project written into `dir`.
std::filesystem::path projectFile(const std::string &param, const ScratchFolder &dir);
nlohmann::json projectJson(const std::string &param);

// A test name for a parameter: "subdivision", "harbor_point", "with_plan_data".
std::string projectTestName(const std::string &param);

}  // namespace zev::test
