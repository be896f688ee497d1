// Sizing: standard sizes and the minimum size, given sizes, the crown-to-invert conversion, the
// four flow states, and the partial results of every failure.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "hydraulics/flow_states.hpp"
#include "zev_test_support.hpp"

namespace {

using zev::test::LibraryTest;
using zev::test::patternedRecord;
using zev::test::sameBytes;
using zev::test::zeroParam;
using zev::test::zeroRecord;

constexpr std::int32_t circle = 0;
constexpr std::int32_t box = 1;

SystemParam sizingParam(double minPipeSize, double pressureVelocity)
{
    SystemParam p = zeroParam();
    p.idfCoeff1 = 6;  // I(t) = 60 / (10 + t)
    p.idfCoeff2 = 10;
    p.idfTimeOffset = 10;
    p.idfExponent = 1;
    p.minPipeSize = minPipeSize;
    p.pressureVelocity = pressureVelocity;
    return p;
}

// A sewer with a given design flow (the routing then needs nothing else), n = 0.013.
ManholeSewer sewer(std::int32_t id, std::int32_t shape, double flow, double slope)
{
    ManholeSewer r = zeroRecord(id);
    r.shape = shape;
    r.manningN = 0.013;
    r.slope = slope;
    r.givenDesignFlow = flow;
    r.invertGiven = 1;
    r.upInvert = 100;
    return r;
}

bool sameState(const FlowState &a, const FlowState &b)
{
    return sameBytes(&a, &b, sizeof a);
}

class SizingTest : public LibraryTest {
protected:
    // An outfall (id 1) and one sewer draining into it (id 2).
    void build(const ManholeSewer &r, const SystemParam &p)
    {
        zev_initialize();
        zev_setSystemParam(&p);
        const ManholeSewer outfall = zeroRecord(1);
        ASSERT_EQ(zev_addManholeSewer(0, &outfall), 0);
        ASSERT_EQ(zev_addManholeSewer(1, &r), 0);
    }
};

TEST_F(SizingTest, EmptyNetworkAndLoneOutfall)
{
    EXPECT_EQ(zev_sizeSewers(), 1);

    // The outfall has no sewer: only its three design fields are written (0, with nothing
    // upstream), whatever its record holds.
    const SystemParam p = sizingParam(12, 3);
    zev_setSystemParam(&p);
    const ManholeSewer outfall = patternedRecord(1);
    ASSERT_EQ(zev_addManholeSewer(0, &outfall), 0);
    ASSERT_EQ(zev_sizeSewers(), 0);
    ManholeSewer expected = outfall;
    expected.designTc = expected.designIntensity = expected.designFlow = 0;
    const ManholeSewer r = get(1);
    EXPECT_TRUE(sameBytes(&r, &expected, sizeof r));
}

// A flat box is sized for the pressure velocity, 1 ft/s here: D = 12 sqrt(Q), so Q = (D / 12)^2
// gives any required size D (exactly for D = 24 and 36).
TEST_F(SizingTest, StandardSizesAndMinimumSize)
{
    struct Case {
        const char *note;
        double requiredIn, minPipeSizeIn, expectedIn;
    };
    const Case cases[] = {
        {"3-in step", 20.2, 0, 21},
        {"already a standard size", 24, 0, 24},
        {"34.5 rounds in 3-in steps to 36", 34.5, 0, 36},
        {"36 is the first 6-in size", 36, 0, 36},
        {"6-in step from 36", 36.5, 0, 42},
        {"6-in step", 47.9, 0, 48},
        {"a small requirement takes the first step", 0.5, 0, 3},
        {"minimum size over the rounded 12", 12, 18, 18},
        {"minimum size over 15 is not rounded", 14, 16, 16},
        {"minimum size below the rounded size", 20.2, 18, 21},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.note);
        const double q = (c.requiredIn / 12) * (c.requiredIn / 12);
        build(sewer(2, box, q, 0), sizingParam(c.minPipeSizeIn, 1));
        ASSERT_EQ(zev_sizeSewers(), 0);
        const ManholeSewer r = get(2);
        EXPECT_EQ(double{r.calcRise}, c.expectedIn);
        EXPECT_EQ(double{r.calcSpan}, c.expectedIn);
        EXPECT_EQ(double{r.rise}, c.expectedIn);
        EXPECT_EQ(double{r.span}, c.expectedIn);
    }
}

