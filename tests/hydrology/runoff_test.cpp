// Runoff coefficients by soil group, return period and imperviousness, and the return-period
// correction alone.
#include "zev_test_support.hpp"

namespace {

// The relation's constants are single-precision values: results agree with exact decimals to
// about seven significant digits.
constexpr double decimal = 1e-6;

TEST(RunoffCoefficient, ByGroupPeriodAndImperviousness)
{
    // The percentage is used as a fraction i. Group A at 50 % is 1.3 / 8 - 1.44 / 4 + 1.135 / 2 -
    // 0.12 = 0.25, and the 10-year correction adds 0.1. The floor of 0 acts on A after the
    // correction: at 0 % the 10-year value is -0.12 + 0.17 = 0.05, not 0.17. B averages the
    // finished A and C values, so at -100 % it is (0 - 2.378) / 2 = -1.189.
    struct Row {
        const char *group;
        std::int32_t years;
        double percent, coeff;
        const char *note;
    } const rows[] = {
        {"A", 2, 0, 0, "cubic -0.12 held at 0"},
        {"C", 2, 0, 0.04, ""},
        {"B", 2, 0, 0.02, "mean of 0 and 0.04"},
        {"A", 2, 100, 0.875, "1.3 - 1.44 + 1.135 - 0.12"},
        {"C", 2, 100, 0.886, "0.858 - 0.786 + 0.774 + 0.04"},
        {"A", 100, 100, 0.945, "correction 0.07"},
        {"C", 100, 100, 0.956, "correction 0.07"},
        {"A", 10, 50, 0.35, "cubic 0.25, correction 0.1"},
        {"C", 10, 50, 0.45775, "cubic 0.33775, correction 0.12"},
        {"B", 10, 50, 0.403875, ""},
        {"D", 10, 50, 0.45775, "as C"},
        {"A", 5, 0, 0, "-0.12 + 0.09 still below 0"},
        {"A", 10, 0, 0.05, "-0.12 + 0.17: the correction lifts A above 0"},
        {"B", 5, 0, 0.075, "mean of the limited A (0) and C (0.15), not of -0.03 and 0.15"},
        {"A", 2, -100, 0, "A is held at 0 however far below 0 its cubic goes"},
        {"C", 2, -100, -2.378, "C has no lower limit"},
        {"B", 2, -100, -1.189, ""},
        {"D", 2, -100, -2.378, ""},
        {"Clay", 10, 50, 0.45775, "only the first character counts"},
        {"a", 10, 50, 0, "case-sensitive"},
        {"c", 10, 50, 0, ""},
        {"E", 10, 50, 0, "not a soil group"},
        {"", 10, 50, 0, "empty text"},
        {nullptr, 10, 50, 0, "no text at all"},
    };
    for (const Row &r : rows)
        EXPECT_NEAR(zev_runoffCoeff(r.group, r.years, r.percent), r.coeff, decimal)
            << (r.group ? r.group : "null") << ", " << r.years << " yr, " << r.percent << " % "
            << r.note;
}

TEST(RunoffCoefficient, GroupDIsGroupC)
{
    // Compared for exact equality, since D is expected to follow the same arithmetic as C and not
    // merely come close.
    for (std::int32_t years : {2, 5, 10, 25, 50, 100})
        for (double percent : {0.0, 12.5, 50.0, 87.5, 100.0})
            EXPECT_EQ(zev_runoffCoeff("D", years, percent), zev_runoffCoeff("C", years, percent))
                << years << " yr, " << percent << " %";
}

TEST(RunoffCoefficient, UnlistedReturnPeriodsGiveTheBareCubic)
{
    // The return period must match a listed one exactly. 3 and 20 are not moved to a neighbour or
    // interpolated, and 0 or a negative number is accepted like the rest.
    for (std::int32_t years : {0, 1, 2, 3, 20, 200, -5})
        for (const char *group : {"A", "B", "C", "D"}) {
            // The correction is exactly 0 here, which is why the next check can use the 2-year
            // result as the uncorrected cubic and compare without tolerance.
            EXPECT_EQ(zev_runoffCoeffCorr(group, years, 60), 0) << group << ", " << years << " yr";
            EXPECT_EQ(zev_runoffCoeff(group, years, 60), zev_runoffCoeff(group, 2, 60))
                << group << ", " << years << " yr";
        }
}

TEST(RunoffCorrection, SlopeAndInterceptTable)
{
    // Correction at 0 % (the intercept) and at 100 % (slope + intercept).
    struct Row {
        // Two points fix each straight line: A at 10 years has intercept 0.17 and slope 0.03 -
        // 0.17 = -0.14. B has no correction of its own, because its coefficient is the mean of A
        // and C values that are already corrected.
        const char *group;
        std::int32_t years;
        double at0, at100;
    } const rows[] = {
        {"A", 5, 0.09, 0.01},  {"A", 10, 0.17, 0.03}, {"A", 25, 0.24, 0.05},
        {"A", 50, 0.28, 0.06}, {"A", 100, 0.32, 0.07},
        {"C", 5, 0.11, 0.01},  {"C", 10, 0.21, 0.03}, {"C", 25, 0.33, 0.05},
        {"C", 50, 0.40, 0.07}, {"C", 100, 0.46, 0.07},
        {"D", 5, 0.11, 0.01},  {"D", 50, 0.40, 0.07},
        {"B", 5, 0, 0},        {"B", 100, 0, 0},
        {"a", 10, 0, 0},       {"", 10, 0, 0},        {nullptr, 10, 0, 0},
    };
    for (const Row &r : rows) {
        const char *name = r.group ? r.group : "null";
        EXPECT_NEAR(zev_runoffCoeffCorr(r.group, r.years, 0), r.at0, decimal)
            << name << ", " << r.years << " yr";
        EXPECT_NEAR(zev_runoffCoeffCorr(r.group, r.years, 100), r.at100, decimal)
            << name << ", " << r.years << " yr";
    }
    // A point between the two ends shows that the correction is linear: halfway between 0.17 and
    // 0.03 is 0.1, and halfway between 0.21 and 0.03 is 0.12.
    EXPECT_NEAR(zev_runoffCoeffCorr("A", 10, 50), 0.1, decimal);
    EXPECT_NEAR(zev_runoffCoeffCorr("C", 10, 50), 0.12, decimal);
}

TEST(RunoffCoefficient, ConstantsAreTheSinglePrecisionValues)
{
    // At 0 % imperviousness the result is a single constant, so it shows the stored precision.
    EXPECT_EQ(zev_runoffCoeff("C", 2, 0), static_cast<double>(0.04f));
    // The tolerance used elsewhere in these tests would hide the difference between 0.04f and
    // 0.04. This inequality fails if the stored constant becomes a double.
    EXPECT_NE(zev_runoffCoeff("C", 2, 0), 0.04);
    EXPECT_EQ(zev_runoffCoeffCorr("A", 5, 0), static_cast<double>(0.09f));
    EXPECT_NE(zev_runoffCoeffCorr("A", 5, 0), 0.09);
    // At 100 % the fraction is exactly 1, so each result is the sum of the stored constants, taken
    // in double in the order the relation is written.
    const double f13 = 1.3f, f144 = 1.44f, f1135 = 1.135f, f012 = 0.12f;
    // The f suffix rounds each constant to single precision first; holding it in a double then
    // keeps the sums below in double arithmetic.
    const double f0858 = 0.858f, f0786 = 0.786f, f0774 = 0.774f, f004 = 0.04f;
    const double fSlopeC100 = -0.39f, fInterceptC100 = 0.46f;
    // At a fraction of 1 the powers disappear and the terms are added from left to right. Another
    // order could round differently and fail the exact comparison.
    EXPECT_EQ(zev_runoffCoeff("A", 2, 100), f13 - f144 + f1135 - f012);
    // The parentheses matter: slope and intercept are summed into the correction first, -0.39 +
    // 0.46 = 0.07, and that sum is then added to the cubic.
    EXPECT_EQ(zev_runoffCoeff("C", 100, 100),
              f0858 - f0786 + f0774 + f004 + (fSlopeC100 + fInterceptC100));
}

}  // namespace
