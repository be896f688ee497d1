// Design rainfall from NOAA Atlas 14 estimates: the Irving, Texas estimate (depths in inches,
// partial-duration series) as downloaded, and variants of it built here with one change each.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "base/input_file.hpp"
#include "rainfall/design_rainfall.hpp"
#include "rainfall/intensity_points.hpp"
#include "zev.h"

namespace {

using namespace zev::cli::rainfall;
using zev::cli::InputError;
using zev::cli::Storm;
using zev::cli::TextSource;

const std::string fixtureName = "irving.csv";  // as the messages of the in-memory copies name it

std::string irvingText()
{
    std::ifstream in(ZEV_RAINFALL_FIXTURES "/irving-tx-depth-pds.csv", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

Atlas14Table tableOf(const std::string &text, Estimate estimate = Estimate::expected)
{
    TextSource source(text, fixtureName);
    return readAtlas14(source, estimate);
}

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string joined(const std::vector<std::string> &lines, const std::string &end = "\n")
{
    std::string text;
    for (const std::string &line : lines)
        text += line + end;
    return text;
}

std::vector<std::string> cellsOf(const std::string &line)
{
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');)
        cells.push_back(cell);
    return cells;
}

std::string rowOf(const std::vector<std::string> &cells)
{
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i)
        line += (i == 0 ? "" : ",") + cells[i];
    return line;
}

// `text` with line `line` (from 1) changed by `edit`; an empty result removes the line.
std::string withLine(const std::string &text, std::size_t line,
                     const std::function<std::string(std::string)> &edit)
{
    std::vector<std::string> lines = linesOf(text);
    lines[line - 1] = edit(lines[line - 1]);
    if (lines[line - 1].empty())
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line - 1));
    return joined(lines);
}

std::string irvingWithLine(std::size_t line, const std::function<std::string(std::string)> &edit)
{
    return withLine(irvingText(), line, edit);
}

// The Irving file with cell `cell` (0: the duration, 4: the 10-year value) of line `line` set.
std::string irvingWithCell(std::size_t line, std::size_t cell, const std::string &value)
{
    return irvingWithLine(line, [&](std::string text) {
        std::vector<std::string> cells = cellsOf(text);
        cells[cell] = value;
        return rowOf(cells);
    });
}

// The Irving file with every value of its table written as `value(inches, minutes)`.
std::string irvingWithValues(const std::function<std::string(double, double)> &value)
{
    const Atlas14Table irving = tableOf(irvingText());
    std::vector<std::string> lines = linesOf(irvingText());
    for (std::size_t d = 0; d < irving.durations.size(); ++d) {
        const Atlas14Duration &duration = irving.durations[d];
        std::vector<std::string> cells = cellsOf(lines[duration.line - 1]);
        for (std::size_t c = 0; c < irving.columns.size(); ++c)
            cells[c + 1] = value(irving.columns[c].values[d], duration.minutes);
        lines[duration.line - 1] = rowOf(cells);
    }
    return joined(lines);
}

std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

// The Irving file as intensities, written in full (depth x 60 / minutes, to the last digit a
// double holds).
std::string irvingIntensities()
{
    return replaced(replaced(irvingWithValues([](double inches, double minutes) {
                                 return fmt::format("{}", inches * 60 / minutes);
                             }),
                             "(inches)", "(inches/hour)"),
                    "Precipitation depth", "Precipitation intensity");
}

void expectSameTable(const Atlas14Table &a, const Atlas14Table &b, double relative,
                     const std::string &what)
{
    EXPECT_EQ(a.source.location, b.source.location) << what;
    EXPECT_EQ(a.source.latitude, b.source.latitude) << what;
    EXPECT_EQ(a.source.longitude, b.source.longitude) << what;
    EXPECT_EQ(a.source.volume, b.source.volume) << what;
    EXPECT_EQ(a.source.series, b.source.series) << what;
    EXPECT_EQ(a.returnPeriodLine, b.returnPeriodLine) << what;
    ASSERT_EQ(a.durations.size(), b.durations.size()) << what;
    for (std::size_t d = 0; d < a.durations.size(); ++d) {
        EXPECT_EQ(a.durations[d].label, b.durations[d].label) << what;
        EXPECT_EQ(a.durations[d].minutes, b.durations[d].minutes) << what;
        EXPECT_EQ(a.durations[d].line, b.durations[d].line) << what;
    }
    ASSERT_EQ(a.columns.size(), b.columns.size()) << what;
    for (std::size_t c = 0; c < a.columns.size(); ++c) {
        EXPECT_EQ(a.columns[c].years, b.columns[c].years) << what;
        for (std::size_t d = 0; d < a.durations.size(); ++d)
            EXPECT_NEAR(a.columns[c].values[d], b.columns[c].values[d],
                        relative * a.columns[c].values[d])
                << what << ": " << a.columns[c].years << "-year " << a.durations[d].label;
    }
}

