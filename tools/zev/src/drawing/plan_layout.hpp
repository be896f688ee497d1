// Where each manhole stands in plan: at the project's coordinates when it gives them, otherwise
// on a schematic layout of the tree. The schematic draws the trunk from the outfall (x = 0)
// eastwards, each manhole east of the one it drains to by its sewer's length (never less than a
// quarter of the mean sewer length, so that short sewers stay visible). At every manhole the
// incoming sewer with the farthest upper end goes straight on; each other incoming sewer leaves
// at an angle, north or south of the line, and then turns east: that turn is the sewer's bend.
// Each branch's subtree keeps to a band of its own beside its parent's line, so that no two
// sewers cross and no two manholes meet. Several outfalls give several trees, side by side from
// west to east.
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
