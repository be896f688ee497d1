// A generated network made one whose design runs through, as a designer leaves it.
//
// Where sewers fall steeply, a real network is not drawn and left as it came: where the design
// refuses a sewer, the designer changes it and runs the design again. The backwater analysis
// refuses a sewer entering a manhole whose outflow carries a large velocity head while the water
// arriving from downstream sets the sewer's outlet (3355), and a mild sewer whose flow is so near
// critical that the water surface found at its upstream end would lie below critical depth
// (3455); a supercritical profile may find no depth within its search's passes (3505). The check
// runs the design, and for every refused sewer makes the change a designer would: a drop manhole
// deep enough for the outlet to run free, a flatter sewer where the flow is near critical, a
// slightly steeper one where the profile's search failed. It repeats until no sewer is refused.
//
// It works on the library's internal routines, so that one run finds every refused sewer and not
// only the first one, where the walk of the export stops.
#pragma once

#include <cstddef>

#include "network_generator.hpp"

namespace zev::bench {

struct DesignCheck {
    int rounds;               // design runs made
    std::size_t drops;        // drop manholes added or deepened
    std::size_t flattened;    // sewers laid flatter
    std::size_t steepened;    // sewers laid steeper
    std::size_t refusedLast;  // sewers still refused after the last round (0 on success)
};

DesignCheck checkDesign(NetworkPlan &plan, int maxRounds = 30);

}  // namespace zev::bench
