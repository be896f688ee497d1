#include "rainfall/design_rainfall.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "rainfall/intensity_points.hpp"

namespace zev::cli::rainfall {

DesignRainfall designRainfall(const Atlas14Table &table, std::int32_t returnPeriod, StormForm form,
                              FitRange range)
{
    const std::vector<IntensityPoint> points = intensityPoints(table, returnPeriod);
    DesignRainfall rainfall{
        {}, sevenPointTable(points), fittedFormula(points, range), table.source};
    Storm &storm = rainfall.storm;
    storm.name = fmt::format("{}-year", returnPeriod);
    storm.returnPeriod = returnPeriod;
    if (form == StormForm::table) {
        storm.useIdfTable = 1;
        std::copy(rainfall.table.begin(), rainfall.table.end(), storm.idfTable);
    } else {
        const IntensityFormula &f = rainfall.fit.formula;
        storm.useIdfTable = 0;
        storm.idfCoeff1 = f.coefficient;
        storm.idfCoeff2 = 1;
        storm.idfTimeOffset = f.timeOffset;
        storm.idfExponent = f.exponent;
    }
    return rainfall;
}

}  // namespace zev::cli::rainfall
