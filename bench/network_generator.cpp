#include "network_generator.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "seeded_random.hpp"

namespace zev::bench {

namespace {

// A line is a run of manholes, each draining into the one before; it starts at a manhole of the
// line it joins (or at the outfall, for a trunk).
enum class LineKind { trunk, collector, lateral };

struct LineTraits {
    int minManholes, maxManholes;
    double minLengthFt, maxLengthFt;  // sewer lengths along the line
    double minGrade, maxGrade;        // street grade, rising away from the outfall
    double branchChance;              // chance that a line of the next kind joins at a manhole
};

LineTraits traitsOf(LineKind kind)
{
    switch (kind) {
    case LineKind::trunk:
        return {6, 20, 200, 400, 0.002, 0.02, 0.5};
    case LineKind::collector:
        return {4, 14, 120, 400, 0.003, 0.04, 0.5};
    case LineKind::lateral:
        break;
    }
    return {2, 8, 50, 300, 0.004, 0.08, 0};
}

struct PendingLine {
    std::uint32_t junction;  // index of the manhole the line drains into
    LineKind kind;
};

// Sewer slopes of the design practice the generator imitates.
constexpr double minSlope = 0.002;
constexpr double maxSlope = 0.08;
// Cover (ground above the crown) that the sewers keep to.
constexpr double minCoverFt = 5;
constexpr double maxCoverFt = 12;

constexpr double outfallGroundFt = 100;
// The crown the sewers into the outfall start from, and the water standing there.
constexpr double outfallCrownFt = 94;
constexpr double tailwaterFt = 87;

}  // namespace

NetworkPlan::NetworkPlan(std::size_t elements, std::uint64_t seed) : seed_(seed)
{
    elements_.reserve(elements);
    if (elements == 0)
        return;
    elements_.push_back({noParent, 0, 0, 0, false, outfallGroundFt, outfallCrownFt});

    Random random(seed);
    std::vector<PendingLine> pending;
    while (elements_.size() < elements) {
        if (pending.empty())
            pending.push_back({0, LineKind::trunk});
        const PendingLine line = pending.back();
        pending.pop_back();
        const LineTraits traits = traitsOf(line.kind);
        const double grade = traits.minGrade * std::pow(traits.maxGrade / traits.minGrade,
                                                        random.uniform());
        const int manholes = random.count(traits.minManholes, traits.maxManholes);
        std::uint32_t downstream = line.junction;
        for (int k = 0; k < manholes && elements_.size() < elements; ++k) {
            const Element &parent = elements_[downstream];
            const auto length = static_cast<float>(
                random.between(traits.minLengthFt, traits.maxLengthFt));
            const double ground = parent.groundFt + length * grade * random.between(0.6, 1.4);
            // Crowns are matched: the sewer enters the downstream manhole with its crown at or a
            // little above the crown of the (larger) sewer leaving it.
            const auto drop = static_cast<float>(random.between(0, 0.25));
            const double downCrown = parent.upCrownFt + drop;
            const double parentCover = parent.groundFt - parent.upCrownFt;
            const double cover =
                std::clamp(parentCover + random.between(-1.5, 1.5), minCoverFt, maxCoverFt);
            const auto slope = static_cast<float>(
                std::clamp((ground - cover - downCrown) / length, minSlope, maxSlope));

            const auto index = static_cast<std::uint32_t>(elements_.size());
            elements_.push_back({downstream, length, slope, drop, k == 0, ground, 0});
            settle(index);
            if (line.kind != LineKind::lateral && random.chance(traits.branchChance)) {
                const LineKind branch =
                    line.kind == LineKind::trunk ? LineKind::collector : LineKind::lateral;
                pending.push_back({index, branch});
            }
            downstream = index;
        }
    }
}

void NetworkPlan::settle(std::size_t i)
{
    Element &e = elements_[i];
    const double downCrown = elements_[e.parent].upCrownFt + static_cast<double>(e.dropFt);
    e.upCrownFt = downCrown + static_cast<double>(e.lengthFt) * static_cast<double>(e.slope);
}

void NetworkPlan::addDrop(std::size_t i, double ft)
{
    elements_[i].dropFt = static_cast<float>(elements_[i].dropFt + ft);
}

void NetworkPlan::scaleSlope(std::size_t i, double factor)
{
    elements_[i].slope =
        static_cast<float>(std::clamp(elements_[i].slope * factor, minSlope, maxSlope));
}

void NetworkPlan::settleAll()
{
    // Parents come before their children in the plan.
    for (std::size_t i = 1; i < elements_.size(); ++i)
        settle(i);
}

std::int32_t NetworkPlan::parentId(std::size_t i) const
{
    const std::uint32_t parent = elements_[i].parent;
    return parent == noParent ? 0 : id(parent);
}

ManholeSewer NetworkPlan::record(std::size_t i) const
{
    ManholeSewer r;
    std::memset(&r, 0, sizeof r);
    const Element &e = elements_[i];
    r.id = id(i);
    r.groundElev = e.groundFt;
    if (e.parent == noParent) {
        r.upInvert = e.upCrownFt;
        r.invertGiven = 1;
        return r;
    }
    // As designers give them: the crown, from which sizing takes the invert once it has the size.
    r.upInvert = e.upCrownFt;
    r.invertGiven = 0;

    // The catchment and the sewer's fittings come from the element's own stream of numbers, so
    // they need not be stored.
    Random random(seed_ ^ (0xD1B54A32D192ED03ULL * (i + 1)));
    const double runoffCoeff = random.between(0.3, 0.9);
    r.overlandCoeff = runoffCoeff;
    r.overlandLength = random.between(50, 400);
    r.overlandSlope = random.between(0.005, 0.05);
    r.channelLength = random.between(100, 800);
    r.channelVelocity = random.between(1.5, 4);
    r.caFactor1 = runoffCoeff;
    r.caFactor2 = random.between(0.2, 5);  // acres
    const bool box = random.chance(0.1);
    r.shape = box ? 1 : 0;
    r.manningN = box ? 0.015 : 0.013;
    r.length = e.lengthFt;
    r.slope = e.slope;
    // Manhole losses of straight runs and bends, a few below the 0.05 that backwater raises them
    // to; a branch loses the difference of the velocity heads where it joins another line.
    r.lossCoeff = random.between(0.03, 0.2);
    r.junctionCoeff = e.joinsLine ? 1.0 : 0;
    return r;
}

SystemParam NetworkPlan::parameters() const
{
    SystemParam p;
    std::memset(&p, 0, sizeof p);
    // I = 1 * 55 / (10 + t)^0.75 in/hr: 5.8 in/hr at 10 min, 2.3 in/hr at an hour.
    p.useIdfTable = 0;
    p.idfCoeff1 = 1;
    p.idfCoeff2 = 55;
    p.idfTimeOffset = 10;
    p.idfExponent = 0.75;
    const double table[7] = {6.9, 5.8, 4.4, 3.7, 3.1, 2.3, 1.4};
    std::memcpy(p.idfTable, table, sizeof table);
    p.urbanCoeffLimit = 0.5;
    p.maxOverlandRural = 300;
    p.maxOverlandUrban = 150;
    p.useRegionalTc = 1;
    p.minPipeSize = 12;
    p.pressureVelocity = 3;
    p.tailwaterElev = tailwaterFt;
    p.minTrenchWidth = 3;
    p.trenchSideSlope = 0.5;
    return p;
}

std::size_t NetworkPlan::maxChildren() const
{
    std::vector<std::uint32_t> children(elements_.size(), 0);
    for (const Element &e : elements_)
        if (e.parent != noParent)
            ++children[e.parent];
    return elements_.empty() ? 0 : *std::max_element(children.begin(), children.end());
}

std::size_t NetworkPlan::depth() const
{
    std::vector<std::uint32_t> depths(elements_.size(), 0);
    std::uint32_t deepest = 0;
    for (std::size_t i = 1; i < elements_.size(); ++i) {
        depths[i] = depths[elements_[i].parent] + 1;
        deepest = std::max(deepest, depths[i]);
    }
    return deepest;
}

}  // namespace zev::bench
