// The floating-point guard: with the host's traps unmasked, no export may raise a signal, and every
// export hands back the caller's floating-point environment, status flags included.
#include <cfenv>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <float.h>
#endif

#include "hydraulics/section_geometry.hpp"
#include "hydrology/intensity.hpp"
#include "zev_test_support.hpp"

namespace {

// The traps a Pascal-family host unmasks: invalid operation, division by zero, overflow.
void unmaskHostTraps()
{
#if defined(_WIN32)
    _clearfp();
    _controlfp(_MCW_EM & ~(_EM_INVALID | _EM_ZERODIVIDE | _EM_OVERFLOW), _MCW_EM);
#else
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
#endif
}

void maskAllTraps()
{
#if defined(_WIN32)
    _controlfp(_MCW_EM, _MCW_EM);
#else
    fedisableexcept(FE_ALL_EXCEPT);
#endif
}

class TrappingHost : public zev::test::LibraryTest {
protected:
    void SetUp() override
    {
        zev::test::LibraryTest::SetUp();
        std::feclearexcept(FE_ALL_EXCEPT);
        unmaskHostTraps();
        std::fesetround(FE_TONEAREST);
    }
    void TearDown() override
    {
        maskAllTraps();
        std::feclearexcept(FE_ALL_EXCEPT);
        zev::test::LibraryTest::TearDown();
    }

    // The flags and control state the caller had must be exactly the ones it has afterwards.
    static void expectCallerEnvironmentKept(const std::string &what)
    {
        EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0) << what << " left status flags set";
        EXPECT_EQ(std::fegetround(), FE_TONEAREST) << what;
#if !defined(_WIN32)
        EXPECT_EQ(fegetexcept(), FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) << what;
#endif
    }
};

struct Call {
    const char *what;
    std::function<void()> call;
};

// Each of these divides by zero, takes a power of a negative base, overflows or computes with an
// infinity or NaN somewhere inside.
std::vector<Call> hostileFormulaCalls()
{
    const double inf = INFINITY;
    const double nan = NAN;
    return {
        {"flowArea", [=] { zev_flowArea(0, 0, 0, 1); }},
        {"wettedPeriteter", [=] { zev_wettedPeriteter(0, nan, 24, 12); }},
        {"flowTopWidth", [=] { zev_flowTopWidth(0, 0, 0, 0); }},
        {"manningVelocity", [=] { zev_manningVelocity(0.013, inf, 0.01); }},
        {"frictionSlope", [=] { zev_frictionSlope(1e300, 1e300, 1e-300 + 1); }},
        {"froudeNumber", [=] { zev_froudeNumber(1e300, 1e300, 1); }},
        {"manningDiameter", [=] { zev_manningDiameter(0, 1e300, 1e300, 1e-8); }},
        {"pressurizedDiameter", [=] { zev_pressurizedDiameter(0, 10, 0); }},
        {"pressurizedFlow", [=] { zev_pressurizedFlow(1, 0, 0, 10); }},
        {"manningFullFlow", [=] { zev_manningFullFlow(0, 0, 0, 0.013, 10, 0.01); }},
        {"normalDepth", [=] { zev_normalDepth(0, 24, 24, 0.013, -10, 0.01); }},
        {"criticalDepth", [=] { zev_criticalDepth(0, 24, 24, 0.013, 0, 0.01); }},
        {"calcIntensity", [=] { zev_calcIntensity(1, -10, 1, 10, 1); }},
        {"calcIntensity negative base", [=] { zev_calcIntensity(1, -20, 1, 10, 0.7); }},
        {"calcIntensityTable", [=] { zev_calcIntensityTable(nan, inf, -inf, 0, 0, 0, 0, 0); }},
        {"linterp", [=] { zev_linterp(1, 1, 2, 1, 1); }},
        {"runoffCoeff", [=] { zev_runoffCoeff("A", 10, inf); }},
        {"runoffCoeffCorr", [=] { zev_runoffCoeffCorr("C", 5, nan); }},
        {"calcRationalFlow", [=] { zev_calcRationalFlow(1e300, 1e300, 1e300); }},
        {"calcConvCoeff", [=] { zev_calcConvCoeff(nan); }},
        {"calcTp", [=] { zev_calcTp(inf, inf); }},
        {"calcTc", [=] { zev_calcTc(inf, -inf, 5, nan, 0, 1); }},
        {"calcRegionalTc", [=] { zev_calcRegionalTc(inf); }},
        {"calcMinTc", [=] { zev_calcMinTc(nan, 0.3); }},
        {"flowTravelTime", [=] { zev_flowTravelTime(600, 1e-320); }},
        {"initialFlowTime", [=] { zev_initialFlowTime(0.1, -100, 0.02); }},
        {"calcChannelLen", [=] { zev_calcChannelLen(inf, inf); }},
        {"calcOverlandLen", [=] { zev_calcOverlandLen(nan, 1); }},
    };
}

TEST_F(TrappingHost, FormulaExportsRaiseNoSignalAndKeepTheCallersFlags)
{
    for (const Call &c : hostileFormulaCalls()) {
        c.call();
        expectCallerEnvironmentKept(c.what);
    }
}

