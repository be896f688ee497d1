// A whole design run on a small network (local contributions, sizing, backwater, excavation), its
// grades checked for what the backwater method guarantees.
//
// Rainfall I(t) = 60 / (t + 15)^0.8 in/hr. Urban from C 0.5; overland caps 100 ft urban, 300 ft
// rural; minimum pipe 12 in. Every sewer is a circle at n 0.013 with its invert given. Tailwater
// 93.0, above the crown of the trunk's outlet.
//
//   outfall O(1) <- T1(2) <- T2(3) <- S1(4) <- M(7) <- D(8)
//                         |        <- S2(5)
//                         <- L(6)
//
//   id  sewer                      upstream invert  downstream invert  ground
//   2   trunk, 300 ft at 0.3 %     91.00            90.10              97.0
//   3   trunk, 250 ft at 0.5 %     92.45            91.20              98.5
//   4   steep, 120 ft at 5 %       98.60            92.60              104.0
//   5   steep, 30 ft at 8 %        95.00            92.60              100.0
//   6   lateral, 200 ft at 1 %     93.20            91.20              98.0
//   7   200 ft at 0.6 %            99.80            98.60              105.0
//   8   drop into 7, 10 ft at 10 % 103.00           102.00             108.0
//
// Every element but the outfall drains 0.7 x 1.2 acres (C 0.7, 80 ft overland at 2 %, 300 ft of
// gutter at 2 ft/s). Junction coefficient 0.5 where a sewer joins the trunk T2.
#include <cstdint>
#include <cstdio>

#include "allocation_counter.hpp"
#include "zev_test_support.hpp"

namespace {

struct Element {
    std::int32_t id, parent;
    double length, slope, upInvert, ground;
    double junctionCoeff;
};

const Element network[] = {
    {1, 0, 0, 0, 0, 96.0, 0},
    {2, 1, 300, 0.003, 91.00, 97.0, 0},
    {3, 2, 250, 0.005, 92.45, 98.5, 0},
    {4, 3, 120, 0.05, 98.60, 104.0, 0.5},
    {5, 3, 30, 0.08, 95.00, 100.0, 0.5},
    {6, 2, 200, 0.01, 93.20, 98.0, 0},
    {7, 4, 200, 0.006, 99.80, 105.0, 0},
    {8, 7, 10, 0.10, 103.00, 108.0, 0},
};

constexpr double tailwater = 93.0;

class BackwaterDesignRun : public zev::test::LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        SystemParam p = zev::test::designParam();
        p.idfTimeOffset = 15;
        p.idfExponent = 0.8;
        p.urbanCoeffLimit = 0.5;
        p.tailwaterElev = tailwater;
        ASSERT_EQ(zev_setSystemParam(&p), 0);
        for (const Element &e : network) {
            ManholeSewer r = zev::test::zeroRecord(e.id);
            r.groundElev = e.ground;
            if (e.parent != 0) {
                r.overlandCoeff = 0.7;
                r.overlandLength = 80;
                r.overlandSlope = 0.02;
                r.channelLength = 300;
                r.channelVelocity = 2;
                r.caFactor1 = 0.7;
                r.caFactor2 = 1.2;
                r.length = e.length;
                r.slope = e.slope;
                r.invertGiven = 1;
                r.upInvert = e.upInvert;
                r.manningN = 0.013;
                r.lossCoeff = 0.02;  // raised to 0.05 where the sewer meets another
                r.junctionCoeff = e.junctionCoeff;
            }
            ASSERT_EQ(zev_addManholeSewer(e.parent, &r), 0);
        }
    }
};

TEST_F(BackwaterDesignRun, GradesMakePhysicalSense)
{
    ASSERT_EQ(zev_calcLocalContrib(), 0);
    ASSERT_EQ(zev_sizeSewers(), 0);
    const long before = zev::test::heapAllocations();
    ASSERT_EQ(zev_calcBackwater(), 0);
    EXPECT_EQ(zev::test::heapAllocations() - before, 0) << "heap allocations";
    ASSERT_EQ(zev_calcExcavaton(), 0);

    const ManholeSewer o = get(1);
    EXPECT_EQ(double{o.upHgl}, tailwater);
    int mild = 0, steep = 0;
    for (const Element &e : network) {
        if (e.parent == 0)
            continue;
        const ManholeSewer r = get(e.id);
        const ManholeSewer p = get(e.parent);
        char row[200];
        std::snprintf(row, sizeof row,
                      "sewer %d: %g in, Fr %.3f; down HGL %.3f EGL %.3f, up HGL %.3f EGL %.3f, "
                      "full for %.1f ft",
                      e.id, double{r.rise}, double{r.normalState.froude}, double{r.downHgl},
                      double{r.downEgl}, double{r.upHgl}, double{r.upEgl},
                      double{r.transitionDistance});
        SCOPED_TRACE(row);
        (r.normalState.froude > 1 ? steep : mild) += 1;
        const double zd = r.upInvert - r.length * r.slope;

        EXPECT_GE(double{r.downEgl}, double{r.downHgl});
        EXPECT_GE(double{r.upEgl}, double{r.upHgl});
        EXPECT_GE(double{r.downHgl}, zd);
        EXPECT_GE(double{r.upHgl}, double{r.upInvert});
        // At the downstream end, at least the EGL in the receiving manhole (with this sewer's
        // losses there, or with its own velocity head when that manhole is the outfall's).
        const double vf = r.fullState.velocity;
        const double arriving = e.parent == 1 ? tailwater + (vf * vf) / 64.4
                                              : p.upEgl + r.lossHead + r.junctionHead;
        EXPECT_GE(double{r.downEgl}, arriving);
        EXPECT_GE(double{r.downEgl}, double{p.upEgl});
        EXPECT_GE(double{r.lossHead}, 0);
        EXPECT_GE(double{r.junctionHead}, 0);
        EXPECT_EQ(double{r.lossCoeff}, e.parent == 1 ? 0.02 : 0.05);
        EXPECT_NEAR(r.frictionLoss, r.upEgl - r.downEgl, 1e-12);
        EXPECT_GE(double{r.transitionDistance}, 0);
        EXPECT_LE(double{r.transitionDistance}, double{r.length});
        EXPECT_GT(double{r.excavationVolume}, 0);
    }
    EXPECT_GE(mild, 2);
    EXPECT_GE(steep, 2);
    // The trunk's outlet is submerged: its HGL there is the tailwater, and it flows full from it.
    const ManholeSewer t1 = get(2);
    EXPECT_GT(tailwater, 90.10 + t1.rise / 12);
    EXPECT_NEAR(t1.downHgl, tailwater, 1e-9);
    EXPECT_GT(double{t1.transitionDistance}, 0);
}

}  // namespace
