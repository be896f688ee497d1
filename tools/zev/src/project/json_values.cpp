#include "project/json_values.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/printable.hpp"

namespace zev::cli {

std::string shown(const Scalar &v)
{
    switch (v.kind) {
    case Scalar::Kind::null: return "null";
    case Scalar::Kind::boolean: return v.boolean ? "true" : "false";
    case Scalar::Kind::integer: return fmt::format("{}", v.integer);
    case Scalar::Kind::unsignedInteger: return fmt::format("{}", v.unsignedInteger);
    case Scalar::Kind::real: return printable(v.text, excerptLength);
    case Scalar::Kind::text: return quotedExcerpt(v.text);
    }
    return "?";
}

std::string_view fieldPart(std::string_view field) { return field.substr(0, field.find('[')); }

InputError refusal(const Placed &where, std::string_view field, const std::string &what)
{
    MessageParts parts = where.parts;
    parts.field = std::string(fieldPart(field));
    return InputError(fmt::format("{}: {}", where.label, what), std::move(parts));
}

std::int32_t integerValue(const Scalar &v, std::string_view field, const Label &label)
{
    const auto wrong = [&](const char *why) {
        return refusal(
            label(), field,
            fmt::format("\"{}\" must be a whole number, {} (got {})", field, why, shown(v)));
    };
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    switch (v.kind) {
    case Scalar::Kind::integer:
        if (v.integer < lowest || v.integer > highest)
            throw wrong("within the 32-bit range");
        return static_cast<std::int32_t>(v.integer);
    case Scalar::Kind::unsignedInteger:
        if (v.unsignedInteger > std::uint64_t{highest})
            throw wrong("within the 32-bit range");
        return static_cast<std::int32_t>(v.unsignedInteger);
    case Scalar::Kind::real:
        // Digits alone beyond 64 bits reach the handler as a real.
        if (v.text.find_first_of(".eE") == std::string::npos)
            throw wrong("within the 32-bit range");
        throw wrong("without a fraction");
    default: throw wrong("not text or another kind of value");
    }
}

double realValue(const Scalar &v, std::string_view field, const Label &label)
{
    switch (v.kind) {
    case Scalar::Kind::integer: return static_cast<double>(v.integer);
    case Scalar::Kind::unsignedInteger: return static_cast<double>(v.unsignedInteger);
    case Scalar::Kind::real:
        if (!std::isfinite(v.real))
            throw refusal(label(), field,
                          fmt::format("\"{}\" must be a finite number (got {})", field, shown(v)));
        return v.real;
    default:
        throw refusal(label(), field,
                      fmt::format("\"{}\" must be a number (got {})", field, shown(v)));
    }
}

}  // namespace zev::cli
