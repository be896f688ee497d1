// The changes a designer makes to get a refused sewer through the design, made on a copy of the
// project's inputs:
//   drop   the sewer laid higher, so that it falls into the manhole it drains to: its upper invert
//          (or crown, where the project gives the crown) raised, and every sewer upstream of it
//          raised alike, so that the lines above keep their grades and their own drops;
//   slope  the sewer laid flatter or steeper about its upper end, whose invert stays;
//   size   a larger standard size given for the sewer.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "project/network_check.hpp"
#include "project/project.hpp"

namespace zev::cli::assistant {

enum class ChangeKind { drop, slope, size };

struct DesignChange {
    ChangeKind kind = ChangeKind::drop;
    std::size_t element = 0;  // project index of the sewer changed
    double dropFt = 0;        // drop: ft the sewer and everything upstream of it are raised
    double slope = 0;         // slope: the new slope, ft/ft
    double riseIn = 0;        // size: the new given size, in
    double spanIn = 0;
};

// Drops are proposed in steps of this many feet, the precision a drop manhole is built to.
inline constexpr double dropStepFt = 0.05;

// `x` rounded to `decimals` places: a changed elevation or slope reads as a designer writes it and
// designs the same once written to a project file and read again.
double roundToDecimals(double x, int decimals);

// The next standard size above `riseIn`: 3-inch steps below 36 in, 6-inch steps from 36 in.
double nextStandardSize(double riseIn);

// The change made on the inputs of `project`.
void applyChange(Project &project, const NetworkOrder &order, const DesignChange &change);

// The input record of the changed sewer alone, as `applyChange` leaves it.
ManholeSewer changedRecord(const ManholeSewer &inputs, const DesignChange &change);

// Every element upstream of `element`, itself included, parents before children.
std::vector<std::size_t> upstreamOf(const NetworkOrder &order, std::size_t element);

}  // namespace zev::cli::assistant