TEST(Atlas14File, IrvingEstimateAsDownloaded)
{
    const Atlas14Table t = readAtlas14File(ZEV_RAINFALL_FIXTURES "/irving-tx-depth-pds.csv");
    const Atlas14Source &s = t.source;
    EXPECT_EQ(s.volume, 11);
    EXPECT_EQ(s.version, "2");
    EXPECT_EQ(s.location, "Irving, Texas, USA");
    EXPECT_EQ(s.latitude, 32.8687);
    EXPECT_EQ(s.longitude, -96.9737);
    EXPECT_EQ(s.series, SeriesType::partialDuration);
    EXPECT_EQ(s.data, DataType::depth);
    EXPECT_EQ(s.units, FileUnits::inches);
    EXPECT_EQ(s.estimate, Estimate::expected);
    EXPECT_NE(s.file.find("irving-tx-depth-pds.csv"), std::string::npos);

    EXPECT_EQ(t.returnPeriodLine, 14u);
    const std::vector<std::int32_t> years{1, 2, 5, 10, 25, 50, 100, 200, 500, 1000};
    ASSERT_EQ(t.columns.size(), years.size());
    for (std::size_t c = 0; c < years.size(); ++c)
        EXPECT_EQ(t.columns[c].years, years[c]);
    ASSERT_EQ(t.durations.size(), 11u);  // 5-min to 2-day
    EXPECT_EQ(t.durations.front().label, "5-min");
    EXPECT_EQ(t.durations[5].label, "2-hr");
    EXPECT_EQ(t.durations[5].minutes, 120);
    EXPECT_EQ(t.durations.back().minutes, 2880);  // 2-day
    EXPECT_EQ(t.durations.back().line, 25u);
    EXPECT_EQ(t.columns[3].values[4], 2.50);   // 10-year, 60-min, line 19
    EXPECT_EQ(t.columns[9].values[10], 15.6);  // 1000-year, 2-day, line 25
}

// The Irving 10-year column (fourth value of lines 15 to 20), depths in inches: 5-min 0.693,
// 10-min 1.11, 15-min 1.38, 30-min 1.91, 60-min 2.50, 2-hr 3.14. Intensity = depth / hours:
// 8.316, 6.66, 5.52, 3.82, 2.50 and 1.57 in/hr; these stand in the table at 5, 10, 30, 60 and
// 120 min. The other two lie on the straight line in ln t, ln i between their neighbours:
//   20 min: 5.52 (3.82 / 5.52)^(ln(20/15) / ln(30/15)) = 5.52 x 0.692029^0.415037 = 4.737887
//   40 min: 3.82 (2.50 / 3.82)^(ln(40/30) / ln(60/30)) = 3.82 x 0.654450^0.415037 = 3.203651
TEST(DesignRainfall, IrvingTenYearSevenPointTable)
{
    const double expected[7] = {8.316, 6.66, 4.737887, 3.82, 3.203651, 2.50, 1.57};  // in/hr
    const DesignRainfall r = designRainfall(tableOf(irvingText()), 10, StormForm::table);
    EXPECT_EQ(r.storm.name, "10-year");
    EXPECT_EQ(r.storm.returnPeriod, 10);
    EXPECT_NE(r.storm.useIdfTable, 0);
    for (std::size_t k = 0; k < 7; ++k) {
        EXPECT_NEAR(r.storm.idfTable[k], expected[k], 5e-7) << idfTableMinutes[k] << " min";
        EXPECT_EQ(r.table[k], r.storm.idfTable[k]);
    }
    EXPECT_EQ(r.source.location, "Irving, Texas, USA");
}

