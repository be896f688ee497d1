// zev_bench: the library's benchmarks. Not part of the test suite; scripts/test.sh runs a smoke
// pass of it, and docs/benchmarks.md says how to take the full figures.
#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zev::bench {
void registerFormulaBenchmarks();
void registerDesignRunBenchmarks();
}

int main(int argc, char **argv)
{
#if defined(__GLIBC__)
    // The heap keeps the pages it has once had, so that every run of a stage finds its memory as
    // the first run left it and the timings show the library's work, not the kernel's first touch
    // of fresh pages (which costs a first build of a million elements some 0.4 us an element).
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    zev::bench::registerFormulaBenchmarks();
    zev::bench::registerDesignRunBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
