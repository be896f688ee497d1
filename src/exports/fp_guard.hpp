// Every export computes inside this guard.
//
// Hosts of the library often run with floating-point traps unmasked (Pascal-family programs
// unmask invalid operation, division by zero and overflow) or inspect the status flags after a
// call (spreadsheet hosts), while several of the library's intermediate results are legitimately
// infinite or NaN. The guard saves the caller's floating-point environment, computes with every
// trap masked and rounding to nearest, and puts the caller's environment back, status flags
// included, before returning. The results are the same bits as without it.
#pragma once

#include <cfenv>

namespace zev::exports {

class FloatingPointGuard {
public:
    FloatingPointGuard() noexcept
    {
        std::feholdexcept(&saved_);  // saves, clears the flags, masks every trap
        std::fesetround(FE_TONEAREST);
    }
    ~FloatingPointGuard() { std::fesetenv(&saved_); }
    FloatingPointGuard(const FloatingPointGuard &) = delete;
    FloatingPointGuard &operator=(const FloatingPointGuard &) = delete;

private:
    std::fenv_t saved_;
};

// Runs `compute` inside the guard and returns its result.
template <class Compute> inline auto guarded(Compute &&compute) noexcept
{
    FloatingPointGuard guard;
    return compute();
}

}  // namespace zev::exports
