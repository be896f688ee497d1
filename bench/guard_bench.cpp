// What the exports' floating-point guard costs: an export against the internal routine it
// forwards to, and the guard alone, as it is and in a cheaper form for x86-64.
//
// The cheaper form saves and restores only the SSE control and status register (MXCSR). On
// x86-64 the library computes only in SSE registers, and so do the routines of glibc's libm it
// calls (acos, sin, pow; sqrt is an instruction), so MXCSR is all of the floating-point
// environment a call can change: the x87 unit is never touched, its control word and status flags
// stay as the host left them, and saving and reloading them (fnstenv/fldenv, which is what
// feholdexcept and fesetenv do) buys nothing. Windows' and 32-bit math libraries may use the x87
// unit, so there the full guard stays.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "exports/fp_guard.hpp"
#include "hydraulics/section_geometry.hpp"
#include "zev.h"

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define ZEV_BENCH_MXCSR_GUARD 1
#endif

namespace {

#if defined(ZEV_BENCH_MXCSR_GUARD)
// MXCSR: exception flags in bits 0 to 5, exception masks in bits 7 to 12, rounding control in
// bits 13 and 14.
class MxcsrGuard {
public:
    MxcsrGuard() noexcept : saved_(_mm_getcsr())
    {
        _mm_setcsr((saved_ | exceptionMasks) & ~(exceptionFlags | roundingControl));
    }
    ~MxcsrGuard() { _mm_setcsr(saved_); }
    MxcsrGuard(const MxcsrGuard &) = delete;
    MxcsrGuard &operator=(const MxcsrGuard &) = delete;

private:
    static constexpr unsigned exceptionFlags = 0x003f;
    static constexpr unsigned exceptionMasks = 0x1f80;
    static constexpr unsigned roundingControl = 0x6000;  // 0: round to nearest
    unsigned saved_;
};
#endif

// Sections and depths of a design: circles of 12 to 96 in, from nearly empty to nearly full.
struct Section {
    double diameter, depth;
};

constexpr int sectionCount = 256;

const Section *sections()
{
    static Section table[sectionCount];
    static bool made = false;
    if (!made) {
        for (int i = 0; i < sectionCount; ++i) {
            const double d = 12 + 6 * (i % 15);
            table[i] = {d, d * (0.05 + 0.9 * ((i * 37) % sectionCount) / sectionCount)};
        }
        made = true;
    }
    return table;
}

void GuardAlone(benchmark::State &state)
{
    for (auto _ : state) {
        zev::exports::FloatingPointGuard guard;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(GuardAlone);

#if defined(ZEV_BENCH_MXCSR_GUARD)
void MxcsrGuardAlone(benchmark::State &state)
{
    for (auto _ : state) {
        MxcsrGuard guard;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MxcsrGuardAlone);
#endif

void FlowAreaExport(benchmark::State &state)
{
    const Section *s = sections();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zev_flowArea(0, s[i].diameter, s[i].diameter, s[i].depth));
        i = (i + 1) & (sectionCount - 1);
    }
}
BENCHMARK(FlowAreaExport);

void FlowAreaInternal(benchmark::State &state)
{
    const Section *s = sections();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            zev::hydraulics::flowArea(0, s[i].diameter, s[i].diameter, s[i].depth));
        i = (i + 1) & (sectionCount - 1);
    }
}
BENCHMARK(FlowAreaInternal);

#if defined(ZEV_BENCH_MXCSR_GUARD)
void FlowAreaMxcsrGuard(benchmark::State &state)
{
    const Section *s = sections();
    int i = 0;
    for (auto _ : state) {
        MxcsrGuard guard;
        benchmark::DoNotOptimize(
            zev::hydraulics::flowArea(0, s[i].diameter, s[i].diameter, s[i].depth));
        i = (i + 1) & (sectionCount - 1);
    }
}
BENCHMARK(FlowAreaMxcsrGuard);
#endif

}  // namespace
