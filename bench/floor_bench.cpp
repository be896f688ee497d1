// zev_bench_floor: the floor of a design run, the work of the mathematical library that its depth
// searches cannot do without.
//
// It runs the design of the 100,000-element network once, on the counting copy of the library
// (math_calls.hpp), and counts per element the arc cosines, sines, powers and square roots the run
// needs. Floor/100000 then makes exactly that many calls of each function per element, on
// arguments sampled from the run, and nothing else; its time per element is the floor, which
// bench/report.py sets against the time per element of DesignRun/100000 in zev_bench.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "design_check.hpp"
#include "design_run.hpp"
#include "math_calls.hpp"
#include "network_generator.hpp"
#include "zev.h"

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

namespace mc = zev::bench::math_calls;
using zev::bench::NetworkPlan;
using zev::bench::Stage;

// The network of the floor; --elements=N takes another (the smoke run of scripts/test.sh).
constexpr std::size_t floorElements = 100000;
// Elements' worth of calls made by one iteration of Floor.
constexpr double elementsPerIteration = 1000;

struct PerElement {
    double made[mc::functionCount];
    double needed[mc::functionCount];
};

PerElement perElement(const mc::Counts &before, const mc::Counts &after, std::size_t elements)
{
    PerElement p{};
    for (int f = 0; f < mc::functionCount; ++f) {
        p.made[f] = static_cast<double>(after.made[f] - before.made[f]) / elements;
        p.needed[f] = static_cast<double>(after.needed[f] - before.needed[f]) / elements;
    }
    return p;
}

std::string describe(const PerElement &p)
{
    std::string text;
    char item[96];
    for (int f = 0; f < mc::functionCount; ++f) {
        std::snprintf(item, sizeof item, "%s%s %.2f (made %.2f)", f == 0 ? "" : ", ",
                      mc::nameOf(static_cast<mc::Function>(f)), p.needed[f], p.made[f]);
        text += item;
    }
    return text;
}

// Runs the design once and counts its calls, stage by stage; returns the calls of the whole run.
PerElement countDesignRun(const NetworkPlan &plan)
{
    zev_initialize();
    const SystemParam param = plan.parameters();
    zev_setSystemParam(&param);
    mc::reset();
    mc::sampleArguments(1 << 16);
    const mc::Counts start = mc::counts();
    mc::Counts before = start;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const ManholeSewer r = plan.record(i);
        if (const std::int32_t code = zev_addManholeSewer(plan.parentId(i), &r); code != 0) {
            std::fprintf(stderr, "building failed with code %d\n", code);
            std::exit(1);
        }
    }
    for (const Stage stage : zev::bench::analysisStages) {
        if (const std::int32_t code = zev::bench::runAnalysis(stage); code != 0) {
            std::fprintf(stderr, "%s failed with code %d\n", zev::bench::stageName(stage), code);
            std::exit(1);
        }
        const mc::Counts after = mc::counts();
        benchmark::AddCustomContext(std::string("calls_per_element_") +=
                                    zev::bench::stageName(stage),
                                    describe(perElement(before, after, plan.size())));
        before = after;
    }
    benchmark::DoNotOptimize(zev::bench::readBack(plan));
    const PerElement run = perElement(start, mc::counts(), plan.size());
    benchmark::AddCustomContext("calls_per_element", describe(run));
    char digest[32];
    std::snprintf(digest, sizeof digest, "%llu",
                  static_cast<unsigned long long>(zev::bench::resultDigest(plan) & 0xffffffffu));
    benchmark::AddCustomContext("digest", digest);
    zev_finialize();
    return run;
}

// How the calls of a floor follow one another: independent, so that the processor may overlap
// them, or each waiting for the result of the one before, as the calls within a trial depth do.
enum class Order { independent, chained };

// `x` made to wait for `result` without changing a bit of it: or-ed with the result's bits and-ed
// with a zero the compiler cannot see through, two one-cycle instructions.
inline double waitingFor(double x, double result, std::uint64_t zero)
{
#if defined(__x86_64__) && defined(__SSE2__)
    const __m128d mask = _mm_castsi128_pd(_mm_cvtsi64_si128(static_cast<long long>(zero)));
    return _mm_cvtsd_f64(_mm_or_pd(_mm_set_sd(x), _mm_and_pd(_mm_set_sd(result), mask)));
#else
    std::uint64_t a, b;
    std::memcpy(&a, &x, sizeof a);
    std::memcpy(&b, &result, sizeof b);
    a |= b & zero;
    std::memcpy(&x, &a, sizeof x);
    return x;
#endif
}

