// What a check storm shows: per sewer the flow, the grades at both ends and the freeboard of the
// water below the rim of its upper manhole; then the sewers that surcharge and the manholes whose
// water reaches the rim.
#pragma once

#include <string>
#include <vector>

#include "design/storms.hpp"

namespace zev::cli::storms {

// ft of ground above the water in the manhole at the upper end of element i's sewer; negative when
// the water stands above the rim.
double freeboardFt(const ManholeSewer &r);

// The water above the crown at either end of the sewer.
bool surcharges(const ManholeSewer &r);

// "10-year (10-year return period), design storm"
std::string stormHeading(const Project &project, const StormRun &run);

// The table of one check storm, or where its run stopped.
std::string checkStormTable(const Project &project, const NetworkOrder &order, const StormRun &run);

// Which runoff coefficient each storm gave the soil-given elements; empty when no element is.
std::string runoffCoefficientTable(const Project &project);

}  // namespace zev::cli::storms
