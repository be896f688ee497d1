// A ten-element network with two branches, designed through the exports and checked against a
// hand calculation.
//
// Rainfall: I(t) = 10 * 7 / (10 + t)^0.75 in/hr. Urban limit 0.4; overland caps 100 ft urban,
// 300 ft rural; regional cap on; minimum pipe 15 in; pressure velocity 3 ft/s. Every sewer is a
// circle at n = 0.013.
//
//   outfall O(100) <- J2(2) <- J1(1) <- A1(11) <- A2(12) <- A3(13)
//                                    |                   <- L(31)
//                                    <- B1(21) <- B2(22) <- B3(23)
//
// Elements (C overland coefficient; Lo, So overland length and slope; Lc, Vc channel length and
// velocity; CA = caFactor1 * caFactor2; sewer length ft and slope):
//
//   id   C     Lo   So     Lc   Vc   CA          sewer
//   100  0.9   -    -      -    -    0.9 x 0.3   (outfall)
//   2    0.8   50   0.010  100  2.0  0.8 x 0.5   150 ft at 0.003, given 48 in, crown 95.0 supplied
//   1    -     -    -      -    -    none        200 ft at 0.004 (junction manhole)
//   11   0.65  60   0.010  200  2.0  0.65 x 1.2  400 ft at 0.005
//   12   0.6   80   0.015  600  2.5  0.6 x 1.8   350 ft at 0.006
//   13   0.5   150  0.005  400  1.0  0.5 x 2.4   300 ft at 0.008
//   31   0.25  450  0.030  800  1.5  0.3 x 5.0   250 ft at 0.010
//   21   0.3   250  0.040  500  3.0  0.3 x 3.5   360 ft at 0.005
//   22   0.7   120  0.020  300  2.0  0.7 x 2.0   320 ft at 0.007
//   23   0.4   -    -      -    -    0.4 x 3.0   280 ft at 0.012, given local flow 3.5 cfs
//
// Local contributions. Ti = 0.395 (1.1 - C) Lo^0.5 / So^0.33, Tt = Lc / (60 Vc), regional
// R = (Lo + Lc) / 180 + 10 for urban elements, minimum 5 min urban, 10 min rural:
//
//   id   Lo used  Ti      Tt     Ti + Tt  Tc                      i = I(Tc)  Q = i CA
//   2    50       3.830   0.833  4.663    5 (urban minimum)       9.18395    3.67358
//   11   60       6.293   1.667  7.960    7.960 (R 11.44)         8.02356    6.25838
//   12   80       7.063   4.000  11.063   11.063 (R 13.78)        7.11959    7.68915
//   13   100 cap  13.617  6.667  20.284   12.778 (regional cap)   6.71374    8.05649
//   31   300 cap  18.498  8.889  27.387   27.387 (rural: no cap)  4.62975    6.94463
//   21   250      14.454  2.778  17.231   17.231 (rural)          5.87213    6.16573
//   22   100 cap  5.745   2.500  8.245    8.245 (R 12.22)         7.92928    11.10099
//   23   given: i = 3.5 / 1.2 = 2.91667; Tc = (70 / i)^(1 / 0.75) - 10 = 59.228
//   1, 100: no local flow (no catchment; the outfall)
//
// Routing and sizing, upstream-first (31, 13, 12, 23, 22, 21, 11, 1, 2, 100). Each candidate is
// (t, I(t)) for E's own Tc and for each upstream arrival T_U = U.designTc + U.length / (60 V_U),
// V_U = 144 Q_U / (pi D_U^2 / 4); its flow is i times the sum of the own area (scaled by t / Tc
// when shorter, capped at localFlow / localIntensity) and of each upstream Q_U / i (scaled by
// t / T_U when shorter, capped at Q_U / I_U). Manning size D = 12 (2.16 n Q / S^0.5)^0.375,
// rounded up to 3 in (6 in from 36 in), at least 15 in.
//
// Candidates, t -> Q (the areas own, then upstream in order; "cap" where a cap applied). The
// largest Q wins; where an upstream element's own design flow is larger it replaces the candidate
// (never the case here):
//
//   13   own 12.778 -> 8.056
//   31   own 27.387 -> 6.945
//   12   own 11.063 -> 16.814 (1.08, 0.902, 0.379); 13 at 13.874 -> 18.164 (1.08, 1.20 cap, 0.523);
//        31 at 28.447 -> 17.137 (1.08, 1.20 cap, 1.50 cap)
//   23   own 59.228 -> 3.500 (its given local flow)
//   22   own 8.245 -> 11.575 (1.40, 0.0598); 23 at 60.864 -> 7.452
//   21   own 17.231 -> 14.738 (1.05, 1.460 cap); 22 at 9.354 -> 15.398 (0.570 = 1.05 x 9.354 /
//        17.231, 1.460 cap)
//   11   own 7.960 -> 15.801; 12 at 15.151 -> 22.329
//   1    own 0 -> 0 (no catchment); 11 at 16.617 -> 33.526 (0, 3.583 cap, 2.030 cap);
//        21 at 10.578 -> 28.920 (0, 1.962, 2.030 cap)
//   2    own 5 -> 13.352; 1 at 17.320 -> 35.220
//   100  no own candidate; 2 at 18.212 -> 35.925 (0.27 unscaled and uncapped, 6.012 cap)
//
// Designs and sizes (D the Manning size, in):
//
//   id   design t  i        Q         D      size               V full (ft/s)  arrival T (min)
//   13   12.778    6.71374  8.05649   16.99  18                 4.55904        13.874
//   31   27.387    4.62975  6.94463   15.42  18                 3.92986        28.447
//   12   13.874    6.48108  18.16395  24.33  27                 4.56831        15.151
//   23   59.228    2.91667  3.50000   11.52  12 -> 15 minimum   2.85206        60.864
//   22   8.245     7.92928  11.57514  19.96  21                 4.81238        9.354
//   21   9.354     7.58624  15.39826  23.66  24                 4.90142        10.578
//   11   15.151    6.23270  22.32935  27.20  30                 4.54890        16.617
//   1    16.617    5.97350  33.52553  33.03  36 (3-in steps)    4.74289        17.320
//   2    17.320    5.85788  35.21974  35.52  36, given 48       2.80270        18.212
//   100  18.212    5.71841  35.92518  (outfall)
//
// J2's supplied crown 95.0 becomes the invert 95.0 - 48 / 12 = 91.0; the other inverts are given.
// Capacities, V A / 144 with V = (1.49 / n) (D / 48)^(2/3) S^0.5, all exceed the design flows,
// so every sewer gets open-channel normal and critical depths.
#include <cstdint>