// The fitted formula, evaluated by the library as the storm gives it, against the intensities
// worked here from the file's depths (depth x 60 / minutes) at 5, 10, 15, 30, 60 and 120 min.
TEST(DesignRainfall, IrvingFittedFormulaWithinItsStatedError)
{
    struct FitCase {
        std::int32_t years;
        std::size_t column;  // of the Irving table
        double bound;        // largest relative error the fit may leave
    };
    const FitCase cases[] = {{2, 1, 0.01}, {10, 3, 0.01}, {100, 6, 0.02}};
    const Atlas14Table irving = tableOf(irvingText());
    for (const FitCase &c : cases) {
        const DesignRainfall r = designRainfall(irving, c.years, StormForm::formula);
        const Storm &s = r.storm;
        EXPECT_EQ(s.useIdfTable, 0) << c.years;
        EXPECT_LT(r.fit.largestRelativeError, c.bound) << c.years;
        EXPECT_EQ(r.fit.points, 6u) << c.years;
        double largest = 0;
        for (std::size_t d = 0; d < 6; ++d) {
            const double minutes = irving.durations[d].minutes;
            const double fromFile = irving.columns[c.column].values[d] * 60 / minutes;
            const double fitted = zev_calcIntensity(s.idfCoeff1, minutes, s.idfCoeff2,
                                                    s.idfTimeOffset, s.idfExponent);
            largest = std::max(largest, std::abs(fitted - fromFile) / fromFile);
        }
        EXPECT_NEAR(largest, r.fit.largestRelativeError, 1e-12) << c.years;
    }
}

// Offsets off any round step, so that the search has to narrow down to them; one at 0, the end
// of the offsets searched.
TEST(FormulaFit, RecoversTheFormulaThatMadeThePoints)
{
    const IntensityFormula cases[] = {
        {60, 10.37, 0.8}, {120, 0, 0.7}, {40, 25.81, 0.9}, {95, 3.6, 1.1}};
    for (const IntensityFormula &f : cases) {
        std::vector<IntensityPoint> points;
        for (const double minutes : {5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 180.0})
            points.push_back(
                {minutes, f.coefficient / std::pow(minutes + f.timeOffset, f.exponent)});
        const FormulaFit fit = fittedFormula(points);
        const std::string what =
            fmt::format("{} / (t + {})^{}", f.coefficient, f.timeOffset, f.exponent);
        EXPECT_NEAR(fit.formula.coefficient, f.coefficient, 1e-6 * f.coefficient) << what;
        EXPECT_NEAR(fit.formula.timeOffset, f.timeOffset, 1e-6) << what;
        EXPECT_NEAR(fit.formula.exponent, f.exponent, 1e-8) << what;
        EXPECT_LT(fit.largestRelativeError, 1e-8) << what;
        EXPECT_EQ(fit.points, 6u) << what << ": 180 min lies outside 5 to 120";
    }
}

TEST(FormulaFit, RangeThatCannotBeFittedIsRefused)
{
    const std::vector<IntensityPoint> points = intensityPoints(tableOf(irvingText()), 10);
    EXPECT_EQ(fittedFormula(points, {5, 60}).points, 5u);
    for (const FitRange range : {FitRange{5, 10}, FitRange{60, 30}, FitRange{0, 120}})
        EXPECT_THROW(fittedFormula(points, range), zev::cli::UsageError)
            << range.shortest << " to " << range.longest;
}

