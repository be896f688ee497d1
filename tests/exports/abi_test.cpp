// The library as a host loads it: loaded by path (dlopen, or LoadLibrary on Windows), every export
// resolved by name, and a small network driven only through those pointers.
#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

#include <cstring>
#include <string>

#include "zev_test_support.hpp"

namespace {

// Names are looked up as strings, so each spelling must match the exported symbol exactly.
const char *const exportNames[] = {
    "zev_initialize",       "zev_finialize",          "zev_setSystemParam",
    "zev_getSystemParam",   "zev_addManholeSewer",    "zev_getManholeSewer",
    "zev_calcLocalContrib", "zev_sizeSewers",         "zev_calcBackwater",
    "zev_calcExcavaton",    "zev_flowArea",           "zev_wettedPeriteter",
    "zev_flowTopWidth",     "zev_manningVelocity",    "zev_frictionSlope",
    "zev_froudeNumber",     "zev_manningDiameter",    "zev_pressurizedDiameter",
    "zev_pressurizedFlow",  "zev_manningFullFlow",    "zev_normalDepth",
    "zev_criticalDepth",    "zev_calcIntensity",      "zev_calcIntensityTable",
    "zev_linterp",          "zev_runoffCoeff",        "zev_runoffCoeffCorr",
    "zev_calcRationalFlow", "zev_calcConvCoeff",      "zev_calcTp",
    "zev_calcTc",           "zev_calcRegionalTc",     "zev_calcMinTc",
    "zev_flowTravelTime",   "zev_initialFlowTime",    "zev_calcChannelLen",
    "zev_calcOverlandLen",
};

#if defined(_WIN32)
// Owns the module handle from construction to destruction. A failed load leaves the handle null
// without throwing, so callers test loaded() before fn().
class Library {
public:
    Library() : handle_(LoadLibraryA(ZEV_LIBRARY_PATH)) {}
    ~Library()
    {
        if (handle_ != nullptr)
            FreeLibrary(handle_);
    }
    bool loaded() const { return handle_ != nullptr; }
    // GetProcAddress returns a generic function pointer; void (*)() is the type that converts to
    // any other function pointer without a warning.
    template <class F> F *fn(const char *name) const
    {
        // F is a function type, not a pointer type: fn<void()> yields a void (*)(), null if the
        // name is not found.
        return reinterpret_cast<F *>(reinterpret_cast<void (*)()>(GetProcAddress(handle_, name)));
    }
    // Reads the thread's last error, which later system calls may overwrite, so it belongs
    // directly after the failed load.
    static std::string error() { return "LoadLibrary error " + std::to_string(GetLastError()); }

private:
    HMODULE handle_;
};
#else
// Offers the same members as the Windows class, so the tests below compile unchanged on both
// platforms.
class Library {
public:
    // RTLD_NOW binds undefined symbols during loading, so a missing dependency makes the load fail
    // here instead of at a later call. RTLD_LOCAL keeps the library's symbols from resolving
    // references in libraries loaded afterwards.
    Library() : handle_(dlopen(ZEV_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library()
    {
        if (handle_ != nullptr)
            dlclose(handle_);
    }
    bool loaded() const { return handle_ != nullptr; }
    template <class F> F *fn(const char *name) const
    {
        return reinterpret_cast<F *>(dlsym(handle_, name));
    }
    // dlerror() returns null when no error is pending, and a std::string cannot be built from
    // null. Call this only after a failed load; the assertions do so, since their message is
    // evaluated only on failure.
    static std::string error() { return dlerror(); }

private:
    void *handle_;
};
#endif

TEST(AbiTest, EveryExportResolvesByName)
{
    const Library lib;
    ASSERT_TRUE(lib.loaded()) << Library::error();
    // The literal count makes a name dropped from or added to the list fail until this number is
    // changed too.
    EXPECT_EQ(std::size(exportNames), 37u);
    for (const char *name : exportNames)
        EXPECT_NE(lib.fn<void()>(name), nullptr) << name;
}

TEST(AbiTest, SmallNetworkThroughResolvedPointers)
{
    // Declared first, so it is destroyed last: the resolved pointers are valid only while the
    // library stays loaded.
    const Library lib;
    ASSERT_TRUE(lib.loaded()) << Library::error();
    // ZEV_CALL is part of the function type, so calls through the pointer use the library's
    // calling convention. The cast is unchecked: a signature that differs from the export would
    // still compile.
    auto initialize = lib.fn<int32_t ZEV_CALL()>("zev_initialize");
    auto finalize = lib.fn<int32_t ZEV_CALL()>("zev_finialize");
    auto setParam = lib.fn<int32_t ZEV_CALL(const SystemParam *)>("zev_setSystemParam");
    auto getParam = lib.fn<int32_t ZEV_CALL(SystemParam *)>("zev_getSystemParam");
    auto add = lib.fn<int32_t ZEV_CALL(int32_t, const ManholeSewer *)>("zev_addManholeSewer");
    auto get = lib.fn<int32_t ZEV_CALL(int32_t, ManholeSewer *)>("zev_getManholeSewer");
    auto excavate = lib.fn<int32_t ZEV_CALL()>("zev_calcExcavaton");
    ASSERT_TRUE(initialize && finalize && setParam && getParam && add && get && excavate);

    ASSERT_EQ(initialize(), 0);
    SystemParam p = zev::test::zeroParam();
    p.minTrenchWidth = 4;
    p.trenchSideSlope = 1;
    ASSERT_EQ(setParam(&p), 0);

    ManholeSewer outfall = zev::test::zeroRecord(1);
    outfall.groundElev = 97;
    ManholeSewer sewer = zev::test::zeroRecord(2);
    sewer.groundElev = 100;
    sewer.rise = sewer.span = 24;
    sewer.upInvert = 90;
    sewer.length = 200;
    sewer.slope = 0.01;
    ASSERT_EQ(add(0, &outfall), 0);
    ASSERT_EQ(add(1, &sewer), 0);
    // Adds the same sewer again. Id 2 is taken, so the answer is 3, and the volumes checked below
    // must come from a single copy.
    ASSERT_EQ(add(1, &sewer), 3);
    ASSERT_EQ(excavate(), 0);

    ManholeSewer out = zev::test::zeroRecord(0);
    ASSERT_EQ(get(2, &out), 0);
    // Accepts 18,900 to 19,100.
    EXPECT_NEAR(out.excavationVolume, 1.90e4, 0.01e4);
    ASSERT_EQ(getParam(&p), 0);
    // The total must equal the one sewer's volume exactly, so the outfall may add nothing. The
    // braces pass a copy of each field, not a reference into the record, to the macro.
    EXPECT_EQ(double{p.totalExcavation}, double{out.excavationVolume});
    EXPECT_EQ(finalize(), 0);
    // The library is still loaded here, so the pointer works, and 1 reports a network that is
    // empty again.
    EXPECT_EQ(get(2, &out), 1);
}

TEST(AbiTest, DesignRunAndFormulasThroughResolvedPointers)
{
    const Library lib;
    ASSERT_TRUE(lib.loaded()) << Library::error();
    auto initialize = lib.fn<int32_t ZEV_CALL()>("zev_initialize");
    auto finalize = lib.fn<int32_t ZEV_CALL()>("zev_finialize");
    auto setParam = lib.fn<int32_t ZEV_CALL(const SystemParam *)>("zev_setSystemParam");
    auto add = lib.fn<int32_t ZEV_CALL(int32_t, const ManholeSewer *)>("zev_addManholeSewer");
    auto get = lib.fn<int32_t ZEV_CALL(int32_t, ManholeSewer *)>("zev_getManholeSewer");
    auto local = lib.fn<int32_t ZEV_CALL()>("zev_calcLocalContrib");
    auto size = lib.fn<int32_t ZEV_CALL()>("zev_sizeSewers");
    auto backwater = lib.fn<int32_t ZEV_CALL()>("zev_calcBackwater");
    using DepthFn = FlowState ZEV_CALL(int32_t, double, double, double, double, double);
    auto normalDepth = lib.fn<DepthFn>("zev_normalDepth");
    auto intensity = lib.fn<double ZEV_CALL(double, double, double, double, double)>("zev_calcIntensity");
    ASSERT_TRUE(initialize && finalize && setParam && add && get && local && size && backwater &&
                normalDepth && intensity);

    // A FlowState returned by value and an argument order with the duration second.
    const FlowState nd = normalDepth(0, 24, 24, 0.013, 10, 0.01);
    EXPECT_NEAR(nd.depth, 11.2, 0.05);
    // The result is 2 * 3 / (5 + 10)^1 = 0.4. With the second and third arguments exchanged it
    // would be 2 * 5 / (3 + 10), about 0.77, so a wrong argument order cannot pass.
    EXPECT_DOUBLE_EQ(intensity(2, 5, 3, 10, 1), 0.4);

    ASSERT_EQ(initialize(), 0);
    SystemParam p = zev::test::zeroParam();
    // These four values make the intensity 60 * 1 / (t + 10) for a duration t, for example 4 at t
    // = 5.
    p.idfCoeff1 = 60;
    p.idfCoeff2 = 1;
    p.idfTimeOffset = 10;
    p.idfExponent = 1;
    p.urbanCoeffLimit = 0.3;
    p.maxOverlandUrban = 300;
    p.maxOverlandRural = 200;
    p.minPipeSize = 12;
    p.tailwaterElev = 90.5;
    ASSERT_EQ(setParam(&p), 0);

    ManholeSewer outfall = zev::test::zeroRecord(1);
    outfall.groundElev = 95;
    ManholeSewer sewer = zev::test::zeroRecord(2);
    sewer.overlandCoeff = 0.5;
    sewer.overlandLength = 100;
    sewer.overlandSlope = 0.02;
    sewer.caFactor1 = 0.5;
    sewer.caFactor2 = 4;  // 2 acres at C = 0.5
    sewer.groundElev = 100;
    sewer.length = 300;
    sewer.slope = 0.01;
    sewer.upInvert = 94;
    sewer.invertGiven = 1;
    sewer.manningN = 0.013;
    ASSERT_EQ(add(0, &outfall), 0);
    ASSERT_EQ(add(1, &sewer), 0);
    // The three analyses run in sequence on the same stored network, and an answer other than 0
    // ends the test before the next begins. The record is fetched only after the last.
    ASSERT_EQ(local(), 0);
    ASSERT_EQ(size(), 0);
    ASSERT_EQ(backwater(), 0);

    ManholeSewer out = zev::test::zeroRecord(0);
    ASSERT_EQ(get(2, &out), 0);
    EXPECT_GT(double{out.designFlow}, 0);
    // Dividing by 144 turns square inches into square feet, so velocity times area becomes a flow
    // comparable with designFlow. The chosen pipe must carry at least that flow.
    EXPECT_GE(out.capacityState.velocity * out.capacityState.area / 144, double{out.designFlow});
    // The energy line may touch the water line but not lie below it, as the velocity head between
    // them cannot be negative.
    EXPECT_GE(double{out.upEgl}, double{out.upHgl});
    EXPECT_GE(double{out.upHgl}, double{out.upInvert});
    EXPECT_EQ(finalize(), 0);
}

// A 40-byte record returned by value travels through a hidden pointer that the caller passes as
// the first argument, on every target the library is built for. Hosts that cannot receive a
// record as a result (VBA) and the Pascal declarations call the FlowState functions that way, with
// the pointer as an explicit first parameter; the call must fill the same state.
TEST(AbiTest, FlowStateResultThroughAnExplicitFirstPointer)
{
    const Library lib;
    ASSERT_TRUE(lib.loaded()) << Library::error();
    using Returning = FlowState ZEV_CALL(int32_t, double, double, double, double, double);
    using Filling = void ZEV_CALL(FlowState *, int32_t, double, double, double, double, double);
    // These three share one parameter list, so a single pair of function types serves them all.
    for (const char *name : {"zev_manningFullFlow", "zev_normalDepth", "zev_criticalDepth"}) {
        // Rise and span differ here, so arguments that were swapped or shifted by the extra
        // pointer would be likely to change the result.
        const FlowState returned = lib.fn<Returning>(name)(1, 24, 36, 0.013, 12, 0.004);
        FlowState filled{};
        lib.fn<Filling>(name)(&filled, 1, 24, 36, 0.013, 12, 0.004);
        // Rules out agreement between two all-zero records, since filled starts zeroed and a call
        // that wrote nothing would leave it so.
        EXPECT_GT(returned.depth, 0) << name;
        EXPECT_TRUE(zev::test::sameBytes(&returned, &filled, sizeof filled)) << name;
    }
    // zev_pressurizedFlow takes neither roughness nor slope, so it needs its own pair of types and
    // is checked outside the loop.
    const FlowState returned =
        lib.fn<FlowState ZEV_CALL(int32_t, double, double, double)>("zev_pressurizedFlow")(0, 24, 24, 12);
    FlowState filled{};
    lib.fn<void ZEV_CALL(FlowState *, int32_t, double, double, double)>("zev_pressurizedFlow")(
        &filled, 0, 24, 24, 12);
    EXPECT_GT(returned.velocity, 0);
    EXPECT_TRUE(zev::test::sameBytes(&returned, &filled, sizeof filled));
}

}  // namespace
