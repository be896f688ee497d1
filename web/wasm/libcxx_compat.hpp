// What the host library takes from C++20's library and emscripten 3.1.6's libc++ (LLVM 14) lacks:
// std::bit_cast, and std::from_chars and std::to_chars for double. Included ahead of every unit of the host library
// in the WebAssembly build only; a newer libc++ has both, and then this adds nothing.
#pragma once

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
    requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
             is_trivially_copyable_v<From>)
To bit_cast(const From &from) noexcept
{
    To to;
    memcpy(&to, &from, sizeof to);
    return to;
}
#endif

#if !defined(_LIBCPP_VERSION) || _LIBCPP_VERSION < 170000
// from_chars of a double in the general format: no leading blank or '+', no hexadecimal, the
// value correctly rounded (musl's strtod); out of range gives result_out_of_range.
inline from_chars_result from_chars(const char *first, const char *last, double &value,
                                    chars_format = chars_format::general)
{
    const char *p = first;
    if (p != last && *p == '-')
        ++p;
    if (p == last || !(*p == '.' || (*p >= '0' && *p <= '9') || *p == 'i' || *p == 'I' ||
                       *p == 'n' || *p == 'N'))
        return {first, errc::invalid_argument};
    // "0x..." reads as its "0", as from_chars does
    if (p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        value = first[0] == '-' ? -0.0 : 0.0;
        return {p + 1, errc{}};
    }
    const string text(first, last);
    char *end = nullptr;
    errno = 0;
    const double v = strtod(text.c_str(), &end);
    if (end == text.c_str())
        return {first, errc::invalid_argument};
    const char *stop = first + (end - text.c_str());
    if (errno == ERANGE && (v == HUGE_VAL || v == -HUGE_VAL || v == 0.0))
        return {stop, errc::result_out_of_range};
    value = v;
    return {stop, errc{}};
}

// to_chars of a double in the fixed format at a precision: the text printf's "%.*f" gives, as
// the standard defines it.
inline to_chars_result to_chars(char *first, char *last, double value, chars_format,
                                int precision)
{
    const int n = snprintf(first, static_cast<size_t>(last - first), "%.*f", precision, value);
    if (n < 0 || n >= last - first)
        return {last, errc::value_too_large};
    return {first + n, errc{}};
}
#endif

}  // namespace std
