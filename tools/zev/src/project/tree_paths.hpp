// The tree split into paths that cover every sewer once: first the trunk, from the element
// farthest from the outfall (along the sewers) down to the outfall; then each branch, from its
// upper end down to the manhole where it joins a path listed before it. At every manhole the path
// goes on up the incoming sewer with the farthest upper end; the other incoming sewers start
// branches. Paths are listed depth first, the upstream branches of a path before those nearer its
// lower end, so that a schematic plan that gives each path a row of its own has no crossings.
#pragma once

#include <cstddef>
#include <vector>

#include "project/network_check.hpp"
#include "project/project.hpp"

namespace zev::cli {

struct TreePath {
    std::vector<std::size_t> elements;  // from the upper end down; the last is where it joins
};

// Distance of every element's manhole from the outfall along the sewers, ft.
std::vector<double> stationsFromOutfall(const Project &project, const NetworkOrder &order);

// Linear in the number of elements; no recursion, however deep the tree.
std::vector<TreePath> coveringPaths(const Project &project, const NetworkOrder &order);

}  // namespace zev::cli
