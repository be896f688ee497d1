// zev_bench: the library's benchmarks. Not part of the test suite; scripts/test.sh runs a smoke
// pass of it, and the README says how to take the full figures.
#include <benchmark/benchmark.h>

namespace zev::bench {
void registerFormulaBenchmarks();
void registerDesignRunBenchmarks();
}

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    zev::bench::registerFormulaBenchmarks();
    zev::bench::registerDesignRunBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
