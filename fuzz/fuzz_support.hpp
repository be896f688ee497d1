// What both fuzz targets share: numbers from the fuzzer's bytes, and calling an export as a hostile
// host would, with the floating-point traps unmasked, a rounding mode of its own, and a time limit.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace zev::fuzz {

// Every search in the library is bounded, so no call may take long, whatever its input.
inline constexpr std::chrono::milliseconds slowestCall{100};

[[noreturn]] inline void fail(const char *what, const char *call)
{
    std::fprintf(stderr, "zev fuzz: %s: %s\n", call, what);
    std::abort();
}

// A double for an argument or a record field: mostly one of the values where formulas change
// branch or break (zero of both signs, the presence threshold and its neighbours, infinities,
// NaN, the extremes and subnormals), or a value in the range an engineer would enter, or any bit
// pattern at all.
inline double fuzzedDouble(FuzzedDataProvider &data, double typicalLo, double typicalHi)
{
    static const double specials[] = {
        0.0,
        -0.0,
        1e-8,
        std::nextafter(1e-8, 0.0),
        std::nextafter(1e-8, 1.0),
        -1e-8,
        1.0,
        -1.0,
        0.5,
        12.0,
        24.0,
        36.0,
        1e-300,
        -1e-300,
        1e300,
        -1e300,
        std::numeric_limits<double>::min(),
        std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::signaling_NaN(),
    };
    constexpr unsigned specialCount = sizeof specials / sizeof specials[0];
    const auto choice = data.ConsumeIntegral<std::uint8_t>();
    if (choice < 128)
        return typicalLo + (typicalHi - typicalLo) * data.ConsumeProbability<double>();
    if (choice < 128 + 4 * specialCount)
        return specials[(choice - 128) / 4];
    std::uint64_t bits = data.ConsumeIntegral<std::uint64_t>();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline std::int32_t fuzzedShape(FuzzedDataProvider &data)
{
    const auto choice = data.ConsumeIntegral<std::uint8_t>();
    if (choice < 96)
        return 0;  // circle
    if (choice < 192)
        return 1;  // box
    return data.ConsumeIntegral<std::int32_t>();
}

// The floating-point environment a host calls with: the traps a Pascal-family host unmasks and one
// of the four rounding modes.
struct HostEnvironment {
    int rounding = FE_TONEAREST;
    bool traps = false;
};

inline HostEnvironment fuzzedEnvironment(FuzzedDataProvider &data)
{
    static constexpr int modes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
    const auto choice = data.ConsumeIntegral<std::uint8_t>();
    return {modes[choice & 3], (choice & 4) != 0};
}

constexpr int hostTraps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Calls `call` in the host's environment and checks that the export kept it: no trap taken (a
// trap would stop the process), no status flag raised, the rounding mode as the host set it, and
// the call quick.
template <class Call> auto callAsHost(const char *name, const HostEnvironment &host, Call &&call)
{
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(host.rounding);
    if (host.traps)
        feenableexcept(hostTraps);
    const auto start = std::chrono::steady_clock::now();
    auto result = call();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (host.traps)
        fedisableexcept(hostTraps);
    const int flags = std::fetestexcept(FE_ALL_EXCEPT);
    const int rounding = std::fegetround();
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
    if (flags != 0)
        fail("left floating-point status flags raised", name);
    if (rounding != host.rounding)
        fail("changed the caller's rounding mode", name);
    if (elapsed > slowestCall)
        fail("took longer than 100 ms", name);
    return result;
}

}  // namespace zev::fuzz
