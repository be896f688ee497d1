// Two designs side by side, for what-if studies ("what if this catchment develops", "what does
// the 100-year storm do to the 10-year design"): per sewer, matched by element id, the differences
// in size, design flow, HGL at both ends, cover and excavation, then a summary of what changed.
#pragma once

#include <string>

#include "design/design_run.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace zev::cli::compare {

// One side of the comparison: what was designed and what to call it in the table.
struct DesignedSide {
    std::string label;  // "A: subdivision.json", "10-year"
    const Project *project;
    const NetworkOrder *order;
    const DesignResult *result;
};

// The table of the sewers that differ and the summary; says so when nothing differs.
std::string comparisonText(const DesignedSide &a, const DesignedSide &b);

}  // namespace zev::cli::compare
