// The hydraulic profile along one path of the network, from an element down to the outfall, as
// stations and elevations ready to draw. Distances in ft from the outfall, elevations in ft.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "design/design_run.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace zev::cli {

struct ProfileManhole {
    std::int32_t id;
    std::string label;    // the element's name, "MH 12" or "Outfall 1" without one
    double station;       // ft from the outfall along the path
    double groundElev;    // ft
    double lowestInvert;  // ft, of the sewers meeting here on the path
};

struct ProfileSewer {
    std::int32_t id;                // the element whose sewer this is (its upstream manhole)
    double downStation, upStation;  // ft
    double downInvert, upInvert;    // ft
    double riseFt;                  // ft, inside height
    double riseIn, spanIn;          // in, size in use
    std::int32_t shape;
    double slope;                           // ft/ft
    double designFlow;                      // cfs
    double downHgl, upHgl, downEgl, upEgl;  // ft
    // Where full and open-channel flow meet, ft from the downstream end, when that lies inside
    // the sewer: there the water surface stands at the crown.
    bool hasTransition;
    double transitionStation;  // ft from the outfall
};

// The water level of another storm along the path, on the same sewers: the check storms of a
// design, ft.
struct StormHgl {
    std::string name;
    double lowerHgl;                     // in the lowest manhole
    std::vector<double> downHgl, upHgl;  // per sewer, as Profile::sewers
};

struct Profile {
    std::string projectTitle;
    std::vector<ProfileManhole> manholes;  // from the lowest manhole upstream
    std::vector<ProfileSewer> sewers;      // from the lowest manhole upstream
    bool endsAtOutfall;                    // false: a branch, ending in the manhole it joins
    double tailwaterElev;                  // ft
    double lowerHgl, lowerEgl;  // ft, in the lowest manhole: the tailwater at the outfall
    std::string stormName;      // the storm of the grades above; empty without storms
    std::vector<StormHgl> checkStorms;
};

// The element of the longest path to the outfall (by the sum of sewer lengths); on a tie, the one
// listed first.
std::size_t longestPathStart(const Project &project, const NetworkOrder &order);

Profile profileFrom(std::size_t start, const Project &project, const NetworkOrder &order,
                    const DesignResult &result);

// The profile from `start` down to `stop`, an element downstream of it (or `start` itself).
Profile profileBetween(std::size_t start, std::size_t stop, const Project &project,
                       const NetworkOrder &order, const DesignResult &result);

}  // namespace zev::cli