// Calls `f` `count` times on the sampled arguments, in their order, cycling.
template <Order order, class F>
double callOnSamples(F f, const std::vector<double> &x, std::size_t width, std::size_t count)
{
    std::uint64_t zero = 0;
    benchmark::DoNotOptimize(zero);
    double sum = 0;
    double last = 0;
    const std::size_t n = x.size() / width;
    for (std::size_t k = 0, i = 0; k < count; ++k, i = i + 1 == n ? 0 : i + 1) {
        double a[2] = {x[i * width], width == 2 ? x[i * width + 1] : 0};
        if (order == Order::chained)
            a[0] = waitingFor(a[0], last, zero);
        last = f(a);
        sum += last;
    }
    return sum;
}

std::size_t callsPerIteration(double perElementCount)
{
    return static_cast<std::size_t>(std::llround(perElementCount * elementsPerIteration));
}

template <Order order> void floorBenchmark(benchmark::State &state, PerElement run)
{
    const std::size_t acosCalls = callsPerIteration(run.needed[mc::acosFunction]);
    const std::size_t sinCalls = callsPerIteration(run.needed[mc::sinFunction]);
    const std::size_t powCalls = callsPerIteration(run.needed[mc::powFunction]);
    const std::size_t sqrtCalls = callsPerIteration(run.needed[mc::sqrtFunction]);
    const auto &acosArgs = mc::sampledArguments(mc::acosFunction);
    const auto &sinArgs = mc::sampledArguments(mc::sinFunction);
    const auto &powArgs = mc::sampledArguments(mc::powFunction);
    const auto &sqrtArgs = mc::sampledArguments(mc::sqrtFunction);
    for (auto _ : state) {
        double sum = 0;
        if (!acosArgs.empty())
            sum += callOnSamples<order>([](const double *a) { return __real_acos(a[0]); },
                                        acosArgs, 1, acosCalls);
        if (!sinArgs.empty())
            sum += callOnSamples<order>([](const double *a) { return __real_sin(a[0]); },
                                        sinArgs, 1, sinCalls);
        if (!powArgs.empty())
            sum += callOnSamples<order>([](const double *a) { return __real_pow(a[0], a[1]); },
                                        powArgs, 2, powCalls);
        if (!sqrtArgs.empty())
            sum += callOnSamples<order>([](const double *a) { return std::sqrt(a[0]); },
                                        sqrtArgs, 1, sqrtCalls);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["per_element"] = benchmark::Counter(
        elementsPerIteration,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One function alone, to show what each call costs on the arguments of the run.
void callBenchmark(benchmark::State &state, mc::Function f)
{
    const auto &args = mc::sampledArguments(f);
    const std::size_t width = f == mc::powFunction ? 2 : 1;
    const std::size_t count = args.size() / width;
    for (auto _ : state) {
        double sum = 0;
        switch (f) {
        case mc::acosFunction:
            sum = callOnSamples<Order::independent>(
                [](const double *a) { return __real_acos(a[0]); }, args, 1, count);
            break;
        case mc::sinFunction:
            sum = callOnSamples<Order::independent>(
                [](const double *a) { return __real_sin(a[0]); }, args, 1, count);
            break;
        case mc::powFunction:
            sum = callOnSamples<Order::independent>(
                [](const double *a) { return __real_pow(a[0], a[1]); }, args, 2, count);
            break;
        default:
            sum = callOnSamples<Order::independent>(
                [](const double *a) { return std::sqrt(a[0]); }, args, 1, count);
            break;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["per_call"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Takes --elements=N out of the arguments, before Google Benchmark sees them.
std::size_t elementsArgument(int &argc, char **argv)
{
    std::size_t elements = floorElements;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--elements=", 11) == 0)
            elements = std::strtoul(argv[i] + 11, nullptr, 10);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return elements;
}

}  // namespace

int main(int argc, char **argv)
{
    const std::size_t elements = elementsArgument(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    NetworkPlan plan(elements, zev::bench::benchmarkSeed);
    if (zev::bench::checkDesign(plan).refusedLast != 0) {
        std::fprintf(stderr, "the design check left sewers refused\n");
        return 1;
    }
    const PerElement run = countDesignRun(plan);
    const std::string size = std::to_string(elements);
    benchmark::RegisterBenchmark((std::string("Floor/") += size).c_str(),
                                 floorBenchmark<Order::independent>, run)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("FloorChained/") += size).c_str(),
                                 floorBenchmark<Order::chained>, run)
        ->Unit(benchmark::kMicrosecond);
    for (int f = 0; f < mc::functionCount; ++f) {
        const auto function = static_cast<mc::Function>(f);
        if (!mc::sampledArguments(function).empty())
            benchmark::RegisterBenchmark((std::string("Call/") += mc::nameOf(function)).c_str(),
                                         callBenchmark, function)
                ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