// One change to the Irving file each, refused at the line to blame.
TEST(Atlas14File, BadFilesRefusedAtTheirLine)
{
    struct BadFile {
        const char *what;
        std::string text;
        std::uint32_t line;  // 0: the file as a whole
        const char *says;
        std::int32_t returnPeriod = 10;
        Estimate estimate = Estimate::expected;
    };
    const auto gone = [](const std::string &) { return std::string(); };
    const BadFile cases[] = {
        {"no return-period row", irvingWithLine(14, gone), 14,
         "a 5-min row outside a table: no \"by duration for ARI (years):\" row"},
        {"a row with fewer values than return periods",
         irvingWithLine(17, [](std::string l) { return l.substr(0, l.rfind(',')); }), 17,
         "9 values in the 15-min row for 10 return periods"},
        {"a row with more values than return periods",
         irvingWithLine(17, [](std::string l) { return l + ",2.90"; }), 17,
         "11 values in the 15-min row for 10 return periods"},
        {"a return period the file lacks", irvingText(), 14,
         "no 3-year return period: the file gives 1, 2, 5, 10, 25, 50, 100, 200, 500, 1000 years",
         3},
        {"no 15-min row", irvingWithLine(17, gone), 17, "no 15-min row before the 30-min row"},
        {"no 5-min row", irvingWithLine(15, gone), 15, "no 5-min row before the 10-min row"},
        {"no 2-hr row", irvingWithLine(20, gone), 20, "no 2-hr row before the 3-hr row"},
        {"a depth that is not a number", irvingWithCell(18, 4, "1.9l"), 18,
         "the 10-year value of the 30-min row must be a number above 0 (got \"1.9l\")"},
        {"a depth of 0", irvingWithCell(18, 4, "0"), 18,
         "the 10-year value of the 30-min row must be a number above 0"},
        {"a return period that is not a number", irvingWithCell(14, 4, "ten"), 14,
         "return period 4 must be a whole number of years above 0 (got \"ten\")"},
        {"intensity rising from 15 to 30 min", irvingWithCell(18, 4, "2.91"), 18,
         "the 10-year intensity at 30-min, 5.82 in/hr, is not below that at 15-min, 5.52 in/hr"},
        // The depth still grows (1.91 to 3.90 in) while the intensity rises (3.82 to 3.90 in/hr).
        {"depth growing, intensity rising", irvingWithCell(19, 4, "3.90"), 19,
         "the 10-year intensity at 60-min, 3.9 in/hr, is not below that at 30-min"},
        {"intensity rising in an intensities file",
         withLine(irvingIntensities(), 19,
                  [](std::string l) {
                      std::vector<std::string> cells = cellsOf(l);
                      cells[4] = "3.9";
                      return rowOf(cells);
                  }),
         19, "the 10-year intensity at 60-min, 3.9 in/hr, is not below that at 30-min, 3.82 in/hr"},
        {"durations out of order", irvingWithCell(17, 0, "10-min:"), 17,
         "10-min after 10-min: the durations must grow down the table"},
        {"no units on the first line",
         irvingWithLine(1, [](std::string) { return "Point precipitation frequency estimates"; }),
         0, "no units"},
        {"no series type", irvingWithLine(4, gone), 0, "no \"Time series type:\" line"},
        {"a bound the file does not hold", irvingText(), 0,
         "no table of the upper bound of the 90 % confidence interval", 10, Estimate::upperBound},
    };
    for (const BadFile &c : cases) {
        try {
            designRainfall(tableOf(c.text, c.estimate), c.returnPeriod, StormForm::table);
            ADD_FAILURE() << c.what << ": not refused";
        } catch (const InputError &e) {
            const std::string place =
                c.line == 0 ? fixtureName + ": " : fmt::format("{}:{}: ", fixtureName, c.line);
            EXPECT_EQ(std::string(e.what()).substr(0, place.size()), place) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
                << c.what << ": " << e.what();
            EXPECT_EQ(e.parts().file, fixtureName) << c.what;
            EXPECT_EQ(e.parts().line, c.line) << c.what;
        }
    }
}

TEST(Atlas14File, LineEndsQuotesAndByteOrderMarkReadAlike)
{
    const std::string irving = irvingText();
    std::vector<std::string> quoted;
    for (const std::string &line : linesOf(irving)) {
        std::vector<std::string> cells = cellsOf(line);
        for (std::string &cell : cells)
            cell = "\"" + cell + "\"";
        quoted.push_back(line.empty() ? line : rowOf(cells));
    }
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        const char *what;
        std::string text;
    } variants[] = {
        {"CRLF line ends", joined(linesOf(irving), "\r\n")},
        {"a byte-order mark", bom + irving},
        {"every cell quoted", joined(quoted)},
        {"all three", bom + joined(quoted, "\r\n")},
    };
    const Atlas14Table original = tableOf(irving);
    const DesignRainfall designed = designRainfall(original, 10, StormForm::formula);
    for (const auto &v : variants) {
        const Atlas14Table read = tableOf(v.text);
        expectSameTable(original, read, 0, v.what);
        const DesignRainfall r = designRainfall(read, 10, StormForm::formula);
        EXPECT_EQ(r.table, designed.table) << v.what;
        EXPECT_EQ(r.storm.idfCoeff1, designed.storm.idfCoeff1) << v.what;
        EXPECT_EQ(r.storm.idfTimeOffset, designed.storm.idfTimeOffset) << v.what;
        EXPECT_EQ(r.storm.idfExponent, designed.storm.idfExponent) << v.what;
    }
}

