#include "rainfall/storm_import.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "base/output_file.hpp"
#include "base/printable.hpp"
#include "rainfall/design_rainfall.hpp"
#include "rainfall/intensity_points.hpp"
#include "session/project_text.hpp"

namespace zev::cli::rainfall {

namespace {

// A design storm and the check storms a storm sewer is usually looked at for, years.
constexpr const char *usualReturnPeriods = "2,10,25,100";
// The return periods Atlas 14 publishes run from 1 to 1000 years.
constexpr std::int32_t longestReturnPeriod = 1000;

std::string_view trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string_view> commaParts(std::string_view list)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        parts.push_back(trimmed(list.substr(start, comma - start)));
        if (comma == std::string_view::npos)
            return parts;
        start = comma + 1;
    }
}

std::vector<std::int32_t> returnPeriodList(const std::string &given)
{
    const std::string list = given.empty() ? usualReturnPeriods : given;
    std::vector<std::int32_t> years;
    for (const std::string_view part : commaParts(list)) {
        std::int32_t n = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), n);
        if (part.empty() || error != std::errc() || end != part.data() + part.size() || n <= 0 ||
            n > longestReturnPeriod)
            throw UsageError(
                fmt::format("return periods: {} is not a return period (whole years from 1 to {}, "
                            "separated by commas, as in 2,10,25,100)",
                            quotedExcerpt(std::string(part)), longestReturnPeriod));
        if (std::find(years.begin(), years.end(), n) != years.end())
            throw UsageError(fmt::format("return periods: {} years is given twice", n));
        years.push_back(n);
    }
    return years;
}

FitRange fitRangeOf(const std::string &given)
{
    if (given.empty())
        return {};
    const std::vector<std::string_view> parts = commaParts(given);
    std::vector<double> ends;
    for (const std::string_view part : parts) {
        double v = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), v);
        if (part.empty() || error != std::errc() || end != part.data() + part.size() ||
            !std::isfinite(v))
            break;
        ends.push_back(v);
    }
    if (parts.size() != 2 || ends.size() != 2)
        throw UsageError(fmt::format("fit range: {} is not two durations in min, as in 5,120",
                                     quotedExcerpt(given)));
    return {ends[0], ends[1]};
}

StormForm formOf(const std::string &relation)
{
    if (relation.empty() || relation == "table")
        return StormForm::table;
    if (relation == "formula")
        return StormForm::formula;
    throw UsageError(fmt::format("relation: must be \"table\" or \"formula\" (got {})",
                                 quotedExcerpt(relation)));
}

std::string degrees(double value, char positive, char negative)
{
    return fmt::format("{:g}° {}", std::fabs(value), value < 0 ? negative : positive);
}

std::string tableText(const double (&table)[7])
{
    return fmt::format("in/hr at 5, 10, 20, 30, 40, 60, 120 min: {:.2f}", fmt::join(table, ", "));
}

std::string fitText(const FormulaFit &fit)
{
    return fmt::format("largest relative error {:.1f} % (at {:g} min)",
                       100 * fit.largestRelativeError, fit.worstMinutes);
}

}  // namespace

std::string sourceText(const Atlas14Source &s)
{
    std::string text = "NOAA Atlas 14";
    if (s.volume)
        text += fmt::format(" Volume {}", *s.volume);
    if (!s.version.empty())
        text += fmt::format(" Version {}", printable(s.version, excerptLength));
    if (!s.location.empty())
        text += fmt::format(", {}", printable(s.location, excerptLength));
    if (s.latitude && s.longitude)
        text += fmt::format(" ({}, {})", degrees(*s.latitude, 'N', 'S'),
                            degrees(*s.longitude, 'E', 'W'));
    text +=
        fmt::format(", {} series of {}",
                    s.series == SeriesType::partialDuration ? "partial-duration" : "annual-maximum",
                    s.data == DataType::depth ? "depths" : "intensities");
    text += s.units == FileUnits::millimetres ? " in millimetres, divided by 25.4 mm per inch"
                                              : " in inches";
    return text + fmt::format(", file {}", s.file);
}

std::string methodText(const Storm &storm, const FormulaFit &fit)
{
    const FitRange &r = fit.range;
    if (storm.useIdfTable != 0)
        return fmt::format("seven-point table by log-log interpolation between Atlas 14's "
                           "durations, {}; a formula fitted from {:g} to {:g} min would have a {}",
                           tableText(storm.idfTable), r.shortest, r.longest, fitText(fit));
    return fmt::format("i = {:.4g} / (t + {:.3g})^{:.4g}, i in in/hr, t in min, fitted by least "
                       "squares in log intensity to Atlas 14's durations from {:g} to {:g} min; "
                       "{}",
                       storm.idfCoeff1 * storm.idfCoeff2, storm.idfTimeOffset, storm.idfExponent,
                       r.shortest, r.longest, fitText(fit));
}

std::string stormsFromAtlas14(const std::string &file, const std::string &returnPeriods,
                              const std::string &relation, const std::string &fitRange,
                              const std::string &outputPath, std::string &storms)
{
    const std::vector<std::int32_t> years = returnPeriodList(returnPeriods);
    const StormForm form = formOf(relation);
    const FitRange range = fitRangeOf(fitRange);
    const Atlas14Table table = readAtlas14File(file);
    nlohmann::ordered_json document;
    document["storms"] = nlohmann::ordered_json::array();
    std::string summary = sourceText(table.source) + "\n";
    for (const std::int32_t n : years) {
        const DesignRainfall r = designRainfall(table, n, form, range);
        document["storms"].push_back(stormJson(r.storm));
        summary += fmt::format("{}: {}\n", r.storm.name, methodText(r.storm, r.fit));
    }
    std::string text = document.dump(2) + "\n";
    if (outputPath.empty()) {
        storms = std::move(text);
    } else {
        OutputFile out = OutputFile::create(outputPath, "-o");
        out.write(text);
        out.commit();
    }
    return summary;
}

}  // namespace zev::cli::rainfall
