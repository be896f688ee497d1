// The design rainfall of one return period from a NOAA Atlas 14 estimate, as a storm of the
// project: its seven-point table or its fitted formula, with the other form, the fit's error and
// where the figures came from alongside, for the report.
#pragma once

#include <array>
#include <cstdint>

#include "project/project.hpp"
#include "rainfall/atlas14_file.hpp"
#include "rainfall/formula_fit.hpp"

namespace zev::cli::rainfall {

// Which intensity relation the storm carries.
enum class StormForm { table, formula };

struct DesignRainfall {
    // Named "10-year", with its return period; no tailwater of its own. As a formula, idfCoeff1
    // holds the fitted coefficient and idfCoeff2 is 1 (the library uses only their product).
    Storm storm;
    std::array<double, 7> table;  // in/hr at idfTableMinutes, in either form
    FormulaFit fit;               // in either form
    Atlas14Source source;
};

// The `returnPeriod`-year storm of `table` in `form`, the formula fitted over `range`. Throws
// InputError when the file has no such return period, UsageError for a range that cannot be
// fitted.
DesignRainfall designRainfall(const Atlas14Table &table, std::int32_t returnPeriod, StormForm form,
                              FitRange range = {});

}  // namespace zev::cli::rainfall
