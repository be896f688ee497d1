// Runoff coefficient of a catchment by the hydrologic soil group of its pervious part, the return
// period of the design storm and its imperviousness.
//
// Glossary:
//   p   imperviousness (percent)
//   i   impervious fraction, p / 100
//   T   return period (years); 5, 10, 25, 50 and 100 have a correction
//   C   runoff coefficient (dimensionless)
//   s   slope of the return-period correction in i
//   b   intercept of the return-period correction
//
// Groups A and C each have a cubic in i for the frequent storm, raised for rarer storms by a
// correction s i + b. Group B lies midway between A and C; group D runs off like C. Only group A's
// coefficient is held at 0 from below: its cubic starts at -0.12 on a fully pervious catchment.
//
// Every constant of the relation is kept as the single-precision number nearest its decimal value
// (the `f` literals) and widened to double, while the arithmetic runs in double: that is the
// precision in which the relation is tabulated, and results agree with exact decimals to about
// seven significant digits.
#include "hydrology/runoff.hpp"

namespace zev::hydrology {

namespace {

constexpr double percentPerFraction = 100.0f;

// Cubic coefficients, highest power first: c3 i^3 + c2 i^2 + c1 i + c0.
struct BaseCubic {
    double c3, c2, c1, c0;
};
constexpr BaseCubic cubicA = {1.3f, -1.44f, 1.135f, -0.12f};
constexpr BaseCubic cubicC = {0.858f, -0.786f, 0.774f, 0.04f};

// Return-period correction for one soil row, columns for 5, 10, 25, 50 and 100 years.
constexpr int correctedPeriods = 5;
constexpr std::int32_t correctedPeriodYears[correctedPeriods] = {5, 10, 25, 50, 100};
struct CorrectionRow {
    double slope[correctedPeriods];
    double intercept[correctedPeriods];
};
constexpr CorrectionRow correctionA = {{-0.08f, -0.14f, -0.19f, -0.22f, -0.25f},
                                       {0.09f, 0.17f, 0.24f, 0.28f, 0.32f}};
constexpr CorrectionRow correctionC = {{-0.10f, -0.18f, -0.28f, -0.33f, -0.39f},
                                       {0.11f, 0.21f, 0.33f, 0.40f, 0.46f}};

double imperviousFraction(double imperviousPercent) noexcept
{
    return imperviousPercent / percentPerFraction;
}

double cubicValue(const BaseCubic &cubic, double i) noexcept
{
    return cubic.c3 * ((i * i) * i) + cubic.c2 * (i * i) + cubic.c1 * i + cubic.c0;
}

// The column of a return period, or -1 for a period without correction.
int periodColumn(std::int32_t returnPeriod) noexcept
{
    for (int k = 0; k < correctedPeriods; ++k)
        if (correctedPeriodYears[k] == returnPeriod)
            return k;
    return -1;
}

double correction(const CorrectionRow &row, std::int32_t returnPeriod, double i) noexcept
{
    const int column = periodColumn(returnPeriod);
    if (column < 0)
        return 0;
    return i * row.slope[column] + row.intercept[column];
}

double coefficientA(std::int32_t returnPeriod, double i) noexcept
{
    // The correction is added before the floor, so a rarer storm can lift a negative cubic
    // value above 0.
    const double c = cubicValue(cubicA, i) + correction(correctionA, returnPeriod, i);
    return c < 0 ? 0 : c;
}

double coefficientC(std::int32_t returnPeriod, double i) noexcept
{
    return cubicValue(cubicC, i) + correction(correctionC, returnPeriod, i);
}

// The soil group's letter: the first character of the text, case-sensitive. A null text has none.
char soilGroupLetter(const char *soilGroup) noexcept
{
    return soilGroup == nullptr ? '\0' : soilGroup[0];
}

}  // namespace

double runoffCoeff(const char *soilGroup, std::int32_t returnPeriod,
                   double imperviousPercent) noexcept
{
    const double i = imperviousFraction(imperviousPercent);
    switch (soilGroupLetter(soilGroup)) {
    case 'A':
        return coefficientA(returnPeriod, i);
    case 'B':
        // The mean of the full coefficients, so the A part enters after its floor.
        return (coefficientA(returnPeriod, i) + coefficientC(returnPeriod, i)) / 2;
    case 'C':
    case 'D':
        return coefficientC(returnPeriod, i);
    default:
        return 0;
    }
}

double runoffCoeffCorrection(const char *soilGroup, std::int32_t returnPeriod,
                             double imperviousPercent) noexcept
{
    const double i = imperviousFraction(imperviousPercent);
    switch (soilGroupLetter(soilGroup)) {
    case 'A':
        return correction(correctionA, returnPeriod, i);
    case 'C':
    case 'D':
        return correction(correctionC, returnPeriod, i);
    default:
        // Group B has no row of its own: its coefficient is a mean, not a corrected cubic.
        return 0;
    }
}

}  // namespace zev::hydrology
