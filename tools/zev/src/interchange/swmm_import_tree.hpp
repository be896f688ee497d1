// The gravity sewer tree of a SWMM model, as an import takes it: its nodes (junctions and outfall
// nodes), the two nodes of each conduit, its section and its losses, and the outfall nodes taken
// as the one outfall. Built only for a model zev can hold: one tree of single-barrel circles and
// boxes, every junction drained by one conduit, all draining to one place.
// Node inverts in ft; map places in ft.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "interchange/swmm_model.hpp"
#include "project/project.hpp"

namespace zev::cli::swmm {

// SWMM finds objects by name whatever the letter case: the name as the tree looks it up.
std::string nameKey(std::string name);

// One node of the model: a junction, or an outfall node.
struct Node {
    std::string name;
    double invert;  // ft
    bool outfall;
    std::size_t junction;  // index into the model's junctions or outfalls
    std::size_t line;
    std::string description;
    std::optional<std::size_t> leaving;  // index of the conduit that drains it
};

struct SewerTree {
    std::vector<Node> nodes;
    // Per conduit: the nodes it runs from and to, its section in the model's [XSECTIONS] and its
    // entry in [LOSSES], when it has one.
    std::vector<std::size_t> from, to, section;
    std::vector<std::optional<std::size_t>> losses;
    std::vector<std::vector<std::size_t>> incoming;  // per node, the conduits ending there
    std::vector<std::size_t> outfallNodes;           // the one outfall, in the model's order
};

// The map places of the model's nodes, ft.
class NodePlaces {
public:
    explicit NodePlaces(const Model &m);
    std::optional<PlanPoint> of(const std::string &node) const;

private:
    std::unordered_map<std::string, PlanPoint> places_;
};

// The model's tree, node inverts scaled by `lengthScale` to ft. Throws InputError naming `file`,
// the line and each object a zev network cannot hold.
SewerTree sewerTreeOf(const Model &m, const std::string &file, double lengthScale,
                      const NodePlaces &places);

}  // namespace zev::cli::swmm
