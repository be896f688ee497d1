// Time per element of every stage of a design run on generated networks of 1e3 to 1e6 elements,
// the heap a network costs per element, and the allocations made inside the analyses.
//
// Each stage is timed on its own, on a network that has been through the stages before it. Every
// analysis but sizing can be run again on its own results; sizing turns the crowns the records
// give into inverts, so it gets a fresh network for each run. DesignRun times the whole sequence
// a host runs, from zev_initialize to zev_finialize; DesignRunInternal the same sequence on the
// library's internal routines, without the exports' floating-point guard.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/state.hpp"
#include "design_check.hpp"
#include "design_run.hpp"
#include "heap_tracker.hpp"
#include "network/routing.hpp"
#include "network_generator.hpp"

namespace zev::bench {
namespace {

// The plan of the network being benchmarked, design-checked; one at a time, since a plan of a
// million elements holds 40 MB.
std::unique_ptr<NetworkPlan> plan;
DesignCheck planCheck;

const NetworkPlan &planOf(std::size_t elements)
{
    if (!plan || plan->size() != elements) {
        plan.reset();
        plan = std::make_unique<NetworkPlan>(elements, benchmarkSeed);
        planCheck = checkDesign(*plan);
    }
    return *plan;
}

// The records of a batch and their parents' ids, held for the whole program, so that the heap a
// build takes is the library's alone.
std::vector<ManholeSewer> batch(recordBatch);
std::vector<std::int32_t> parents(recordBatch);

// Adds every element of the plan through the export (or the internal routine); the records are
// made in batches outside the timed part. Returns the first nonzero code.
template <bool exported> std::int32_t addAll(const NetworkPlan &plan, benchmark::State *timed)
{
    for (std::size_t first = 0; first < plan.size(); first += recordBatch) {
        const std::size_t count = std::min(recordBatch, plan.size() - first);
        if (timed)
            timed->PauseTiming();
        for (std::size_t k = 0; k < count; ++k) {
            batch[k] = plan.record(first + k);
            parents[k] = plan.parentId(first + k);
        }
        if (timed)
            timed->ResumeTiming();
        for (std::size_t k = 0; k < count; ++k) {
            const std::int32_t code = exported
                                          ? zev_addManholeSewer(parents[k], &batch[k])
                                          : core::state().network.add(parents[k], &batch[k]);
            if (code != 0)
                return code;
        }
    }
    return 0;
}

// "what failed with code c", for SkipWithError.
std::string failure(const char *what, std::int32_t code)
{
    std::string message = what;
    message += " failed with code ";
    message += std::to_string(code);
    return message;
}

// The network now held by the library, and how far it has been taken through the run.
struct Loaded {
    std::size_t elements = 0;
    int stagesRun = 0;  // analyses already run, in the host's order
};
Loaded loaded;

bool load(benchmark::State &state, const NetworkPlan &plan, int analysesBefore)
{
    // Every analysis reads only what the stages before it write, and only sizing changes an input
    // (the inverts, once), so running an analysis again after a later one changes nothing; only
    // another network needs a new build.
    if (loaded.elements != plan.size()) {
        zev_initialize();
        loaded = {};
        const SystemParam p = plan.parameters();
        zev_setSystemParam(&p);
        if (const std::int32_t code = addAll<true>(plan, nullptr); code != 0) {
            state.SkipWithError(failure("building", code).c_str());
            return false;
        }
        loaded.elements = plan.size();
    }
    while (loaded.stagesRun < analysesBefore) {
        const Stage stage = analysisStages[loaded.stagesRun];
        if (const std::int32_t code = runAnalysis(stage); code != 0) {
            state.SkipWithError(failure(stageName(stage), code).c_str());
            return false;
        }
        ++loaded.stagesRun;
    }
    return true;
}

void unload()
{
    zev_finialize();
    loaded = {};
}

void reportPerElement(benchmark::State &state, std::size_t elements)
{
    state.counters["per_element"] = benchmark::Counter(
        static_cast<double>(elements),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void reportAllocations(benchmark::State &state, std::int64_t allocations)
{
    if (heap::available())
        state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations),
                                                           benchmark::Counter::kAvgIterations);
}

void buildStage(benchmark::State &state, std::size_t elements)
{
    const NetworkPlan &plan = planOf(elements);
    unload();
    std::int64_t peakPerElement = 0;
    for (auto _ : state) {
        state.PauseTiming();
        zev_initialize();
        const SystemParam p = plan.parameters();
        zev_setSystemParam(&p);
        const heap::Snapshot before = heap::now();
        heap::resetPeak();
        state.ResumeTiming();
        const std::int32_t code = addAll<true>(plan, &state);
        state.PauseTiming();
        if (code != 0) {
            state.SkipWithError(failure("building", code).c_str());
            break;
        }
        peakPerElement = (heap::now().peakBytes - before.bytesInUse) /
                         static_cast<std::int64_t>(elements);
        zev_finialize();
        state.ResumeTiming();
    }
    reportPerElement(state, elements);
    if (heap::available())
        state.counters["heap_bytes_per_element"] = static_cast<double>(peakPerElement);
}

void analysisStage(benchmark::State &state, std::size_t elements, int index)
{
    const NetworkPlan &plan = planOf(elements);
    if (!load(state, plan, index))
        return;
    const Stage stage = analysisStages[index];
    // Sizing turns the crowns the records give into inverts, once; each run needs a fresh network.
    const bool freshNetworkEachRun = stage == Stage::sizing;
    std::int64_t allocations = 0;  // made inside the analysis
    for (auto _ : state) {
        if (freshNetworkEachRun) {
            state.PauseTiming();
            unload();
            if (!load(state, plan, index))
                return;
            state.ResumeTiming();
        }
        const std::int64_t before = heap::now().allocations;
        const std::int32_t code = runAnalysis(stage);
        allocations += heap::now().allocations - before;
        if (code != 0) {
            state.SkipWithError(failure(stageName(stage), code).c_str());
            return;
        }
    }
    reportAllocations(state, allocations);
    reportPerElement(state, elements);
    loaded.stagesRun = std::max(loaded.stagesRun, index + 1);
    // One more run must reproduce the results exactly, or the loop timed something other than
    // the design.
    const std::uint64_t timed = resultDigest(plan);
    if (freshNetworkEachRun) {
        unload();
        if (!load(state, plan, index))
            return;
    }
    runAnalysis(stage);
    loaded.stagesRun = std::max(loaded.stagesRun, index + 1);
    if (resultDigest(plan) != timed)
        state.SkipWithError("the analysis run again gave other results");
}

// The routing of the outfall alone: every system of the network drains into it, and routing an
// element sums, for every inflow's arrival time, the contributions of all its inflows, so this
// one element costs the square of the number of its inflows. Reported per element of the whole
// network, it is the part of Sizing that is not linear in the size of the network.
void outfallRouting(benchmark::State &state, std::size_t elements)
{
    const NetworkPlan &plan = planOf(elements);
    if (!load(state, plan, 2))
        return;
    core::CalculationState &s = core::state();
    for (auto _ : state)
        benchmark::DoNotOptimize(network::designFlow(*s.network.root(), s.param));
    reportPerElement(state, elements);
    state.counters["inflows"] = static_cast<double>(plan.maxChildren());
}

void readBackStage(benchmark::State &state, std::size_t elements)
{
    const NetworkPlan &plan = planOf(elements);
    if (!load(state, plan, 4))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(readBack(plan));
    reportPerElement(state, elements);
}

void releaseStage(benchmark::State &state, std::size_t elements)
{
    const NetworkPlan &plan = planOf(elements);
    for (auto _ : state) {
        state.PauseTiming();
        unload();
        if (!load(state, plan, 0))
            return;
        state.ResumeTiming();
        zev_finialize();
    }
    loaded = {};
    reportPerElement(state, elements);
}

// The whole run a host makes; `exported` false calls the internal routines the exports forward to.
template <bool exported> void designRun(benchmark::State &state, std::size_t elements)
{
    const NetworkPlan &plan = planOf(elements);
    unload();
    const SystemParam p = plan.parameters();
    std::uint64_t digest = 0;
    for (auto _ : state) {
        if (exported) {
            zev_initialize();
            zev_setSystemParam(&p);
        } else {
            core::initialize();
            core::setSystemParam(&p);
        }
        std::int32_t code = addAll<exported>(plan, &state);
        for (const Stage stage : analysisStages)
            if (code == 0)
                code = exported ? runAnalysis(stage) : runAnalysisInternal(stage);
        if (code != 0) {
            state.SkipWithError(failure("the design run", code).c_str());
            break;
        }
        benchmark::DoNotOptimize(readBack(plan));
        state.PauseTiming();
        digest = resultDigest(plan);
        state.ResumeTiming();
        if (exported)
            zev_finialize();
        else
            core::finalize();
    }
    reportPerElement(state, elements);
    std::string label = "tree depth ";
    label += std::to_string(plan.depth());
    label += ", most inflows ";
    label += std::to_string(plan.maxChildren());
    label += "; design check: ";
    label += std::to_string(planCheck.drops);
    label += " drops, ";
    label += std::to_string(planCheck.flattened + planCheck.steepened);
    label += " slopes changed";
    state.SetLabel(label);
    // The low 32 bits of the digest of the results, to compare builds (floor counting, guards).
    state.counters["digest"] = static_cast<double>(digest & 0xffffffffu);
}

}  // namespace

void registerDesignRunBenchmarks()
{
    for (const std::size_t n : benchmarkSizes) {
        const std::string size = std::string("/") += std::to_string(n);
        auto configure = [](benchmark::internal::Benchmark *b) {
            b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
        };
        auto name = [&size](const char *stage) { return (std::string(stage) += size); };
        configure(benchmark::RegisterBenchmark(name("Build").c_str(), buildStage, n));
        for (int i = 0; i < 4; ++i)
            configure(benchmark::RegisterBenchmark(name(stageName(analysisStages[i])).c_str(),
                                                   analysisStage, n, i));
        configure(benchmark::RegisterBenchmark(name("OutfallRouting").c_str(), outfallRouting, n));
        configure(benchmark::RegisterBenchmark(name("ReadBack").c_str(), readBackStage, n));
        configure(benchmark::RegisterBenchmark(name("Release").c_str(), releaseStage, n));
        configure(benchmark::RegisterBenchmark(name("DesignRun").c_str(), designRun<true>, n));
        configure(benchmark::RegisterBenchmark(name("DesignRunInternal").c_str(),
                                               designRun<false>, n));
    }
}

}  // namespace zev::bench
