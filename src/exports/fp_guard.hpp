// Every export computes inside this guard.
//
// Hosts of the library often run with floating-point traps unmasked (Pascal-family programs
// unmask invalid operation, division by zero and overflow) or inspect the status flags after a
// call (spreadsheet hosts), while several of the library's intermediate results are legitimately
// infinite or NaN. The guard saves the caller's floating-point environment, computes with every
// trap masked and rounding to nearest, and puts the caller's environment back, status flags
// included, before returning. The results do not depend on the caller's environment.
//
// x86-64 with glibc: the library and the routines of libm it calls (acos, sin, pow; sqrt is an
// instruction) compute only in SSE registers and execute no x87 instruction, so MXCSR is the whole
// environment a call can change; the x87 control word and status flags stay as the host left
// them. Saving and loading MXCSR alone costs some 11 ns, against some 150 ns for feholdexcept,
// fesetround and fesetenv, which also store and reload the x87 environment. The computing MXCSR
// also clears flush-to-zero and denormals-are-zero, so a host that sets them gets the same results.
//
// Windows on x86 needs more than <cfenv> there gives. mingw-w64's feholdexcept and fesetenv save
// and restore only the x87 unit, not the SSE unit (MXCSR) that computes every double, so the guard
// saves, masks and restores MXCSR itself. And the x87 precision a Windows process starts with is
// 53 bits, while Pascal-family hosts set 64, and mingw-w64's own pow computes on the x87 unit:
// measured against glibc's pow, it differs in about one case in a thousand by 1 ulp with 64-bit
// precision, and in half the cases by up to 6 ulps with 53. The guard computes with 64-bit x87
// precision whatever the host set.
//
// Elsewhere the guard is <cfenv>'s feholdexcept and fesetenv.
#pragma once

#include <cfenv>
#include <cstdint>

#if defined(_WIN32) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#  define ZEV_GUARD_X86_WINDOWS 1
#else
#  define ZEV_GUARD_X86_WINDOWS 0
#endif

#if !defined(_WIN32) && defined(__x86_64__) && defined(__GLIBC__)
#  define ZEV_GUARD_MXCSR_ONLY 1
#  include <immintrin.h>
#else
#  define ZEV_GUARD_MXCSR_ONLY 0
#endif

namespace zev::exports {

#if ZEV_GUARD_X86_WINDOWS || ZEV_GUARD_MXCSR_ONLY
// MXCSR while computing: the six exception masks set, flags clear, round to nearest, no
// flush-to-zero, no denormals-are-zero.
inline constexpr std::uint32_t computingMxcsr = 0x1f80;
#endif
#if ZEV_GUARD_X86_WINDOWS
// x87 control word while computing: the six exception masks set, round to nearest, 64-bit
// precision (the state the x87 unit starts in).
inline constexpr std::uint16_t computingX87Control = 0x037f;
#endif

#if ZEV_GUARD_MXCSR_ONLY

class FloatingPointGuard {
public:
    FloatingPointGuard() noexcept : savedMxcsr_(_mm_getcsr()) { _mm_setcsr(computingMxcsr); }
    ~FloatingPointGuard() { _mm_setcsr(savedMxcsr_); }
    FloatingPointGuard(const FloatingPointGuard &) = delete;
    FloatingPointGuard &operator=(const FloatingPointGuard &) = delete;

private:
    std::uint32_t savedMxcsr_;
};

#else

class FloatingPointGuard {
public:
    FloatingPointGuard() noexcept
    {
#if ZEV_GUARD_X86_WINDOWS
        __asm__ volatile("stmxcsr %0" : "=m"(savedMxcsr_)::"memory");
#endif
        std::feholdexcept(&saved_);  // saves, clears the flags, masks every trap
        std::fesetround(FE_TONEAREST);
#if ZEV_GUARD_X86_WINDOWS
        __asm__ volatile("ldmxcsr %0" ::"m"(computingMxcsr) : "memory");
        __asm__ volatile("fldcw %0" ::"m"(computingX87Control) : "memory");
#endif
    }
    ~FloatingPointGuard()
    {
        // fesetenv is a call, so no x87 register is live across it (a double result on 32-bit
        // x86 travels in one).
        std::fesetenv(&saved_);
#if ZEV_GUARD_X86_WINDOWS
        __asm__ volatile("ldmxcsr %0" ::"m"(savedMxcsr_) : "memory");
#endif
    }
    FloatingPointGuard(const FloatingPointGuard &) = delete;
    FloatingPointGuard &operator=(const FloatingPointGuard &) = delete;

private:
    std::fenv_t saved_;
#if ZEV_GUARD_X86_WINDOWS
    std::uint32_t savedMxcsr_;
#endif
};

#endif

// Runs `compute` inside the guard and returns its result.
template <class Compute> inline auto guarded(Compute &&compute) noexcept
{
    FloatingPointGuard guard;
    return compute();
}

}  // namespace zev::exports
