// The cost estimate of a design: the quantities the records give (pipe lengths by material and
// size, excavation, manholes by depth), priced by the project's unit prices where it has them.
//
// Units: lengths and depths in ft, sizes in in, excavation in cu yd, prices in $ per ft,
// $ per cu yd and $ each.
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "project/network_check.hpp"
#include "project/project.hpp"
#include "zev.h"

namespace zev::cli {

// The manhole at the upstream end of each sewer is counted; the outfall, a headwall or the
// receiving sewer, is not. Its depth is its rim less the lowest invert of the sewers it joins.
struct ManholeDepth {
    std::size_t element;  // index into the project's elements
    double depthFt;
};

// The estimate as the report and the JSON give it: {"pipe": [{"material", "sizeIn", "lengthFt",
// "perFt", "amount"}], "excavation": {"cuYd", "perCuYd", "amount"}, "manholes": [{"item",
// "count", "each", "amount"}], "manholeDepths": [{"id", "depthFt"}], and with prices
// "subtotal", "contingencyPercent", "contingency", "total" and "complete" (false: some quantity
// has no price and the total leaves it out). Prices and amounts only where the project gives them.
nlohmann::ordered_json costEstimate(const Project &project, const NetworkOrder &order,
                                    const std::vector<ManholeSewer> &records);

std::vector<ManholeDepth> manholeDepths(const NetworkOrder &order,
                                        const std::vector<ManholeSewer> &records);

}  // namespace zev::cli
