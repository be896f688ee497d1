// The plan of the network: manholes at their coordinates (north up, to scale, with a north arrow
// and a scale bar), or on the schematic layout, said to be schematic; each sewer labelled with its
// size, slope and design flow, an arrow showing which way it flows.
#pragma once

#include <vector>

#include "project/network_check.hpp"
#include "drawing/plan_layout.hpp"
#include "project/project.hpp"
#include "zev.h"

typedef struct _cairo cairo_t;

namespace zev::cli::reporting {

struct PlanView {
    const Project &project;
    const NetworkOrder &order;
    const PlanLayout &layout;
    const std::vector<ManholeSewer> &records;
    bool sized;  // false when sizing did not run through: sizes and flows are not labelled
};

// Width / height of the drawing that fits the plan with its margins.
double planAspect(const PlanView &view);

void drawPlan(cairo_t *cr, const PlanView &view, double width, double height);

}  // namespace zev::cli::reporting
