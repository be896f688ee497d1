#include "math_calls.hpp"

#include <cstring>

namespace zev::bench::math_calls {

namespace {

constexpr int recentCalls = 8;

struct Tally {
    std::uint64_t made = 0;
    std::uint64_t needed = 0;
    std::uint64_t recent[recentCalls] = {};  // argument bits of the last calls, a ring
    int next = 0;
    std::vector<double> sample;
    std::uint64_t random = 0x9E3779B97F4A7C15ULL;
};

Tally tallies[functionCount];
std::size_t sampleCapacity = 0;

std::uint64_t bitsOf(double x)
{
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Counts a call with argument bits `key`; returns true when it is needed.
bool tally(Function f, std::uint64_t key)
{
    Tally &t = tallies[f];
    ++t.made;
    for (const std::uint64_t k : t.recent)
        if (k == key)
            return false;
    t.recent[t.next] = key;
    t.next = (t.next + 1) % recentCalls;
    ++t.needed;
    return true;
}

// Reservoir sampling, so the sample is uniform over all needed calls of the run.
void keep(Function f, double x, double y = 0)
{
    Tally &t = tallies[f];
    const std::size_t width = f == powFunction ? 2 : 1;
    if (sampleCapacity == 0)
        return;
    std::size_t slot = t.sample.size() / width;
    if (slot >= sampleCapacity) {
        t.random ^= t.random << 13;
        t.random ^= t.random >> 7;
        t.random ^= t.random << 17;
        slot = t.random % t.needed;
        if (slot >= sampleCapacity)
            return;
        t.sample[slot * width] = x;
        if (width == 2)
            t.sample[slot * width + 1] = y;
        return;
    }
    t.sample.push_back(x);
    if (width == 2)
        t.sample.push_back(y);
}

}  // namespace

const char *nameOf(Function f)
{
    static const char *const names[] = {"acos", "sin", "pow", "sqrt"};
    return names[f];
}

Counts counts()
{
    Counts c{};
    for (int f = 0; f < functionCount; ++f) {
        c.made[f] = tallies[f].made;
        c.needed[f] = tallies[f].needed;
    }
    return c;
}

void reset()
{
    for (Tally &t : tallies) {
        t.made = 0;
        t.needed = 0;
        std::memset(t.recent, 0xff, sizeof t.recent);
        t.next = 0;
        t.sample.clear();
    }
}

void sampleArguments(std::size_t capacity) { sampleCapacity = capacity; }

const std::vector<double> &sampledArguments(Function f) { return tallies[f].sample; }

}  // namespace zev::bench::math_calls

namespace mc = zev::bench::math_calls;

extern "C" {

double __wrap_acos(double x)
{
    if (mc::tally(mc::acosFunction, mc::bitsOf(x)))
        mc::keep(mc::acosFunction, x);
    return __real_acos(x);
}

double __wrap_sin(double x)
{
    if (mc::tally(mc::sinFunction, mc::bitsOf(x)))
        mc::keep(mc::sinFunction, x);
    return __real_sin(x);
}

double __wrap_pow(double x, double y)
{
    if (mc::tally(mc::powFunction, (mc::bitsOf(x) * 0x9E3779B97F4A7C15ULL) ^ mc::bitsOf(y)))
        mc::keep(mc::powFunction, x, y);
    return __real_pow(x, y);
}

double __wrap_sqrt(double x)
{
    if (mc::tally(mc::sqrtFunction, mc::bitsOf(x)))
        mc::keep(mc::sqrtFunction, x);
    return __real_sqrt(x);
}

}  // extern "C"
