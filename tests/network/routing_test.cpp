// Routing of one element: the candidates of computed routing, the outfall, given design flows.
//
// Intensities come from a falling table chosen so that the worked example's lookups hold:
// 5.0 in/hr at 5 min, 4.0 at 10, 20/7 at 20, 2.5 at 30, 2.2 at 40, 1.8 at 60 and 1.0 at 120; on
// the 5-10 and 10-20 min segments that gives 4.2 in/hr at 9 min and 3.2 at 17 min.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/state.hpp"
#include "network/routing.hpp"
#include "zev_test_support.hpp"

namespace {

using zev::core::state;
using zev::test::LibraryTest;
using zev::test::zeroParam;
using zev::test::zeroRecord;

constexpr double stale = 99;  // design outputs routing must overwrite or, where a row says, keep

struct Own {
    double ca, localTc, localIntensity, localFlow;
};

struct Upstream {
    double designTc, designIntensity, designFlow, length, velocity;
};

// Worked example: U1 arrives at 15 + 600 / (60 * 5) = 17 min, U2 at 8 + 240 / (60 * 4) = 9 min.
constexpr Upstream u1{15, 3.5, 7.0, 600, 5};
constexpr Upstream u2{8, 4.4, 2.2, 240, 4};
constexpr Own exampleOwn{2.0, 10, 4.0, 8.0};
constexpr Own noCatchment{0, 0, 0, 0};

struct RoutingCase {
    const char *note;
    bool isRoot;
    Own own;
    std::vector<Upstream> upstream;  // in the order added
    double givenDesignFlow;
    std::int32_t code;
    double tc, i, q;  // expected
};

// Given-flow example: a = 2.0 + 7.0 / 3.5 + 2.2 / 4.4 = 4.5; i = 12 / 4.5 = 8/3, which lies on the
// table's 20-30 min segment: t = 30 + (20 - 30) / (20/7 - 2.5) * (8/3 - 2.5) = 30 - 28 / 6.
const double givenExampleTc = 30 - 28.0 / 6;

// Tie: two upstream elements with design flow 8 whose sewers take 100 min (6000 ft at 1 ft/s).
// At 110 min (1.1333 in/hr) the capped areas 2 + 3.2 give 5.89 cfs, at 130 min (1.0 in/hr) 5.2 cfs:
// both candidates fall back to the upstream element's own design, both carry 8 cfs.
constexpr Upstream early{10, 4.0, 8.0, 6000, 1};
constexpr Upstream late{30, 2.5, 8.0, 6000, 1};

const RoutingCase routingCases[] = {
    // E's own 10 min: 4.0 (2.0 + 7/4 * 10/17 + 0.5) = 14.1; U1's 17 min: 3.2 (2.0 + 2.0 + 0.5) =
    // 14.4; U2's 9 min: 4.2 (1.8 + 7/4.2 * 9/17 + 0.5) = 13.4. The largest is U1's.
    {"worked example", false, exampleOwn, {u1, u2}, 0, 0, 17, 3.2, 14.4},
    {"worked example, upstream elements added the other way", false, exampleOwn, {u2, u1}, 0, 0,
     17, 3.2, 14.4},
    {"no upstream: own time, own intensity, local flow", false, exampleOwn, {}, 0, 0, 10, 4, 8},
    {"no upstream: area capped at localFlow / localIntensity = 1.5", false, {2.0, 10, 4.0, 6.0},
     {}, 0, 0, 10, 4, 6},
    {"no upstream, no time of concentration: flow 0", false, {2.0, 0, 4.0, 8.0}, {}, 0, 0, 0, 4,
     0},
    {"no upstream, no intensity: flow 0", false, {2.0, 10, 0, 8.0}, {}, 0, 0, 10, 0, 0},
    // At 17 min U1 counts 7/3.2 capped at 7/3.5: 3.2 * 2 = 6.4 < 7, so U1's own design stands.
    {"no local catchment: inherits the single upstream design", false, noCatchment, {u1}, 0, 0, 15,
     3.5, 7.0},
    {"upstream without intensity is not capped: (0.5 + 7/3.2) * 3.2", false, {0.5, 0, 0, 0},
     {{15, 0, 7.0, 600, 5}}, 0, 0, 17, 3.2, 8.6},
    {"earlier of two equal candidates stays", false, noCatchment, {early, late}, 0, 0, 10, 4, 8},
    {"earlier of two equal candidates stays, other order", false, noCatchment, {late, early}, 0, 0,
     30, 2.5, 8},
    // The outfall's 0.5 enters unscaled and uncapped: 3.2 (0.5 + 2.0 + 0.5) = 9.6 at 17 min,
    // 4.2 (0.5 + 0.882 + 0.5) = 7.9 at 9 min.
    {"outfall: largest upstream candidate, given flow ignored", true, {0.5, 0, 0, 0}, {u1, u2}, 99,
     0, 17, 3.2, 9.6},
    {"outfall without upstream elements", true, exampleOwn, {}, 99, 0, 0, 0, 0},
    {"given flow: i = 12 / 4.5, duration from the table", false, exampleOwn, {u1, u2}, 12, 0,
     givenExampleTc, 12 / 4.5, 12},
    {"given flow ignores upstream intensities of 1e-8 or less", false, exampleOwn,
     {u1, u2, {15, 1e-8, 1000, 600, 5}}, 12, 0, givenExampleTc, 12 / 4.5, 12},
    {"given flow 1e-8 without any runoff area: intensity and duration 0", false, noCatchment, {},
     1e-8, 0, 0, 0, 1e-8},
    {"given flow on own area 2: i 6 at or above I5, duration 5", false, exampleOwn, {}, 12, 0, 5, 6,
     12},
    {"given flow 1e-8 on area 2: i 5e-9 fails, duration kept", false, exampleOwn, {}, 1e-8, 205,
     stale, 5e-9, 1e-8},
};

class RoutingTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        setParam();
    }

    static void setParam()
    {
        SystemParam p = zeroParam();
        p.useIdfTable = 1;
        const double table[7] = {5.0, 4.0, 20.0 / 7, 2.5, 2.2, 1.8, 1.0};
        std::memcpy(p.idfTable, table, sizeof table);
        zev_setSystemParam(&p);
    }

    // Builds the element (id 2, under an outfall 1, or as the outfall) and its upstream elements.
    void build(const RoutingCase &c)
    {
        const std::int32_t id = c.isRoot ? 1 : 2;
        if (!c.isRoot) {
            const ManholeSewer outfall = zeroRecord(1);
            ASSERT_EQ(zev_addManholeSewer(0, &outfall), 0);
        }
        ManholeSewer e = zeroRecord(id);
        e.caFactor1 = 0.5;
        e.caFactor2 = c.own.ca / 0.5;
        e.localTc = c.own.localTc;
        e.localIntensity = c.own.localIntensity;
        e.localFlow = c.own.localFlow;
        e.givenDesignFlow = c.givenDesignFlow;
        e.designTc = e.designIntensity = e.designFlow = stale;
        ASSERT_EQ(zev_addManholeSewer(c.isRoot ? 0 : 1, &e), 0);
        std::int32_t next = 10;
        for (const Upstream &u : c.upstream) {
            ManholeSewer r = zeroRecord(next++);
            r.designTc = u.designTc;
            r.designIntensity = u.designIntensity;
            r.designFlow = u.designFlow;
            r.length = u.length;
            r.fullState.velocity = u.velocity;
            r.caFactor1 = r.caFactor2 = 3;  // never read: upstream areas come from their flows
            ASSERT_EQ(zev_addManholeSewer(id, &r), 0);
        }
    }

    // Routes the element and records its design as sizing does.
    std::int32_t route(std::int32_t id)
    {
        zev::core::ElementNode &node = *state().network.find(id);
        const zev::network::DesignFlow d = zev::network::designFlow(node, state().param);
        zev::network::recordDesignFlow(node.record, d);
        return d.code;
    }
};

