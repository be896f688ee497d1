// Seeded generator of plausible storm sewer networks for the benchmarks.
//
// The outfall (the root element, standing for the receiving water) collects a number of separate
// systems, each a trunk sewer with collectors joining it and subdivision laterals joining the
// collectors, a couple of hundred elements (some 500 acres) each on average, so that design flows
// and sizes stay those of real city sewers however large the network. Along every line the ground
// rises away from the outfall at a street grade of 0.2 to 8 percent, and the sewer follows it at a
// slope of 0.002 to 0.08 ft/ft under 5 to 12 ft of cover, so mild (subcritical) and steep
// (supercritical) sewers both occur. Crowns are matched at the manholes and given as such
// (invertGiven 0), so sizing sets the inverts. Sewers are 50 to 400 ft long; every manhole drains
// a local catchment of 0.2 to 5 acres. Manhole losses are those of straight runs and bends; a
// branch loses the difference of the velocity heads where it joins another line.
//
// The plan of an element (parent, ground, length, slope, drop into the downstream manhole) is kept
// compactly and the crowns follow from it; the full 556-byte record is made on demand, so a
// network of a million elements costs the generator 40 bytes an element besides what the library
// holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zev.h"

namespace zev::bench {

class NetworkPlan {
public:
    NetworkPlan(std::size_t elements, std::uint64_t seed);

    std::size_t size() const { return elements_.size(); }
    // Element i: index 0 is the outfall. Every element's parent has a smaller index.
    std::int32_t id(std::size_t i) const { return firstId + static_cast<std::int32_t>(i); }
    std::int32_t parentId(std::size_t i) const;
    ManholeSewer record(std::size_t i) const;
    // The parameter block of the design run: intensity formula, caps, sizing and trench settings.
    SystemParam parameters() const;

    // Changes a designer makes where the analyses refuse a sewer (design_check.hpp): a deeper
    // drop into the downstream manhole, or another slope. settleAll then moves the crowns of
    // every element upstream accordingly.
    void addDrop(std::size_t i, double ft);
    void scaleSlope(std::size_t i, double factor);
    void settleAll();
    std::size_t indexOf(std::int32_t id) const { return static_cast<std::size_t>(id - firstId); }

    // Shape of the tree: the most elements draining into one manhole, and the most sewers between
    // a manhole and the outfall.
    std::size_t maxChildren() const;
    std::size_t depth() const;

private:
    static constexpr std::int32_t firstId = 1;
    static constexpr std::uint32_t noParent = 0xffffffffu;

    struct Element {
        std::uint32_t parent;  // index, noParent for the outfall
        float lengthFt;        // floats, widened exactly into the records
        float slope;
        float dropFt;          // crown above that of the sewer leaving the downstream manhole
        bool joinsLine;        // the first sewer of a branch, entering the manhole of another line
        double groundFt;
        double upCrownFt;      // crown at the upstream end: the parent's, the drop, the fall
    };

    void settle(std::size_t i);

    std::vector<Element> elements_;
    std::uint64_t seed_;
};

// The conventional sizes of the benchmark runs.
inline constexpr std::size_t benchmarkSizes[] = {1000, 10000, 100000, 1000000};
inline constexpr std::uint64_t benchmarkSeed = 20240611;

}  // namespace zev::bench
