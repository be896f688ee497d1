// The valid name nearest to a misspelt one, for "did you mean" hints.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "project/field_tables.hpp"

namespace zev::cli {

// The name of `candidates` with the smallest edit distance to `name` (letter case ignored), or
// an empty string when none is close enough to be a plausible misspelling.
std::string nearestName(std::string_view name, std::span<const std::string_view> candidates);

// The message for a field name that is not an input field of `fields`: names it and, when one is
// near, suggests the nearest input field; says so when the name is a result field. `extraNames`
// are further names the context accepts (such as "parent").
std::string unknownFieldMessage(std::string_view name, std::span<const FieldInfo> fields,
                                std::span<const std::string_view> extraNames = {});

}  // namespace zev::cli