TEST_F(RoutingTest, DesignOfOneElement)
{
    constexpr double tol = 1e-9;
    for (const RoutingCase &c : routingCases) {
        SCOPED_TRACE(c.note);
        zev_initialize();
        setParam();
        build(c);
        const std::int32_t id = c.isRoot ? 1 : 2;
        const ManholeSewer before = get(id);
        ASSERT_EQ(route(id), c.code);
        const ManholeSewer r = get(id);
        EXPECT_NEAR(r.designTc, c.tc, tol);
        EXPECT_NEAR(r.designIntensity, c.i, tol);
        EXPECT_NEAR(r.designFlow, c.q, tol);
        // Nothing but the three design fields changes.
        ManholeSewer expected = before;
        expected.designTc = r.designTc;
        expected.designIntensity = r.designIntensity;
        expected.designFlow = r.designFlow;
        EXPECT_TRUE(zev::test::sameBytes(&r, &expected, sizeof r));
    }
}

TEST_F(RoutingTest, InheritedDesignIsExact)
{
    build({"", false, noCatchment, {u1}, 0, 0, 0, 0, 0});
    ASSERT_EQ(route(2), 0);
    const ManholeSewer r = get(2);
    EXPECT_EQ(double{r.designTc}, u1.designTc);
    EXPECT_EQ(double{r.designIntensity}, u1.designIntensity);
    EXPECT_EQ(double{r.designFlow}, u1.designFlow);
}

}  // namespace