TEST_F(TrappingHost, FlagsTheCallerHadSurviveTheCall)
{
    maskAllTraps();
    std::feraiseexcept(FE_INEXACT | FE_UNDERFLOW);
    zev_flowArea(0, 24, 24, 12);
    zev_calcIntensity(1, -10, 1, 10, 1);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), FE_INEXACT | FE_UNDERFLOW);
}

TEST_F(TrappingHost, NetworkExportsRaiseNoSignal)
{
    // A network whose every element divides by zero somewhere: no slope, no velocity, no area.
    SystemParam p = zev::test::zeroParam();
    p.idfTimeOffset = -5;  // intensity 0 / 0 at 5 minutes
    p.urbanCoeffLimit = NAN;
    zev_setSystemParam(&p);
    expectCallerEnvironmentKept("setSystemParam");
    ManholeSewer r = zev::test::zeroRecord(1);
    ASSERT_EQ(zev_addManholeSewer(0, &r), 0);
    for (std::int32_t id = 2; id <= 6; ++id) {
        r = zev::test::zeroRecord(id);
        r.caFactor1 = r.caFactor2 = 1;
        r.givenLocalFlow = id == 3 ? 1 : 0;
        r.givenRise = id == 4 ? 24 : 0;
        ASSERT_EQ(zev_addManholeSewer(id - 1, &r), 0);
    }
    zev_calcLocalContrib();
    expectCallerEnvironmentKept("calcLocalContrib");
    zev_sizeSewers();
    expectCallerEnvironmentKept("sizeSewers");
    zev_calcBackwater();
    expectCallerEnvironmentKept("calcBackwater");
    zev_calcExcavaton();
    expectCallerEnvironmentKept("calcExcavaton");
    SystemParam out = zev::test::zeroParam();
    zev_getSystemParam(&out);
    ManholeSewer back = zev::test::zeroRecord(0);
    zev_getManholeSewer(4, &back);
    zev_finialize();
    zev_initialize();
    expectCallerEnvironmentKept("state and network exports");
}

#if defined(__x86_64__) && !defined(_WIN32)
// A host that flushes subnormal results to zero (MXCSR's FTZ and DAZ bits) still gets the
// library's results.
TEST(GuardedResults, DoNotDependOnTheHostsFlushToZero)
{
    const double expected = zev_linterp(1e-310, 0, 2e-310, 1, 0.5);
    ASSERT_GT(expected, 0.0);
    const unsigned saved = __builtin_ia32_stmxcsr();
    __builtin_ia32_ldmxcsr(saved | 0x8040);  // flush-to-zero, denormals-are-zero
    const double withFlush = zev_linterp(1e-310, 0, 2e-310, 1, 0.5);
    const unsigned during = __builtin_ia32_stmxcsr();
    __builtin_ia32_ldmxcsr(saved);
    EXPECT_EQ(withFlush, expected);
    EXPECT_EQ(during, saved | 0x8040) << "the host's MXCSR is given back";
}
#endif

TEST(GuardedResults, AreTheSameBitsAsTheInternalRoutines)
{
    struct Case {
        std::int32_t shape;
        double rise, span, depth;
    };
    for (const Case &c : {Case{0, 24, 24, 6}, Case{0, 20, 28, 22}, Case{1, 24, 36, 12},
                          Case{0, 24, 24, 24 - 1e-9}}) {
        const double exported = zev_flowArea(c.shape, c.rise, c.span, c.depth);
        const double internal = zev::hydraulics::flowArea(c.shape, c.rise, c.span, c.depth);
        EXPECT_EQ(std::memcmp(&exported, &internal, sizeof(double)), 0) << c.depth;
    }
    const double exported = zev_calcIntensity(60, 17, 1, 10, 0.8);
    const double internal = zev::hydrology::formulaIntensity(60, 17, 1, 10, 0.8);
    EXPECT_EQ(std::memcmp(&exported, &internal, sizeof(double)), 0);
}

#if defined(_WIN32) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Windows processes start with 53-bit x87 precision and Pascal-family hosts set 64, while the
// pow of mingw-w64's runtime computes on the x87 unit: its results would follow the host's
// setting if the guard did not fix the precision.
TEST(GuardedResults, DoNotDependOnTheHostsX87Precision)
{
    const auto setX87Control = [](std::uint16_t word) { __asm__ volatile("fldcw %0" ::"m"(word)); };
    const auto powers = [] {
        std::vector<double> r;
        for (double length = 10; length < 500; length += 7.3) {
            r.push_back(zev_initialFlowTime(0.45, length, 0.013));
            r.push_back(zev_calcIntensity(120, length / 10, 1, 10, 0.77));
        }
        return r;
    };
    setX87Control(0x027f);  // 53-bit precision, as Windows starts a process
    const std::vector<double> at53 = powers();
    setX87Control(0x037f);  // 64-bit precision
    const std::vector<double> at64 = powers();
    ASSERT_EQ(at53.size(), at64.size());
    EXPECT_EQ(std::memcmp(at53.data(), at64.data(), at53.size() * sizeof(double)), 0);
}
#endif

}  // namespace
