// splitmix64: small, well mixed, and the same numbers on every platform (the standard library's
// distributions are not), so that a seed names one network everywhere: in the benchmarks' generator
// and in the tests that design random networks.
#pragma once

#include <cstdint>

namespace zev::bench {

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    bool chance(double p) { return uniform() < p; }
    // A whole number from lo to hi, both included.
    int count(int lo, int hi)
    {
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    // A whole number from 0 to n - 1.
    int below(int n) { return count(0, n - 1); }

private:
    std::uint64_t state_;
};

}  // namespace zev::bench