// Reference states of 10 cfs at n 0.013 and slope 0.01, to the digits of the hydraulics tables.
TEST_F(SizingTest, GivenSizeCarriesTheStates)
{
    struct Case {
        const char *note;
        std::int32_t shape;
        double givenRise, givenSpan;
        double calcIn;       // computed size, still written
        double fullV;        // ft/s
        double capacityV;    // ft/s
        double normalDepth;  // in
        double criticalDepth;
        double depthTol;  // half a unit of the last digit given
    };
    const Case cases[] = {
        // Manning size 17.7 in -> 18; full area 452 sq in; capacity 22.7 cfs.
        {"circle, given 24", circle, 24, 24, 18, 3.18, 7.22, 11.2, 13.6, 0.05},
        // Manning size 21.4 in -> 24; full area 864 sq in; the span is copied as given.
        {"box, given 24 x 36", box, 24, 36, 24, 10 * 144.0 / 864, 0, 6.47, 8.42, 0.005},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.note);
        ManholeSewer in = sewer(2, c.shape, 10, 0.01);
        in.givenRise = c.givenRise;
        in.givenSpan = c.givenSpan;
        build(in, sizingParam(0, 3));
        ASSERT_EQ(zev_sizeSewers(), 0);
        const ManholeSewer r = get(2);
        EXPECT_EQ(double{r.calcRise}, c.calcIn);
        EXPECT_EQ(double{r.calcSpan}, c.calcIn);
        EXPECT_EQ(double{r.rise}, c.givenRise);
        EXPECT_EQ(double{r.span}, c.givenSpan);
        EXPECT_EQ(double{r.fullState.depth}, c.givenRise);
        EXPECT_NEAR(r.fullState.velocity, c.fullV, 0.005);
        EXPECT_EQ(double{r.capacityState.depth}, c.givenRise);
        if (c.capacityV > 0) {
            EXPECT_NEAR(r.capacityState.velocity, c.capacityV, 0.005);
        }
        EXPECT_NEAR(r.normalState.depth, c.normalDepth, c.depthTol);
        EXPECT_NEAR(r.criticalState.depth, c.criticalDepth, c.depthTol);
        EXPECT_NEAR(r.criticalState.froude, 1, 1e-8);
    }

    // The circle's other reference values.
    build([] {
        ManholeSewer in = sewer(2, circle, 10, 0.01);
        in.givenRise = in.givenSpan = 24;
        return in;
    }(), sizingParam(0, 3));
    ASSERT_EQ(zev_sizeSewers(), 0);
    const ManholeSewer r = get(2);
    EXPECT_NEAR(r.fullState.area, 452.4, 0.05);
    EXPECT_NEAR(r.fullState.wettedPerimeter, 75.40, 0.005);
    EXPECT_EQ(double{r.fullState.froude}, 0.0);
    EXPECT_NEAR(r.capacityState.velocity * r.capacityState.area / 144, 22.7, 0.05);
    EXPECT_NEAR(r.normalState.velocity, 6.99, 0.005);
    EXPECT_NEAR(r.normalState.area, 206, 0.5);
    EXPECT_NEAR(r.normalState.wettedPerimeter, 36.0, 0.05);
    EXPECT_NEAR(r.normalState.froude, 1.46, 0.005);
    EXPECT_NEAR(r.criticalState.velocity, 5.46, 0.005);
    EXPECT_NEAR(r.criticalState.area, 264, 0.5);
    EXPECT_NEAR(r.criticalState.wettedPerimeter, 40.9, 0.05);
}

// 20 cfs at n 0.013 and slope 0.01 needs 22.9 in: a 24 in circle. The supplied upInvert is 100.
TEST_F(SizingTest, CrownElevationBecomesTheInvert)
{
    struct Case {
        const char *note;
        std::int32_t invertGiven;
        double givenRise;
        int runs;
        double upInvert;
    };
    const Case cases[] = {
        {"crown supplied: 100 - 24 / 12", 0, 0, 1, 98.0},
        {"every run lowers it again", 0, 0, 2, 96.0},
        {"the size in use counts: 100 - 30 / 12", 0, 30, 1, 97.5},
        {"invert supplied (flag 1)", 1, 0, 2, 100.0},
        {"invert supplied (any nonzero flag)", -3, 0, 1, 100.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.note);
        ManholeSewer in = sewer(2, circle, 20, 0.01);
        in.invertGiven = c.invertGiven;
        in.givenRise = in.givenSpan = c.givenRise;
        build(in, sizingParam(0, 3));
        for (int run = 0; run < c.runs; ++run)
            ASSERT_EQ(zev_sizeSewers(), 0);
        const ManholeSewer r = get(2);
        EXPECT_EQ(double{r.calcRise}, 24.0);
        EXPECT_NEAR(r.upInvert, c.upInvert, 1e-12);
        EXPECT_EQ(int{r.invertGiven}, c.invertGiven);
    }
}

