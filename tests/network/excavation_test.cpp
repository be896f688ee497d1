// Trenches and excavation volumes.
#include <cmath>
#include <cstdint>

#include "network/excavation.hpp"
#include "zev_test_support.hpp"

namespace {

using zev::network::trench::beddingDepth;
using zev::network::trench::trenchEnd;
using zev::network::trench::wallThickness;
using zev::test::LibraryTest;
using zev::test::zeroRecord;

// The worked example: a 24 in conduit, 200 ft at 1 %, from ground 100 (invert 90) to ground 97.
struct Example {
    // The invert stays at 90 in every case, so the two ground elevations alone decide the cover
    // and trench depth at each end.
    double upGround = 100;
    double downGround = 97;
};

// Fixture for one sewer draining to an outfall. `build` loads the parameter block and both
// records, the test then runs the analysis, and `total` reads the sum back.
class ExcavationTest : public LibraryTest {
protected:
    // An `ASSERT_EQ` that fails in here returns from `build` only; the calling test goes on with
    // an incomplete network.
    void build(const Example &e, double minTrenchWidth = 4)
    {
        SystemParam p = zev::test::zeroParam();
        p.minTrenchWidth = minTrenchWidth;
        p.trenchSideSlope = 1;
        p.totalExcavation = 12345;  // a stale total that the run must replace
        zev_setSystemParam(&p);
        ManholeSewer outfall = zeroRecord(1);
        // The sewer has no downstream ground of its own; its lower end takes the ground of the
        // parent element.
        outfall.groundElev = e.downGround;
        ASSERT_EQ(zev_addManholeSewer(0, &outfall), 0);
        ManholeSewer sewer = zeroRecord(2);
        sewer.rise = sewer.span = 24;
        sewer.groundElev = e.upGround;
        sewer.upInvert = 90;
        sewer.length = 200;
        // The fall is 200 x 0.01 = 2 ft, which puts the downstream invert at 88.
        sewer.slope = 0.01;
        ASSERT_EQ(zev_addManholeSewer(1, &sewer), 0);
    }