// The millimetre figures written to four significant digits: the inches read back agree within
// half a unit of the fourth digit, 5e-4 of the value.
TEST(Atlas14File, MetricFileGivesTheSameInches)
{
    const std::string metric = replaced(irvingWithValues([](double inches, double) {
                                            return fmt::format("{:.4g}", inches * 25.4);
                                        }),
                                        "(inches)", "(millimeters)");
    const Atlas14Table original = tableOf(irvingText());
    const Atlas14Table read = tableOf(metric);
    EXPECT_EQ(read.source.units, FileUnits::millimetres);
    EXPECT_EQ(unitConversion(read.source.units), "millimetres divided by 25.4 mm per inch");
    expectSameTable(original, read, 5e-4, "millimetres");
    const DesignRainfall inches = designRainfall(original, 10, StormForm::table);
    const DesignRainfall fromMm = designRainfall(read, 10, StormForm::table);
    for (std::size_t k = 0; k < 7; ++k)
        EXPECT_NEAR(fromMm.table[k], inches.table[k], 5e-4 * inches.table[k]);
}

// The same intensities, table and formula as from the depths.
TEST(Atlas14File, IntensityFileGivesTheSameAsTheDepthFile)
{
    const std::string intensities = irvingIntensities();
    const Atlas14Table depths = tableOf(irvingText());
    const Atlas14Table read = tableOf(intensities);
    EXPECT_EQ(read.source.data, DataType::intensity);
    for (const std::int32_t years : {1, 10, 1000}) {
        const std::vector<IntensityPoint> a = intensityPoints(depths, years);
        const std::vector<IntensityPoint> b = intensityPoints(read, years);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t d = 0; d < a.size(); ++d)
            EXPECT_NEAR(b[d].intensity, a[d].intensity, 1e-12 * a[d].intensity)
                << years << "-year " << a[d].minutes << " min";
        const DesignRainfall fromDepths = designRainfall(depths, years, StormForm::formula);
        const DesignRainfall fromIntensities = designRainfall(read, years, StormForm::formula);
        for (std::size_t k = 0; k < 7; ++k)
            EXPECT_NEAR(fromIntensities.table[k], fromDepths.table[k], 1e-12 * fromDepths.table[k]);
        EXPECT_NEAR(fromIntensities.fit.formula.exponent, fromDepths.fit.formula.exponent, 1e-6);
        EXPECT_NEAR(fromIntensities.fit.formula.timeOffset, fromDepths.fit.formula.timeOffset,
                    1e-6);
    }
}

// The estimates followed by the two bounds of their 90 % confidence interval (here the estimates
// scaled by 1.25 and 0.8), each under its heading: the estimates unless a bound is asked for.
TEST(Atlas14File, EstimatesOrTheBoundAskedFor)
{
    const std::vector<std::string> irving = linesOf(irvingText());
    const auto scaled = [&](double factor) {
        std::vector<std::string> rows(irving.begin() + 13, irving.begin() + 25);  // lines 14-25
        const std::vector<std::string> depths = linesOf(irvingWithValues(
            [&](double inches, double) { return fmt::format("{}", inches * factor); }));
        std::copy(depths.begin() + 14, depths.begin() + 25, rows.begin() + 1);
        return rows;
    };
    std::vector<std::string> lines(irving.begin(), irving.begin() + 25);
    for (const auto &[heading, factor] :
         {std::pair{"Upper bound of the 90% confidence interval", 1.25},
          std::pair{"Lower bound of the 90% confidence interval", 0.8}}) {
        lines.push_back("");
        lines.push_back(heading);
        const std::vector<std::string> rows = scaled(factor);
        lines.insert(lines.end(), rows.begin(), rows.end());
    }
    lines.insert(lines.end(), irving.begin() + 25, irving.end());
    const std::string text = joined(lines);
    const Atlas14Table original = tableOf(irvingText());
    const struct {
        Estimate estimate;
        double factor;
        std::uint32_t line;  // of its return periods
    } tables[] = {{Estimate::expected, 1, 14},
                  {Estimate::upperBound, 1.25, 28},
                  {Estimate::lowerBound, 0.8, 42}};
    for (const auto &t : tables) {
        const Atlas14Table read = tableOf(text, t.estimate);
        EXPECT_EQ(read.source.estimate, t.estimate);
        EXPECT_EQ(read.returnPeriodLine, t.line);
        ASSERT_EQ(read.columns.size(), original.columns.size());
        for (std::size_t c = 0; c < read.columns.size(); ++c)
            for (std::size_t d = 0; d < read.durations.size(); ++d)
                EXPECT_NEAR(read.columns[c].values[d], t.factor * original.columns[c].values[d],
                            1e-12)
                    << t.line;
    }
}

TEST(Atlas14File, AnnualMaximumSeries)
{
    const Atlas14Table read = tableOf(replaced(irvingText(), "Partial duration", "Annual maximum"));
    EXPECT_EQ(read.source.series, SeriesType::annualMaximum);
}

}  // namespace
