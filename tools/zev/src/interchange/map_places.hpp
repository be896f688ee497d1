// Where each manhole stands on a map: its plan coordinates when the project has them, else the
// schematic layout of the tree.
#pragma once

#include <vector>

#include "network_check.hpp"
#include "project.hpp"

namespace zev::cli {

// In project order, ft.
std::vector<PlanPoint> mapPlaces(const Project &project, const NetworkOrder &order);

}  // namespace zev::cli
