// What the results table and the report say about one sewer, each quantity stated once: its
// heading, unit and meaning, the analysis that computes it, and how it is read from the records.
//
// Units as the records hold them: conduit sizes and flow depths in inches, lengths, elevations and
// heads in feet, flows in cfs, velocities in ft/s, times in minutes, intensities in in/hr, the
// equivalent runoff area C·A in acres (1 ac at 1 in/hr gives 1 cfs to the rational method's
// accuracy), volumes in cubic feet.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include <vector>

#include "project/network_check.hpp"
#include "project/project.hpp"
#include "zev.h"

namespace zev::cli {

// Excavation is computed in cubic feet and quoted to contractors in cubic yards.
inline constexpr double cubicFeetPerCubicYard = 27.0;

// The analysis whose results a quantity shows; a refused design shows only what ran.
enum class Stage { input, localContributions, sizing, backwater, excavation };

// What a quantity may read of one sewer: the element's record and its downstream neighbour's.
struct SewerFacts {
    const SystemParam &system;  // the intensity relation the run used
    const ElementInput &input;
    const ManholeSewer &r;  // the element whose sewer this is, read back after the run
    const ElementInput &downInput;
    const ManholeSewer &down;  // the element it drains to
    double accumulatedCa;      // ac, the local C·A of this element and of all upstream of it
};

struct SewerQuantity {
    std::string_view heading;  // short: a table heading
    std::string_view unit;     // empty for ratios and words
    std::string_view meaning;  // a sentence for the legend under the table
    Stage stage;
    int decimals;                              // of the shown value
    double (*value)(const SewerFacts &);       // nullptr for a quantity shown in words
    std::string (*words)(const SewerFacts &);  // for a quantity shown in words
    // Words shown instead of the value where the value has no meaning (empty: the value).
    std::string_view (*instead)(const SewerFacts &) = nullptr;
};

// Per element, ac: its local C·A plus that of every element upstream of it. Linear.
std::vector<double> accumulatedRunoffAreas(const Project &project, const NetworkOrder &order);

// The facts of element `i`'s sewer (not the outfall's).
SewerFacts sewerFacts(std::size_t i, const Project &project, const NetworkOrder &order,
                      const std::vector<ManholeSewer> &records,
                      const std::vector<double> &accumulated);

// The shown text of `q`: the value to its decimals, or its words.
std::string shownText(const SewerQuantity &q, const SewerFacts &f);

// Quantities of one sewer, computed by the host from the records.
double capacity(const ManholeSewer &r);           // cfs, Manning full flow
double timeInSewer(const ManholeSewer &r);        // min, at the full-section velocity of Q
double downstreamInvert(const ManholeSewer &r);   // ft
double carriedRunoffArea(const ManholeSewer &r);  // ac, design flow / design intensity
std::string conduitSize(std::int32_t shape, double rise, double span);  // in: "24" or "36x60"
// A given design flow (or local flow) fixes the intensity as flow / runoff area; where that
// intensity lies outside the intensity relation, the duration the library reads back from it (a
// negative one from the formula, 5 or 120 min from the table, the minimum time for a local flow)
// is no storm duration. True when the pair (designTc, designIntensity), or (localTc,
// localIntensity), is not a point of the relation of `system`.
bool designTcGiven(const SystemParam &system, const ManholeSewer &r);
bool localTcGiven(const SystemParam &system, const ManholeSewer &r);
// How the backwater analyses found the sewer flowing: "full", "full then open", ...
std::string flowRegime(const ManholeSewer &r);

namespace quantity {
extern const SewerQuantity length, runoffCoefficient, area, localCa, accumulatedCa, carriedCa,
    localTc, designDuration, intensity, localFlow, designFlow, timeInSewer, givenSize, computedSize,
    sizeInUse, slope, manningN, capacity, flowOverCapacity, fullSectionVelocity, normalVelocity,
    capacityVelocity, normalDepth, criticalDepth, normalFroude, regime, upInvert, downInvert, upRim,
    downRim, upCover, downCover, upHgl, downHgl, upEgl, downEgl, upFreeboard, manholeLoss,
    junctionLoss, eglRise, fullLength, upTrenchDepth, downTrenchDepth, upTopWidth, downTopWidth,
    bottomWidth, wallThickness, beddingDepth, excavation;
}  // namespace quantity

}  // namespace zev::cli
