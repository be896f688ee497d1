// How the report names a sewer's flow from its records: the backwater analyses leave the full
// length, the grades and the Froude number at normal depth, and one word must follow from them.
#include <gtest/gtest.h>

#include <string>

#include "results/sewer_quantities.hpp"

namespace {

using zev::cli::flowRegime;

// A 24 in circle, 100 ft at 1 %: invert 100 at the upper end, 99 at the lower (crown 101).
ManholeSewer sewer(double fullLength, double downHgl, double froude, double upHgl)
{
    ManholeSewer r{};
    r.rise = r.span = 24;
    r.length = 100;
    r.slope = 0.01;
    r.upInvert = 100;
    r.transitionDistance = fullLength;
    r.downHgl = downHgl;
    r.upHgl = upHgl;
    r.normalState.froude = froude;
    r.criticalState.depth = 12;  // critical level at the upper end: 101
    return r;
}

struct RegimeCase {
    const char *what;
    ManholeSewer record;
    std::string expected;
};

TEST(FlowRegime, OneWordPerWayTheSewerFlows)
{
    const RegimeCase cases[] = {
        {"full over its whole length", sewer(100, 101.5, 0, 102.4), "full"},
        {"full from the lower end, open above", sewer(40, 101.5, 0.8, 101.4), "full then open"},
        {"open below, the profile reaching the crown upstream", sewer(60, 100.5, 0.8, 102.1),
         "open then full"},
        {"open, mild", sewer(0, 99.8, 0.7, 100.9), "open subcritical"},
        {"open, steep, critical depth at the upper end", sewer(0, 99.4, 1.6, 101.0),
         "critical at the upper end"},
        {"open, steep", sewer(0, 99.4, 1.6, 100.6), "supercritical"},
    };
    for (const RegimeCase &c : cases)
        EXPECT_EQ(flowRegime(c.record), c.expected) << c.what;
}

TEST(SewerQuantities, NoDivisionByAnAbsentVelocityOrIntensity)
{
    ManholeSewer r{};
    r.length = 300;
    r.designFlow = 5;
    EXPECT_EQ(zev::cli::timeInSewer(r), 0.0) << "no full-section velocity";
    EXPECT_EQ(zev::cli::carriedRunoffArea(r), 0.0) << "no design intensity";
    r.fullState.velocity = 5;  // ft/s: 300 ft in 60 s
    r.designIntensity = 2.5;   // in/hr
    EXPECT_DOUBLE_EQ(zev::cli::timeInSewer(r), 1.0);
    EXPECT_DOUBLE_EQ(zev::cli::carriedRunoffArea(r), 2.0);
}

}  // namespace