// When the open-channel states are copies of the full-section state.
TEST_F(SizingTest, SewersThatFlowFull)
{
    // Capacity of a 24 in circle at n 0.013 and slope 0.01: about 22.7 cfs. Its Manning size is
    // 24.04 in (the size coefficient 2.16 lies a little above the exact full-flow one), so 27.
    const FlowState manning24 = zev::hydraulics::manningFullFlow(circle, 24, 24, 0.013, 0, 0.01);
    const double capacity = manning24.velocity * manning24.area / 144;

    struct Case {
        const char *note;
        double slope, givenRise, flow;
        double calcIn;
        bool capacityIsManning;  // else a copy of fullState
        bool depthsAreFull;
    };
    const Case cases[] = {
        // 10 cfs at 5 ft/s: 19.1 in -> 21.
        {"no slope: sized for the pressure velocity, every state full", 0, 0, 10, 21, false, true},
        {"adverse slope: likewise", -0.002, 0, 10, 21, false, true},
        // At 1e-8 the size is the pressurized one, but the states are Manning's; the capacity at
        // that slope is far below 10 cfs, so the sewer flows full.
        {"slope exactly 1e-8", 1e-8, 0, 10, 21, true, true},
        {"design flow equal to the capacity", 0.01, 24, capacity, 27, true, true},
        {"design flow just below the capacity", 0.01, 24, std::nextafter(capacity, 0.0), 27, true,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.note);
        ManholeSewer in = sewer(2, circle, c.flow, c.slope);
        in.givenRise = in.givenSpan = c.givenRise;
        build(in, sizingParam(0, 5));
        ASSERT_EQ(zev_sizeSewers(), 0);
        const ManholeSewer r = get(2);
        EXPECT_EQ(double{r.calcRise}, c.calcIn);
        EXPECT_NEAR(r.fullState.velocity * r.fullState.area / 144, c.flow, 1e-12);
        const FlowState manning =
            zev::hydraulics::manningFullFlow(circle, r.rise, r.span, 0.013, c.flow, c.slope);
        EXPECT_TRUE(sameState(r.capacityState, c.capacityIsManning ? manning : r.fullState));
        EXPECT_EQ(sameState(r.normalState, r.fullState), c.depthsAreFull);
        EXPECT_EQ(sameState(r.criticalState, r.fullState), c.depthsAreFull);
        if (!c.depthsAreFull) {
            EXPECT_GT(double{r.normalState.depth}, 0.0);
            EXPECT_LT(double{r.normalState.depth}, 24.0);
            EXPECT_GT(double{r.criticalState.depth}, 0.0);
        }
    }
}

// Byte ranges of record fields, to say which fields a failing element has written.
struct Field {
    std::size_t offset, size;
};
#define RECORD_FIELD(name) Field{offsetof(ManholeSewer, name), sizeof(ManholeSewer::name)}

const std::vector<Field> routingFields = {
    RECORD_FIELD(designTc), RECORD_FIELD(designIntensity), RECORD_FIELD(designFlow)};
const std::vector<Field> givenRoutingFields = {
    RECORD_FIELD(designIntensity), RECORD_FIELD(designFlow)};
const std::vector<Field> sizedUpToCritical = {
    RECORD_FIELD(designTc),  RECORD_FIELD(designIntensity), RECORD_FIELD(designFlow),
    RECORD_FIELD(calcRise),  RECORD_FIELD(calcSpan),        RECORD_FIELD(rise),
    RECORD_FIELD(span),      RECORD_FIELD(upInvert),        RECORD_FIELD(fullState),
    RECORD_FIELD(capacityState), RECORD_FIELD(criticalState)};
const std::vector<Field> sizedUpToNormal = [] {
    std::vector<Field> f = sizedUpToCritical;
    f.push_back(RECORD_FIELD(normalState));
    return f;
}();

// A change of B's inputs, the code it gives and the fields B then holds new values in.
struct FailureCase {
    const char *note;
    double minPipeSize, pressureVelocity;
    void (*change)(ManholeSewer &b);
    std::int32_t code;
    const std::vector<Field> *written;
};

