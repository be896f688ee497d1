// Results that are numbers at all. An input far outside any sensible range (an intensity of
// 1e300 in/hr, a trench a light-year wide) can carry a run through every analysis to an infinity
// or a NaN in its records; such a run says nothing about the network and is not shown as sound.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "design/design_run.hpp"

namespace zev::cli {

struct NonFiniteResult {
    std::optional<std::size_t> element;  // project index; none for the parameter block
    std::string field;                   // "normalState.velocity", "idfTable[3]"
    double value;
};

// The first value of `result` that is not finite: the parameter block's first, then each
// record's in project order. None when every value is a number.
std::optional<NonFiniteResult> firstNonFiniteResult(const DesignResult &result);

}  // namespace zev::cli
