// Counting the calls of the mathematical library that a design run makes (zev_bench_floor only).
//
// zev_bench_floor links a copy of the library's objects compiled so that every arc cosine, sine,
// power and square root is a call (-fno-builtin-...), and the linker sends those calls through
// the wrappers in math_calls.cpp (--wrap). The wrappers count, keep a sample of the arguments, and
// call the real function, so the results are the same bits as in the library itself.
//
// A call counts as needed unless the same function was called with the same argument among its
// last few calls: a depth search that computed sqrt(slope) at every trial, or the arc cosine of
// one depth for its area and again for its top width, needs it only once.
#pragma once

#include <cstdint>
#include <vector>

namespace zev::bench::math_calls {

enum Function { acosFunction, sinFunction, powFunction, sqrtFunction, functionCount };

const char *nameOf(Function f);

struct Counts {
    std::uint64_t made[functionCount];
    std::uint64_t needed[functionCount];
};

Counts counts();
void reset();

// Arguments of needed calls, a uniform sample of at most `capacity` per function (pow: x then y).
void sampleArguments(std::size_t capacity);
const std::vector<double> &sampledArguments(Function f);

}  // namespace zev::bench::math_calls

// The real functions, as the linker's --wrap names them.
extern "C" double __real_acos(double);
extern "C" double __real_sin(double);
extern "C" double __real_pow(double, double);
extern "C" double __real_sqrt(double);