#include "allocation_counter.hpp"
#include "zev_test_support.hpp"

namespace {

using zev::test::LibraryTest;
using zev::test::zeroRecord;

struct Element {
    std::int32_t id, parent;
    double c, lo, so, lc, vc, ca1, ca2, givenLocalFlow;
    double length, slope, givenRise;
    std::int32_t invertGiven;
    double upInvert;
};

const Element elements[] = {
    {100, 0, 0.9, 0, 0, 0, 0, 0.9, 0.3, 0, 0, 0, 0, 1, 0},
    {2, 100, 0.8, 50, 0.01, 100, 2.0, 0.8, 0.5, 0, 150, 0.003, 48, 0, 95.0},
    {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 200, 0.004, 0, 1, 92.0},
    {11, 1, 0.65, 60, 0.01, 200, 2.0, 0.65, 1.2, 0, 400, 0.005, 0, 1, 94.0},
    {12, 11, 0.6, 80, 0.015, 600, 2.5, 0.6, 1.8, 0, 350, 0.006, 0, 1, 96.5},
    {13, 12, 0.5, 150, 0.005, 400, 1.0, 0.5, 2.4, 0, 300, 0.008, 0, 1, 99.0},
    {31, 12, 0.25, 450, 0.03, 800, 1.5, 0.3, 5.0, 0, 250, 0.01, 0, 1, 99.5},
    {21, 1, 0.3, 250, 0.04, 500, 3.0, 0.3, 3.5, 0, 360, 0.005, 0, 1, 94.5},
    {22, 21, 0.7, 120, 0.02, 300, 2.0, 0.7, 2.0, 0, 320, 0.007, 0, 1, 96.5},
    {23, 22, 0.4, 0, 0, 0, 0, 0.4, 3.0, 3.5, 280, 0.012, 0, 1, 99.0},
};

struct Expected {
    std::int32_t id;
    double localTc, localIntensity, localFlow;
    double designTc, designIntensity, designFlow;
    double calcRise, rise, upInvert, fullVelocity, capacity;
};

// From the hand calculation above, to six decimals.
const Expected expected[] = {
    {100, 0, 0, 0, 18.211774, 5.718409, 35.925182, 0, 0, 0, 0, 0},
    {2, 5, 9.183952, 3.673581, 17.319776, 5.857876, 35.219738, 36, 48, 91, 2.802698, 78.888447},
    {1, 0, 0, 0, 16.616970, 5.973503, 33.525528, 36, 36, 92, 4.742892, 42.297316},
    {11, 7.960065, 8.023560, 6.258377, 15.151413, 6.232700, 22.329345, 30, 30, 94, 4.548897,
     29.081569},
    {12, 11.063208, 7.119585, 7.689151, 13.874500, 6.481079, 18.163949, 27, 27, 96.5, 4.568308,
     24.054065},
    {13, 12.777778, 6.713740, 8.056488, 12.777778, 6.713740, 8.056488, 18, 18, 99, 4.559040,
     9.420656},
    {31, 27.386968, 4.629753, 6.944630, 27.386968, 4.629753, 6.944630, 18, 18, 99.5, 3.929857,
     10.532614},
    {21, 17.231420, 5.872125, 6.165732, 9.353611, 7.586239, 15.398256, 24, 24, 94.5, 4.901417,
     16.039511},
    {22, 8.245359, 7.929279, 11.100991, 8.245359, 7.929279, 11.575141, 21, 21, 96.5, 4.812384,
     13.292601},
    {23, 59.227979, 2.916667, 3.5, 59.227979, 2.916667, 3.5, 15, 15, 99, 2.852057, 7.095399},
};

using DesignEndToEndTest = LibraryTest;

TEST_F(DesignEndToEndTest, TwoBranchNetworkMatchesTheHandCalculation)
{
    SystemParam p = zev::test::designParam();
    p.idfCoeff1 = 10;
    p.idfCoeff2 = 7;
    p.idfExponent = 0.75;
    p.useRegionalTc = 1;
    p.minPipeSize = 15;
    ASSERT_EQ(zev_setSystemParam(&p), 0);

    for (const Element &e : elements) {
        ManholeSewer r = zeroRecord(e.id);
        r.overlandCoeff = e.c;
        r.overlandLength = e.lo;
        r.overlandSlope = e.so;
        r.channelLength = e.lc;
        r.channelVelocity = e.vc;
        r.caFactor1 = e.ca1;
        r.caFactor2 = e.ca2;
        r.givenLocalFlow = e.givenLocalFlow;
        r.shape = 0;
        r.manningN = 0.013;
        r.length = e.length;
        r.slope = e.slope;
        r.givenRise = r.givenSpan = e.givenRise;
        r.invertGiven = e.invertGiven;
        r.upInvert = e.upInvert;
        ASSERT_EQ(zev_addManholeSewer(e.parent, &r), 0) << e.id;
    }

    const long allocationsBefore = zev::test::heapAllocations();
    ASSERT_EQ(zev_calcLocalContrib(), 0);
    ASSERT_EQ(zev_sizeSewers(), 0);
    EXPECT_EQ(zev::test::heapAllocations() - allocationsBefore, 0) << "the analyses allocate";

    constexpr double tol = 1e-6;  // the hand values are rounded to six decimals
    for (const Expected &x : expected) {
        SCOPED_TRACE(x.id);
        const ManholeSewer r = get(x.id);
        EXPECT_NEAR(r.localTc, x.localTc, tol);
        EXPECT_NEAR(r.localIntensity, x.localIntensity, tol);
        EXPECT_NEAR(r.localFlow, x.localFlow, tol);
        EXPECT_NEAR(r.designTc, x.designTc, tol);
        EXPECT_NEAR(r.designIntensity, x.designIntensity, tol);
        EXPECT_NEAR(r.designFlow, x.designFlow, tol);
        if (x.id == 100)
            continue;  // the outfall has no sewer
        EXPECT_EQ(double{r.calcRise}, x.calcRise);
        EXPECT_EQ(double{r.calcSpan}, x.calcRise);
        EXPECT_EQ(double{r.rise}, x.rise);
        EXPECT_NEAR(r.upInvert, x.upInvert, 1e-12);
        EXPECT_NEAR(r.fullState.velocity, x.fullVelocity, tol);
        EXPECT_NEAR(r.capacityState.velocity * r.capacityState.area / 144, x.capacity, tol);
        EXPECT_GT(double{r.normalState.depth}, 0.0);
        EXPECT_LT(double{r.normalState.depth}, x.rise);
        EXPECT_GT(double{r.criticalState.depth}, 0.0);
    }
}

}  // namespace
