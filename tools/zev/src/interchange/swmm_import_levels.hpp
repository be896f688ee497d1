// The levels and sizes of an imported tree in zev's units: the model's lengths scaled to ft, each
// conduit's inverts from its offsets in either convention of LINK_OFFSETS (elevations, or depths
// above the node's invert), crowns, rims, and the sewer's size in inches.
#pragma once

#include <cstddef>
#include <optional>

#include "interchange/swmm_import_tree.hpp"
#include "interchange/swmm_model.hpp"
#include "zev.h"

namespace zev::cli::swmm {

// What a model length is in ft: 1 in US flow units, 1 / 0.3048 in metric ones.
double lengthScaleOf(const Model &m);

class TreeLevels {
public:
    TreeLevels(const Model &m, const SewerTree &t, double lengthScale)
        : m_(m), t_(t), lengthScale_(lengthScale)
    {
    }

    // ft: the elevation of a conduit's end at `node` from its offset there.
    double offsetElevation(double offset, const Node &node) const;
    // ft: the crown of `conduit` where its invert is `invert`.
    double crownOf(std::size_t conduit, double invert) const;
    // ft: the highest crown of the conduits ending at node n; its invert when none does.
    double highestIncomingCrown(std::size_t n) const;
    // ft: the rim of junction node n, from its maximum depth; none where the model gives 0.
    std::optional<double> rimElevation(std::size_t n) const;
    // ft: the highest crown at junction node n, of its own sewer and the sewers into it.
    double highestCrown(std::size_t n) const;

    // The sewer draining junction node n as zev's record holds it: shape, size in inches, length,
    // upstream invert and slope, roughness and exit loss; id and ground left unset.
    ManholeSewer sewerOf(std::size_t n) const;

private:
    const Model &m_;
    const SewerTree &t_;
    double lengthScale_;  // model lengths to ft
};

}  // namespace zev::cli::swmm