    // The analysis stores its sum in the library's parameter block, so it has to be fetched again
    // after each run.
    double total()
    {
        SystemParam p = zev::test::zeroParam();
        zev_getSystemParam(&p);
        return p.totalExcavation;
    }
};

TEST_F(ExcavationTest, WorkedExample)
{
    build({});
    ASSERT_EQ(zev_calcExcavaton(), 0);
    const ManholeSewer r = get(2);
    constexpr double tol = 1e-9;
    // t = (2 + 1) / 12; W = 2 + 2t; b = 4 in (W < 2.75); B = W + 3 (above minTrenchWidth 4).
    EXPECT_NEAR(r.wallThickness, 0.25, tol);
    EXPECT_NEAR(r.beddingDepth, 4.0 / 12, tol);
    EXPECT_NEAR(r.trenchBottomWidth, 5.5, tol);
    // Upstream: c = 100 - (90 + 2 + 0.25); d = 100 - 90 + 0.25 + 1/3; T = 5.5 + 2 (c - 1).
    EXPECT_NEAR(r.upCover, 7.75, tol);
    EXPECT_NEAR(r.upTrenchDepth, 10.25 + 1.0 / 3, tol);
    EXPECT_NEAR(r.upTopWidth, 19, tol);
    // Downstream invert 88: c = 97 - 90.25; d = 9.25 + 1/3; T = 5.5 + 2 (c - 1).
    EXPECT_NEAR(r.downCover, 6.75, tol);
    EXPECT_NEAR(r.downTrenchDepth, 9.25 + 1.0 / 3, tol);
    EXPECT_NEAR(r.downTopWidth, 17, tol);
    // A = B (d - c + 1) + (c - 1)(B + T) / 2 at each end; V = mean area x 200 ft.
    const double aUp = 5.5 * (3.5 + 1.0 / 3) + 6.75 * 24.5 / 2;
    const double aDown = 5.5 * (3.5 + 1.0 / 3) + 5.75 * 22.5 / 2;
    // The end areas are about 103.77 and 85.77 sq ft, so the volume is about 18954 cu ft, which
    // also meets the rounded 1.90e4 below.
    EXPECT_NEAR(r.excavationVolume, (aUp + aDown) / 2 * 200, 1e-7);
    EXPECT_NEAR(r.excavationVolume, 1.90e4, 0.01e4);
    // Exact equality holds because the outfall adds nothing and this sewer is the only other term.
    EXPECT_EQ(total(), double{r.excavationVolume});
}

TEST_F(ExcavationTest, ShallowCoverAtOneEnd)
{
    // These grounds put the two covers on either side of the 1 ft limit: 93.5 - 92.25 = 1.25 and
    // 91 - 90.25 = 0.75.
    build({93.5, 91});
    ASSERT_EQ(zev_calcExcavaton(), 0);
    const ManholeSewer r = get(2);
    // Upstream c = 1.25: sloped above 1 ft, T = 6, A = 5.5 (d - 0.25) + 0.25 x 11.5 / 2.
    EXPECT_NEAR(r.upCover, 1.25, 1e-9);
    EXPECT_NEAR(r.upTopWidth, 6, 1e-9);
    // Downstream c = 0.75: vertical walls to the ground, T = B, A = B d.
    EXPECT_NEAR(r.downCover, 0.75, 1e-9);
    EXPECT_NEAR(r.downTopWidth, 5.5, 1e-9);
    const double dUp = 3.5 + 0.25 + 1.0 / 3;
    const double dDown = 3.0 + 0.25 + 1.0 / 3;
    const double aUp = 5.5 * (dUp - 0.25) + 0.25 * 11.5 / 2;
    // Each end follows its own rule before the areas are averaged: (22.52 + 19.71) / 2 x 200 is
    // about 4223.
    EXPECT_NEAR(r.excavationVolume, (aUp + 5.5 * dDown) / 2 * 200, 1e-7);
    EXPECT_NEAR(r.excavationVolume, 4.22e3, 0.01e3);
}

TEST(TrenchEndRule, CasesInOrder)
{
    constexpr double B = 5.5;
    struct Case {
        const char *what;
        double cover, depth;
        // What `trenchEnd` returns. A negative depth zeroes all four values, even when the cover
        // passed in is positive, as in the last case.
        double storedCover, storedDepth, topWidth, area;
    };
    const Case cases[] = {
        {"deep cover: sloped sides above 1 ft", 3, 6, 3, 6, B + 4, B * 4 + 2 * (B + B + 4) / 2},
        {"cover exactly 1 ft: vertical walls", 1, 4, 1, 4, B, B * 4},
        {"cover below 1 ft", 0.5, 3.5, 0.5, 3.5, B, B * 3.5},
        {"negative cover is stored as 0", -0.5, 2, 0, 2, B, B * 2},
        {"trench depth 0 still counts", -2, 0, 0, 0, B, 0},
        {"negative trench depth: no trench", 2, -0.1, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const auto end = trenchEnd(c.cover, c.depth, B, 1);
        EXPECT_DOUBLE_EQ(end.cover, c.storedCover) << c.what;
        EXPECT_DOUBLE_EQ(end.depth, c.storedDepth) << c.what;
        EXPECT_DOUBLE_EQ(end.topWidth, c.topWidth) << c.what;
        EXPECT_DOUBLE_EQ(end.area, c.area) << c.what;
    }
    // The end area is continuous in the cover at 1 ft.
    const double justAbove = std::nextafter(1.0, 2.0);
    // The smallest cover above 1 ft takes the sloped formula, whose extra term vanishes there, so
    // both sides give 4B = 22.
    EXPECT_NEAR(trenchEnd(justAbove, 4, B, 1).area, trenchEnd(1, 4, B, 1).area, 1e-12);
}

TEST(TrenchParts, BeddingThresholdsAreStrict)
{
    struct Case {
        double outsideWidthFt, beddingIn;
    };
    // The neighbouring doubles just below 2.75 and 5.0 show that each limit itself belongs to the
    // thicker bedding.
    const Case cases[] = {
        {0, 4},
        {std::nextafter(2.75, 0.0), 4},
        {2.75, 6},
        {std::nextafter(5.0, 0.0), 6},
        {5.0, 8},
        {12, 8},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(beddingDepth(c.outsideWidthFt) * 12, c.beddingIn) << c.outsideWidthFt;
    // No conduit at all still has an inch of wall.
    EXPECT_DOUBLE_EQ(wallThickness(0), 1.0 / 12);
}

TEST_F(ExcavationTest, MinimumTrenchWidthAppliesOnlyWhenWider)
{
    build({}, 5.0);  // below W + 3 ft = 5.5 ft: no effect
    ASSERT_EQ(zev_calcExcavaton(), 0);
    EXPECT_DOUBLE_EQ(get(2).trenchBottomWidth, 5.5);

    // Start again from an empty network so that `build` can add ids 1 and 2 once more.
    zev_initialize();
    build({}, 8.0);
    ASSERT_EQ(zev_calcExcavaton(), 0);
    const ManholeSewer r = get(2);
    EXPECT_DOUBLE_EQ(r.trenchBottomWidth, 8.0);
    // The cover is still 7.75, so the slopes add the same 13.5 ft, now to the wider bottom.
    EXPECT_NEAR(r.upTopWidth, 8.0 + 2 * 6.75, 1e-9);
}

TEST_F(ExcavationTest, NegativeTrenchDepthAtOneEndHalvesTheOtherEndsArea)
{
    // The depth would be 85 - 88 + 0.25 + 1/3, about -2.42, so this end has no trench.
    build({100, 85});  // downstream ground below the trench bottom
    ASSERT_EQ(zev_calcExcavaton(), 0);
    const ManholeSewer r = get(2);
    EXPECT_EQ(double{r.downTrenchDepth}, 0);
    EXPECT_EQ(double{r.downCover}, 0);
    EXPECT_EQ(double{r.downTopWidth}, 0);
    const double aUp = 5.5 * (3.5 + 1.0 / 3) + 6.75 * 24.5 / 2;
    // The missing end counts as area 0 in the mean, and the full 200 ft still applies; the sewer
    // is not shortened to where its trench runs out.
    EXPECT_NEAR(r.excavationVolume, aUp / 2 * 200, 1e-7);
}

TEST_F(ExcavationTest, RunningTwiceGivesTheSameResultsAndTotal)
{
    build({});
    ManholeSewer another = zeroRecord(3);
    // The outside width is 4 + 2 x 5/12 = 4.83 ft, so this sewer gets the 6 in bedding while the
    // first gets 4 in.
    another.rise = another.span = 48;
    another.groundElev = 101;
    another.upInvert = 92;
    another.length = 150;
    another.slope = 0.005;
    ASSERT_EQ(zev_addManholeSewer(1, &another), 0);

    ASSERT_EQ(zev_calcExcavaton(), 0);
    const ManholeSewer first2 = get(2), first3 = get(3);
    const double firstTotal = total();
    // Adding two doubles gives the same result in either order, so this exact comparison does not
    // depend on which sewer is visited first.
    EXPECT_EQ(firstTotal, first2.excavationVolume + first3.excavationVolume);
    ASSERT_EQ(zev_calcExcavaton(), 0);
    const ManholeSewer second2 = get(2), second3 = get(3);
    // Comparing whole records also catches a field that a second run would accumulate or derive
    // from its own earlier output.
    EXPECT_TRUE(zev::test::sameBytes(&first2, &second2, sizeof first2));
    EXPECT_TRUE(zev::test::sameBytes(&first3, &second3, sizeof first3));
    EXPECT_EQ(total(), firstTotal);
}

TEST_F(ExcavationTest, RootAloneAndEmptyNetwork)
{
    SystemParam p = zev::test::zeroParam();
    p.totalExcavation = 77;
    zev_setSystemParam(&p);
    // With no elements the analysis returns 1 and does not reset the total.
    EXPECT_EQ(zev_calcExcavaton(), 1);
    EXPECT_EQ(total(), 77) << "an empty network leaves the total as it was";

    // The patterned bytes make a stray write to the root visible in the final comparison.
    ManholeSewer root = zev::test::patternedRecord(1);
    ASSERT_EQ(zev_addManholeSewer(0, &root), 0);
    EXPECT_EQ(zev_calcExcavaton(), 0);
    // One element is enough for the run to replace the earlier 77, here with 0.
    EXPECT_EQ(total(), 0);
    const ManholeSewer out = get(1);
    EXPECT_EQ(double{out.excavationVolume}, 0);
    // Nothing else of the root's record is touched.
    root.excavationVolume = 0;
    EXPECT_TRUE(zev::test::sameBytes(&root, &out, sizeof root));
}

}  // namespace
