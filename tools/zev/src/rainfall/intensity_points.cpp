#include "rainfall/intensity_points.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/errors.hpp"
#include "project/project.hpp"
#include "rainfall/rainfall_units.hpp"
#include "zev.h"

namespace zev::cli::rainfall {

std::vector<IntensityPoint> intensityPoints(const Atlas14Table &table, std::int32_t returnPeriod)
{
    const auto column =
        std::find_if(table.columns.begin(), table.columns.end(),
                     [&](const Atlas14Column &c) { return c.years == returnPeriod; });
    if (column == table.columns.end()) {
        std::vector<std::int32_t> given;
        for (const Atlas14Column &c : table.columns)
            given.push_back(c.years);
        const std::string &file = table.source.file;
        throw InputError(fmt::format("{}: no {}-year return period: the file gives {} years",
                                     placeText(file, {table.returnPeriodLine, 0}), returnPeriod,
                                     fmt::join(given, ", ")),
                         MessageParts{file, table.returnPeriodLine, 0, {}, {}, "returnPeriod"});
    }
    std::vector<IntensityPoint> points;
    for (std::size_t i = 0; i < table.durations.size(); ++i) {
        const double minutes = table.durations[i].minutes;
        const double value = column->values[i];
        points.push_back({minutes, table.source.data == DataType::depth
                                       ? averageIntensity(value, minutes)
                                       : value});
    }
    return points;
}

double logLogIntensity(std::span<const IntensityPoint> points, double minutes)
{
    const auto after = std::find_if(points.begin(), points.end(),
                                    [&](const IntensityPoint &p) { return p.minutes >= minutes; });
    if (after == points.end() || (after == points.begin() && after->minutes != minutes))
        throw std::out_of_range(
            fmt::format("{} min lies outside the durations of the intensity points", minutes));
    if (after->minutes == minutes)
        return after->intensity;
    const IntensityPoint &before = *(after - 1);
    return std::exp(zev_linterp(std::log(before.intensity), std::log(before.minutes),
                                std::log(after->intensity), std::log(after->minutes),
                                std::log(minutes)));
}

std::array<double, 7> sevenPointTable(std::span<const IntensityPoint> points)
{
    std::array<double, 7> table{};
    std::transform(idfTableMinutes.begin(), idfTableMinutes.end(), table.begin(),
                   [&](double minutes) { return logLogIntensity(points, minutes); });
    return table;
}

}  // namespace zev::cli::rainfall
