#include "design/finite_results.hpp"

#include <cmath>
#include <span>

#include <fmt/format.h>

#include "project/field_tables.hpp"

namespace zev::cli {

namespace {

struct NonFiniteField {
    std::string field;
    double value;
};

// The first real field of `record` that is not finite.
std::optional<NonFiniteField> nonFiniteField(const void *record, std::span<const FieldInfo> fields)
{
    constexpr std::size_t tablePoints = 7;
    for (const FieldInfo &f : fields) {
        switch (f.type) {
        case FieldType::real:
            if (const double v = realAt(record, f.offset); !std::isfinite(v))
                return NonFiniteField{std::string(f.name), v};
            break;
        case FieldType::realTable7:
            for (std::size_t i = 0; i < tablePoints; ++i)
                if (const double v = realAt(record, f.offset + i * sizeof(double));
                    !std::isfinite(v))
                    return NonFiniteField{fmt::format("{}[{}]", f.name, i), v};
            break;
        case FieldType::flowState:
            if (auto inner = nonFiniteField(static_cast<const unsigned char *>(record) + f.offset,
                                            flowStateFields()))
                return NonFiniteField{fmt::format("{}.{}", f.name, inner->field), inner->value};
            break;
        case FieldType::integer: break;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<NonFiniteResult> firstNonFiniteResult(const DesignResult &result)
{
    if (auto bad = nonFiniteField(&result.system, systemFields()))
        return NonFiniteResult{std::nullopt, std::move(bad->field), bad->value};
    for (std::size_t i = 0; i < result.records.size(); ++i)
        if (auto bad = nonFiniteField(&result.records[i], elementFields()))
            return NonFiniteResult{i, std::move(bad->field), bad->value};
    return std::nullopt;
}

}  // namespace zev::cli