// The element B under test, with inputs that size without fault: its own catchment, CA 2 at
// 10 min and 4 in/hr, gives 8 cfs; an 18 in circle at n 0.013 and slope 0.01.
void setSewerInputs(ManholeSewer &r)
{
    r.caFactor1 = 0.5;
    r.caFactor2 = 4;
    r.localTc = 10;
    r.localIntensity = 4;
    r.localFlow = 8;
    r.givenDesignFlow = 0;
    r.shape = circle;
    r.givenRise = 0;
    r.manningN = 0.013;
    r.slope = 0.01;
    r.invertGiven = 0;
    r.upInvert = 100;
}

const FailureCase failureCases[] = {
    {"2205: given design flow 1e-8 on CA 2", 0, 3,
     [](ManholeSewer &b) { b.givenDesignFlow = 1e-8; }, 2205, &givenRoutingFields},
    {"2255: no design flow, whatever the given and minimum sizes", 12, 3,
     [](ManholeSewer &b) {
         b.caFactor2 = b.localTc = b.localIntensity = b.localFlow = 0;
         b.givenRise = b.givenSpan = 30;
     },
     2255, &routingFields},
    {"2255: Manning size refused (no roughness)", 12, 3,
     [](ManholeSewer &b) { b.manningN = 0; }, 2255, &routingFields},
    {"2255: flat sewer without a pressure velocity", 12, 0,
     [](ManholeSewer &b) { b.slope = 0; }, 2255, &routingFields},
    // A trickle in a given 18 in sewer: the depth searches use up their passes.
    {"2305: critical depth not found", 0, 3,
     [](ManholeSewer &b) {
         b.givenDesignFlow = 1e-6;
         b.givenRise = b.givenSpan = 18;
     },
     2305, &sizedUpToCritical},
    {"2305: normal depth not found", 0, 3,
     [](ManholeSewer &b) {
         b.givenDesignFlow = 6e-6;
         b.givenRise = b.givenSpan = 18;
     },
     2305, &sizedUpToNormal},
};

// R(1) <- A(2) <- B(3), C(4): the upstream-first walk meets C, B, A, R. B fails; C, sized before
// it, keeps its new results; A and R, after it, keep every byte.
TEST_F(SizingTest, FailureKeepsEarlierResultsAndWhatTheFailingElementWrote)
{
    for (const FailureCase &c : failureCases) {
        SCOPED_TRACE(c.note);
        zev_initialize();
        const SystemParam p = sizingParam(c.minPipeSize, c.pressureVelocity);
        zev_setSystemParam(&p);
        ManholeSewer records[4];
        for (std::int32_t k = 0; k < 4; ++k)
            records[k] = patternedRecord(k + 1, static_cast<std::uint8_t>(0x40 + 3 * k));
        setSewerInputs(records[2]);
        setSewerInputs(records[3]);
        c.change(records[2]);
        const std::int32_t parents[4] = {0, 1, 2, 2};
        for (std::int32_t k = 0; k < 4; ++k)
            ASSERT_EQ(zev_addManholeSewer(parents[k], &records[k]), 0);

        EXPECT_EQ(zev_sizeSewers(), c.code);

        const ManholeSewer sizedFirst = get(4);
        EXPECT_EQ(double{sizedFirst.designFlow}, 8.0);
        EXPECT_EQ(double{sizedFirst.calcRise}, 18.0);
        EXPECT_NEAR(sizedFirst.upInvert, 98.5, 1e-12);

        const ManholeSewer b = get(3);
        ManholeSewer expected = records[2];
        const auto *actual = reinterpret_cast<const unsigned char *>(&b);
        const auto *original = reinterpret_cast<const unsigned char *>(&records[2]);
        for (const Field &f : *c.written) {
            EXPECT_FALSE(sameBytes(actual + f.offset, original + f.offset, f.size))
                << "field at offset " << f.offset << " not written";
            std::memcpy(reinterpret_cast<unsigned char *>(&expected) + f.offset,
                        actual + f.offset, f.size);
        }
        EXPECT_TRUE(sameBytes(&b, &expected, sizeof b)) << "a field outside the list was written";

        for (const std::int32_t later : {2, 1}) {
            const ManholeSewer r = get(later);
            EXPECT_TRUE(sameBytes(&r, &records[later - 1], sizeof r)) << "element " << later;
        }
    }
}

}  // namespace
