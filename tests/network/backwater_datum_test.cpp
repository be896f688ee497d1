// A design does not depend on where the elevation datum lies: the same network, designed with a
// constant added to every ground elevation, upstream invert (or crown) and the tailwater, gives the
// same result codes, takes the same branches in backwater (outlet free or controlled; full for
// none, part or all of its length; a steep sewer stepped down from its inlet or not) and the same
// grades once the constant is taken out again.
//
// Networks: the shipped examples, generated city networks of 10,000 elements made backwater-clean
// by the design check, and small random networks with steep, mild, flat and adverse sewers under
// tailwaters from below their outlets to above their crowns.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/state.hpp"
#include "core/walk.hpp"
#include "design_check.hpp"
#include "network/backwater.hpp"
#include "network_generator.hpp"
#include "zev_test_support.hpp"
#include "datum_networks.hpp"

namespace {

namespace bw = zev::network::backwater;
using zev::test::datum::Network;

// Added to every elevation of a network (ft): 50.25 down, a fraction of a foot, a few feet, and far
// enough up for the elevations to lose low bits (at 4,096 ft a double resolves 2^-40 ft).
//
// A shift that puts an energy grade at or below zero is not compared: the energy solvers judge a
// trial by its excess over the target relative to the target itself, so below the datum their
// narrowing acts on the other side of the root and finds other depths.
constexpr double shifts[] = {-50.25, 0.5, 3, 100, 1000, 4096};

enum class Fill { none, part, whole };

// What backwater found for one sewer, with the datum taken out of its grades.
struct SewerOutcome {
    std::int32_t id;
    bw::SewerGrades::Reached reached;
    bool freeOutlet;
    Fill fill;
    bool stepped;
    double grades[4];  // downHgl, downEgl, upHgl, upEgl less the datum (ft)
    double transitionDistance, frictionLoss;
};

struct Outcome {
    std::int32_t codes[4];             // local contributions, sizing, backwater, excavation
    std::vector<SewerOutcome> sewers;  // parent-first; empty unless backwater ran through
    double largestElevation;           // ft, of any grade
    double lowestEgl;                  // ft
};

Fill fillOf(const ManholeSewer &r)
{
    if (!(r.transitionDistance > 0))
        return Fill::none;
    return r.transitionDistance < r.length ? Fill::part : Fill::whole;
}

// Designs `network` with `shift` added to its elevations and reads back what backwater decided,
// by the backwater steps themselves on the records the design left (each sewer's step reads only
// its own record and its receiving manhole's, which are final once the walk has passed).
Outcome designAt(const Network &network, double shift)
{
    zev_initialize();
    SystemParam p = network.param;
    p.tailwaterElev += shift;
    zev_setSystemParam(&p);
    for (const auto &[parent, input] : network.elements) {
        ManholeSewer r = input;
        r.groundElev += shift;
        r.upInvert += shift;
        zev_addManholeSewer(parent, &r);
    }
    Outcome o{{zev_calcLocalContrib(), -1, -1, -1}, {}, 0, HUGE_VAL};
    if (o.codes[0] == 0)
        o.codes[1] = zev_sizeSewers();
    if (o.codes[1] == 0)
        o.codes[2] = zev_calcBackwater();
    if (o.codes[2] == 0)
        o.codes[3] = zev_calcExcavaton();
    if (o.codes[2] == 0) {
        using zev::core::ElementNode;
        zev::core::walkParentFirst(zev::core::state().network.root(), [&](ElementNode &node) {
            if (node.isRoot())
                return 0;
            const ManholeSewer &r = node.record;
            const ManholeSewer &receiving = node.parent->record;
            const bw::SewerGrades g = bw::sewerGrades(
                r, bw::receivingManhole(receiving, node.parent->isRoot(), p.tailwaterElev));
            SewerOutcome s{r.id,
                           g.reached,
                           g.outlet.free,
                           fillOf(r),
                           g.reached == bw::SewerGrades::Reached::profile && g.profile.stepped,
                           {r.downHgl - shift, r.downEgl - shift, r.upHgl - shift, r.upEgl - shift},
                           r.transitionDistance,
                           r.frictionLoss};
            const double levels[] = {r.downHgl, r.downEgl, r.upHgl, r.upEgl};
            for (const double z : levels)
                o.largestElevation = std::max(o.largestElevation, std::fabs(z));
            o.lowestEgl = std::min({o.lowestEgl, double{r.downEgl}, double{r.upEgl}});
            o.sewers.push_back(s);
            return 0;
        });
    }
    zev_finialize();
    return o;
}

// The energy solvers accept a depth whose EGL lies within 1e-8 of the target EGL's own magnitude,
// so two datums may settle one sewer's depth on either side of the root, 2e-8 of the largest
// elevation apart in energy; where the EGL changes slowly with depth the HGL moves by several
// times that, and the sewers upstream carry it on. Over 20,000 small networks at 15 datums the
// largest difference measured was 21 times 1e-8 of the largest elevation; a changed branch moves
// grades by hundredths of a foot and more.
constexpr double solverTolerance = 1e-8;
constexpr double toleranceFactor = 32;

double tolerance(const Outcome &a, const Outcome &b)
{
    return toleranceFactor * solverTolerance * std::max(a.largestElevation, b.largestElevation);
}

const char *nameOf(Fill f) { return f == Fill::none ? "none" : f == Fill::part ? "part" : "whole"; }

// Every difference between the design at datum 0 and at `shift`, as one message per sewer.
std::vector<std::string> differences(const Outcome &at0, const Outcome &shifted, double shift)
{
    std::vector<std::string> found;
    const std::string where = "datum " + std::to_string(shift) + ": ";
    for (int i = 0; i < 4; ++i)
        if (at0.codes[i] != shifted.codes[i])
            found.push_back(where + "analysis " + std::to_string(i) + " returned " +
                            std::to_string(shifted.codes[i]) + " instead of " +
                            std::to_string(at0.codes[i]));
    if (!found.empty() || at0.sewers.size() != shifted.sewers.size())
        return found;
    const double tol = tolerance(at0, shifted);
    // A transition distance is a difference of grades over a difference of slopes; it agrees to
    // the same tolerance relative to its length.
    const double lengthTol = tol;
    for (std::size_t k = 0; k < at0.sewers.size(); ++k) {
        const SewerOutcome &a = at0.sewers[k];
        const SewerOutcome &b = shifted.sewers[k];
        std::string d;
        if (a.reached != b.reached)
            d += " profile reached or not;";
        if (a.freeOutlet != b.freeOutlet)
            d += std::string(" outlet ") + (a.freeOutlet ? "free" : "controlled") + " became " +
                 (b.freeOutlet ? "free" : "controlled") + ";";
        if (a.fill != b.fill)
            d += std::string(" full for ") + nameOf(a.fill) + " became " + nameOf(b.fill) + ";";
        if (a.stepped != b.stepped)
            d += std::string(" stepped ") + (a.stepped ? "yes" : "no") + " became " +
                 (b.stepped ? "yes" : "no") + ";";
        static const char *const gradeNames[] = {"downHgl", "downEgl", "upHgl", "upEgl"};
        for (int g = 0; g < 4; ++g)
            if (!(std::fabs(a.grades[g] - b.grades[g]) <= tol))
                d += std::string(" ") + gradeNames[g] + " " + std::to_string(a.grades[g]) +
                     " became " + std::to_string(b.grades[g]) + ";";
        // Lengths and friction losses scale with the sewer, not with the datum.
        if (!(std::fabs(a.transitionDistance - b.transitionDistance) <=
              lengthTol * std::max(1.0, std::fabs(a.transitionDistance))))
            d += " transitionDistance " + std::to_string(a.transitionDistance) + " became " +
                 std::to_string(b.transitionDistance) + ";";
        if (!(std::fabs(a.frictionLoss - b.frictionLoss) <= 2 * tol))
            d += " frictionLoss " + std::to_string(a.frictionLoss) + " became " +
                 std::to_string(b.frictionLoss) + ";";
        if (!d.empty())
            found.push_back(where + "sewer " + std::to_string(a.id) + ":" + d);
    }
    return found;
}

// The network designed at datum 0 and at every shift that keeps its energy grades above the
// datum; returns every difference found.
std::vector<std::string> datumDifferences(const Network &network)
{
    const Outcome at0 = designAt(network, 0);
    std::vector<std::string> found;
    for (const double shift : shifts) {
        if (!(at0.lowestEgl + shift > 0))
            continue;
        const std::vector<std::string> d = differences(at0, designAt(network, shift), shift);
        found.insert(found.end(), d.begin(), d.end());
    }
    return found;
}

void expectNoDifferences(const std::vector<std::string> &found, const std::string &network)
{
    std::string listed;
    for (std::size_t i = 0; i < found.size() && i < 20; ++i)
        listed += "\n  " + found[i];
    EXPECT_TRUE(found.empty()) << network << ": " << found.size() << " differences" << listed;
}

// One short steep sewer into the outfall (24 in, 10 cfs, 6.25 % over 16 ft) whose outlet runs
// free at normal depth, the tailwater 2 ft below it: the outlet's energy exceeds that of critical
// flow at the inlet, so the inlet controls at critical depth (about 13.58 in) whatever the datum.
TEST(BackwaterDatum, ShortSteepSewerIntoTheOutfall)
{
    for (const double z : {0.0, 0.5, 1.0, 3.0, 7.0, 10.0, 33.0, 100.0, 101.0, 250.0, 1000.0}) {
        SCOPED_TRACE("outlet invert " + std::to_string(z) + " ft");
        SystemParam p = zev::test::zeroParam();
        p.tailwaterElev = z - 2;
        p.minPipeSize = 12;
        zev_initialize();
        ASSERT_EQ(zev_setSystemParam(&p), 0);
        ManholeSewer outfall = zev::test::zeroRecord(1);
        outfall.upInvert = z;
        ASSERT_EQ(zev_addManholeSewer(0, &outfall), 0);
        ManholeSewer r = zev::test::zeroRecord(2);
        r.givenRise = r.givenSpan = 24;
        r.givenDesignFlow = 10;
        r.slope = 0.0625;
        r.length = 16;
        r.upInvert = z + 1;
        r.invertGiven = 1;
        r.manningN = 0.013;
        r.lossCoeff = 0.1;
        ASSERT_EQ(zev_addManholeSewer(1, &r), 0);
        ASSERT_EQ(zev_sizeSewers(), 0);
        ASSERT_EQ(zev_calcBackwater(), 0);
        ASSERT_EQ(zev_getManholeSewer(2, &r), 0);
        zev_finialize();
        const double yc = r.criticalState.depth;
        EXPECT_NEAR(yc, 13.58, 0.01);
        EXPECT_NEAR(r.upHgl - r.upInvert, yc / 12, 1e-9);
        // Marched down from the inlet: the outlet lies between normal and critical depth.
        const double yd = (r.downHgl - z) * 12;
        EXPECT_GT(yd, double{r.normalState.depth});
        EXPECT_LT(yd, yc);
    }
}

TEST(BackwaterDatum, ShippedExamples)
{
    const std::vector<Network> examples = zev::test::datum::shippedExamples();
    if (examples.empty())
        GTEST_SKIP() << "no JSON reader in this build";
    for (const Network &n : examples) {
        // The first layout of the subdivision is refused by backwater, at every datum alike.
        const bool refused = n.name.rfind("refused/", 0) == 0;
        EXPECT_EQ(designAt(n, 0).codes[2] != 0, refused) << n.name;
        expectNoDifferences(datumDifferences(n), n.name);
    }
}

TEST(BackwaterDatum, GeneratedCityNetworks)
{
    for (const std::uint64_t seed : {zev::bench::benchmarkSeed, std::uint64_t{7}}) {
        zev::bench::NetworkPlan plan(10000, seed);
        ASSERT_EQ(zev::bench::checkDesign(plan).refusedLast, 0u);
        Network n{"generated network, seed " + std::to_string(seed), plan.parameters(), {}};
        for (std::size_t i = 0; i < plan.size(); ++i)
            n.elements.emplace_back(plan.parentId(i), plan.record(i));
        ASSERT_EQ(designAt(n, 0).codes[2], 0) << n.name;
        expectNoDifferences(datumDifferences(n), n.name);
    }
}

TEST(BackwaterDatum, SmallNetworksOfEverySlope)
{
    std::vector<std::string> found;
    int completed = 0;
    const std::vector<Network> networks = zev::test::datum::smallNetworks(1000, 20261224);
    for (const Network &n : networks) {
        const std::vector<std::string> d = datumDifferences(n);
        for (const std::string &s : d)
            found.push_back(n.name + ", " + s);
        completed += designAt(n, 0).codes[2] == 0;
    }
    expectNoDifferences(found, "small networks");
    // Most of them run through backwater, so that the branches are compared and not only codes.
    EXPECT_GT(completed, 750);
}

}  // namespace
