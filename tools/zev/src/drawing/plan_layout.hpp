// Where each manhole stands in plan: at the project's coordinates when it gives them, otherwise
// on a schematic layout of the tree. The schematic puts each path of coveringPaths() on a row of
// its own: the trunk on the top row from the outfall (x = 0) eastwards, each manhole at its
// distance from the outfall along the sewers, the branches on rows below in the order listed. A
// branch's first sewer runs north along the x of the manhole it joins and turns east along its
// row: that turn is the sewer's bend. Rows lie half a mean sewer length apart.
#pragma once

#include <optional>
#include <vector>

#include "project/network_check.hpp"
#include "project/project.hpp"

namespace zev::cli {

struct PlanLayout {
    bool toScale;                                // the project's coordinates; false: schematic
    std::vector<PlanPoint> at;                   // per element, its manhole, ft
    std::vector<std::optional<PlanPoint>> bend;  // per element, a vertex of its sewer between its
                                                 // manhole and its parent's (schematic only)
};

// Linear in the number of elements; no recursion.
PlanLayout schematicLayout(const Project &project, const NetworkOrder &order);

// The project's coordinates when it has them, else the schematic layout.
PlanLayout planLayout(const Project &project, const NetworkOrder &order);

}  // namespace zev::cli
