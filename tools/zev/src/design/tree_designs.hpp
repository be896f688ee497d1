// A project of several outfalls designed tree by tree: each tree is a network of its own for the
// library (its own run, its own tailwater), exactly as if it were a project alone, and the
// records come back in the project's order.
#pragma once

#include <cstddef>
#include <vector>

#include "design/design_run.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace zev::cli {

// The elements of every tree, in project order: one list per outfall of `order.outfalls`.
std::vector<std::vector<std::size_t>> treeElements(const NetworkOrder &order);

// The tree of `members` (project indices, in project order) as a project of its own, as far as
// the design reads it: the project's parameter block with the outfall's own tailwater where it
// gives one, and its elements in project order.
Project treeProject(const Project &project, const std::vector<std::size_t> &members,
                    std::size_t outfall);

// One tree's run, as `attemptDesign` gives it for the tree alone; a refusal of an element as it
// is added is kept as the tree's refusal, with its message.
struct TreeAttempt {
    DesignAttempt attempt;  // stoppedAt is an index into the tree's own elements
    std::string message;    // the refusal's message, as the tree alone would give it
    DesignRefusal parts;
};

// A run as bytes through a worker's pipe, and back: the records byte for byte, so that the
// parent holds exactly what the worker computed.
std::string attemptBytes(const TreeAttempt &t);
TreeAttempt attemptFromBytes(const std::string &bytes);

// Runs the tree of `members` (see treeProject) through the library.
TreeAttempt attemptTree(const Project &project, const std::vector<std::size_t> &members,
                        std::size_t outfall, const std::string &source);

// Designs every tree of a project of several outfalls and merges the trees' runs: records in
// project order, the total excavation summed over the trees in the order of their outfalls,
// every refused tree in `refusedTrees` and the first of them in refusedBy, code and stoppedAt.
// `jobs` > 1 runs the trees in that many worker processes where the build has them; the result
// is the same.
DesignAttempt attemptTrees(const Project &project, const NetworkOrder &order,
                           const std::string &source, std::size_t jobs, Progress *progress);

// The trees of a refused design that passed, as a project of their own (elements in project
// order) with its network and records: what the outputs show of a design that refused some of
// its trees. `index` maps a project index to the part's, noParent for an element of a refused
// tree.
struct PassingTrees {
    Project project;
    NetworkOrder order;
    DesignAttempt attempt;
    std::vector<std::size_t> index;
};
PassingTrees passingTrees(const Project &project, const NetworkOrder &order,
                          const DesignAttempt &attempt);

// The same elements of another view of the project (a storm's), by the map of `part`.
Project sameTrees(const Project &project, const PassingTrees &part);

}  // namespace zev::cli
