#include "rainfall/atlas14_file.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "base/printable.hpp"
#include "project/project.hpp"
#include "rainfall/csv_rows.hpp"
#include "rainfall/rainfall_units.hpp"

namespace zev::cli::rainfall {

namespace {

// An estimate for one point is some 4 KB with its confidence bounds; a file a thousand times
// larger is something else.
constexpr std::uint64_t largestFileBytes = std::uint64_t{4} << 20;
// A cell holds a number, a duration or a header line; none comes near this many bytes.
constexpr std::size_t longestCell = 1024;

constexpr std::string_view returnPeriodRowStart = "by duration for";  // "... ARI (years):"
constexpr std::string_view returnPeriodField = "by duration for ARI (years):";
constexpr std::string_view returnPeriodRowName = "\"by duration for ARI (years):\"";

// The durations from 5 min to 2 hr that every Atlas 14 table gives. The seven-point table of the
// library (5 to 120 min) is interpolated between them and the formula is fitted to them, so a
// table without one of them cannot give the design rainfall.
struct RequiredDuration {
    std::string_view label;
    double minutes;
};
constexpr std::array<RequiredDuration, 6> requiredDurations{
    {{"5-min", 5}, {"10-min", 10}, {"15-min", 15}, {"30-min", 30}, {"60-min", 60}, {"2-hr", 120}}};

std::string lowered(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != text.npos; }

// The minutes of a duration cell ("5-min:", "2-hr:", "60-day:"); none for any other cell.
std::optional<double> durationMinutes(std::string_view cell)
{
    std::string text = lowered(trimmedCell(cell));
    if (text.ends_with(':'))
        text.pop_back();
    int count = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (ec != std::errc{} || count <= 0)
        return std::nullopt;
    const std::string_view unit = std::string_view(text).substr(
        static_cast<std::size_t>(end - text.data()));
    if (unit == "-min")
        return count;
    if (unit == "-hr")
        return count * minutesPerHour;
    if (unit == "-day")
        return count * minutesPerDay;
    return std::nullopt;
}

std::string durationLabel(std::string_view cell)
{
    std::string_view label = trimmedCell(cell);
    if (label.ends_with(':'))
        label.remove_suffix(1);
    return std::string(label);
}

// A number that takes the whole of `text`; none otherwise.
template <class Number> std::optional<Number> wholeNumber(std::string_view text)
{
    Number value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The number a header value starts with: "32.8687 Degree" gives 32.8687.
std::optional<double> leadingNumber(std::string_view text)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The units of the values, from the parentheses of the file's first line.
struct ValueUnits {
    FileUnits length;
    DataType data;
};
std::optional<ValueUnits> unitsNamed(std::string_view name)
{
    const std::string n = lowered(trimmedCell(name));
    if (n == "inches" || n == "in")
        return ValueUnits{FileUnits::inches, DataType::depth};
    if (n == "inches/hour" || n == "in/hr")
        return ValueUnits{FileUnits::inches, DataType::intensity};
    if (n == "millimeters" || n == "millimetres" || n == "mm")
        return ValueUnits{FileUnits::millimetres, DataType::depth};
    if (n == "millimeters/hour" || n == "millimetres/hour" || n == "mm/hour" || n == "mm/hr")
        return ValueUnits{FileUnits::millimetres, DataType::intensity};
    return std::nullopt;
}

std::string_view dataTypeName(DataType data)
{
    return data == DataType::depth ? "depth" : "intensity";
}

std::string_view estimateName(Estimate estimate)
{
    switch (estimate) {
    case Estimate::upperBound: return "the upper bound of the 90 % confidence interval";
    case Estimate::lowerBound: return "the lower bound of the 90 % confidence interval";
    case Estimate::expected: break;
    }
    return "the estimates";
}

// The table a heading introduces; none for a line that names none.
std::optional<Estimate> estimateHeaded(std::string_view text)
{
    const std::string t = lowered(text);
    if (contains(t, "upper bound"))
        return Estimate::upperBound;
    if (contains(t, "lower bound"))
        return Estimate::lowerBound;
    if (contains(t, "estimates"))
        return Estimate::expected;
    return std::nullopt;
}

// Reads the rows in order: the header, then the tables, keeping the one asked for.
class Atlas14Reader {
public:
    Atlas14Reader(std::string file, Estimate wanted)
    {
        table_.source.file = std::move(file);
        table_.source.estimate = wanted;
    }

    void read(const CsvRow &row)
    {
        const std::string_view first = trimmedCell(row.cells.front());
        if (lowered(first).starts_with(returnPeriodRowStart))
            startTable(row);
        else if (const auto minutes = durationMinutes(first))
            durationRow(row, *minutes);
        else
            textRow(row);
    }

    Atlas14Table finish()
    {
        if (state_ == State::reading)
            closeTable();
        const Atlas14Source &s = table_.source;
        if (table_.columns.empty()) {
            if (s.estimate == Estimate::expected)
                fail(0, "",
                     fmt::format("no {} row: not a point precipitation-frequency estimate",
                                 returnPeriodRowName));
            fail(0, "",
                 fmt::format("no table of {}: the server writes the confidence bounds only "
                             "when they are asked for",
                             estimateName(s.estimate)));
        }
        if (!units_)
            fail(0, "",
                 "no units: the first line names them, as in \"Point precipitation frequency "
                 "estimates (inches)\"");
        if (!series_)
            fail(0, "",
                 "no \"Time series type:\" line: partial-duration and annual-maximum estimates "
                 "differ, and the design must say which it used");
        return std::move(table_);
    }

private:
    enum class State { header, reading, skipping, between };

    [[noreturn]] void fail(std::uint32_t line, std::string_view field,
                           const std::string &what) const
    {
        const std::string &file = table_.source.file;
        throw InputError(fmt::format("{}: {}", placeText(file, {line, 0}), what),
                         MessageParts{file, line, 0, {}, {}, std::string(field)});
    }

    void textRow(const CsvRow &row)
    {
        // A header line holds commas of its own ("Irving, Texas, USA"): put it back together as
        // the server writes it, a comma and a space between the parts.
        std::string text;
        for (const std::string &cell : row.cells)
            text.append(text.empty() ? "" : ", ").append(trimmedCell(cell));
        const std::string_view line = trimmedCell(text);
        if (state_ == State::reading)
            closeTable();
        if (state_ != State::header)
            state_ = State::between;
        if (const auto headed = estimateHeaded(line))
            heading_ = headed;
        if (state_ == State::header)
            headerLine(line, row.line, firstLine_);
        firstLine_ = false;
    }

    void headerLine(std::string_view line, std::uint32_t at, bool first)
    {
        Atlas14Source &s = table_.source;
        if (first) {
            const auto open = line.rfind('(');
            const auto close = line.rfind(')');
            if (open != line.npos && close != line.npos && close > open) {
                const std::string_view name = line.substr(open + 1, close - open - 1);
                units_ = unitsNamed(name);
                if (!units_)
                    fail(at, "units",
                         fmt::format("units {} unknown: inches, inches/hour, millimeters or "
                                     "millimeters/hour",
                                     quotedExcerpt(name)));
                s.units = units_->length;
                s.data = units_->data;
            }
            return;
        }
        if (lowered(line).starts_with("noaa atlas 14")) {
            const std::string l = lowered(line);
            if (const auto v = l.find("volume "); v != l.npos)
                if (const auto n = leadingNumber(std::string_view(l).substr(v + 7)))
                    s.volume = static_cast<int>(*n);
            if (const auto v = l.find("version "); v != l.npos)
                s.version = std::string(trimmedCell(line.substr(v + 8)));
            return;
        }
        const auto colon = line.find(':');
        if (colon == line.npos)
            return;
        const std::string key = lowered(trimmedCell(line.substr(0, colon)));
        const std::string_view value = trimmedCell(line.substr(colon + 1));
        const std::string shownKey(trimmedCell(line.substr(0, colon)));
        if (key == "data type") {
            const std::string v = lowered(value);
            const DataType data = contains(v, "intensity") ? DataType::intensity : DataType::depth;
            if (!contains(v, "intensity") && !contains(v, "depth"))
                fail(at, shownKey,
                     fmt::format("data type {} unknown: precipitation depth or intensity",
                                 quotedExcerpt(value)));
            if (units_ && units_->data != data)
                fail(at, shownKey,
                     fmt::format("data type {} where line 1 gives the units of a {}",
                                 quotedExcerpt(value), dataTypeName(units_->data)));
            s.data = data;
        } else if (key == "time series type") {
            const std::string v = lowered(value);
            if (contains(v, "partial"))
                series_ = SeriesType::partialDuration;
            else if (contains(v, "annual"))
                series_ = SeriesType::annualMaximum;
            else
                fail(at, shownKey,
                     fmt::format("time series type {} unknown: partial duration or annual maximum",
                                 quotedExcerpt(value)));
            s.series = *series_;
        } else if (key.starts_with("location name")) {
            s.location = printable(value);
        } else if (key == "latitude" || key == "longitude") {
            const auto degrees = leadingNumber(value);
            if (!degrees)
                fail(at, shownKey,
                     fmt::format("{} must be a number of degrees (got {})", shownKey,
                                 quotedExcerpt(value)));
            (key == "latitude" ? s.latitude : s.longitude) = degrees;
        }
    }

    void startTable(const CsvRow &row)
    {
        if (state_ == State::reading)
            closeTable();
        // A table without a heading of its own is the estimates when it comes first; a later
        // one is passed over, unless a bound is asked for and it might be that bound.
        const bool unheaded = !heading_ && state_ != State::header;
        const Estimate kind = heading_.value_or(Estimate::expected);
        heading_.reset();
        if (unheaded && table_.source.estimate != Estimate::expected)
            fail(row.line, returnPeriodField,
                 "a table with no heading saying whether it holds the upper or the lower bound");
        if (unheaded) {
            state_ = State::skipping;
            return;
        }
        if (kind != table_.source.estimate) {
            state_ = State::skipping;
            return;
        }
        if (!table_.columns.empty())
            fail(row.line, returnPeriodField,
                 fmt::format("a second table of {} (the first starts on line {})",
                             estimateName(kind), table_.returnPeriodLine));
        table_.returnPeriodLine = row.line;
        const std::size_t count = valueCount(row);
        for (std::size_t i = 1; i <= count; ++i) {
            const std::string_view cell = trimmedCell(row.cells[i]);
            // Annual exceedance probabilities may be written "1/10".
            const std::string_view years = cell.starts_with("1/") ? cell.substr(2) : cell;
            const auto n = wholeNumber<std::int32_t>(years);
            if (!n || *n <= 0)
                fail(row.line, returnPeriodField,
                     fmt::format("return period {} must be a whole number of years above 0 "
                                 "(got {})",
                                 i, quotedExcerpt(cell)));
            for (const Atlas14Column &c : table_.columns)
                if (c.years == *n)
                    fail(row.line, returnPeriodField,
                         fmt::format("the {}-year return period appears twice", *n));
            table_.columns.push_back({*n, {}});
        }
        if (table_.columns.empty())
            fail(row.line, returnPeriodField, "no return periods");
        state_ = State::reading;
    }

    void durationRow(const CsvRow &row, double minutes)
    {
        const std::string label = durationLabel(row.cells.front());
        if (state_ == State::skipping)
            return;
        if (state_ != State::reading)
            fail(row.line, label,
                 fmt::format("a {} row outside a table: no {} row before it names the return "
                             "periods of its values",
                             label, returnPeriodRowName));
        if (!table_.durations.empty() && minutes <= table_.durations.back().minutes)
            fail(row.line, label,
                 fmt::format("{} after {}: the durations must grow down the table", label,
                             table_.durations.back().label));
        const std::size_t count = valueCount(row);
        if (count != table_.columns.size())
            fail(row.line, label,
                 fmt::format("{} values in the {} row for {} return periods (line {})", count,
                             label, table_.columns.size(), table_.returnPeriodLine));
        for (std::size_t i = 0; i < count; ++i) {
            Atlas14Column &column = table_.columns[i];
            const std::string_view cell = trimmedCell(row.cells[i + 1]);
            const auto value = wholeNumber<double>(cell);
            if (!value || !std::isfinite(*value) || *value <= 0)
                fail(row.line, label,
                     fmt::format("the {}-year value of the {} row must be a number above 0 "
                                 "(got {})",
                                 column.years, label, quotedExcerpt(cell)));
            const double v = table_.source.units == FileUnits::millimetres
                                 ? millimetresToInches(*value)
                                 : *value;
            if (!column.values.empty())
                requireFallingIntensity(column, v, minutes, row.line, label);
            column.values.push_back(v);
        }
        table_.durations.push_back({label, minutes, row.line});
    }

    // Intensity falls as the duration grows, at every return period; a table where it does not
    // holds a typing error or values from another column.
    void requireFallingIntensity(const Atlas14Column &column, double value, double minutes,
                                 std::uint32_t line, const std::string &label) const
    {
        const Atlas14Duration &before = table_.durations.back();
        const bool depths = table_.source.data == DataType::depth;
        const double shorter =
            depths ? averageIntensity(column.values.back(), before.minutes) : column.values.back();
        const double longer = depths ? averageIntensity(value, minutes) : value;
        if (!(longer < shorter))
            fail(line, label,
                 fmt::format("the {}-year intensity at {}, {:.4g} in/hr, is not below that at {}, "
                             "{:.4g} in/hr: intensity must fall as the duration grows",
                             column.years, label, longer, before.label, shorter));
    }

    // A table must give every duration from 5 min to 2 hr.
    void closeTable()
    {
        state_ = State::between;
        for (const RequiredDuration &r : requiredDurations) {
            const auto &d = table_.durations;
            const auto found = std::find_if(d.begin(), d.end(), [&](const Atlas14Duration &x) {
                return x.minutes >= r.minutes;
            });
            if (found != d.end() && found->minutes == r.minutes)
                continue;
            const std::string why = "the design rainfall needs every duration from 5 min to 2 hr";
            if (d.empty())
                fail(table_.returnPeriodLine, returnPeriodField,
                     fmt::format("no duration rows after the {} row", returnPeriodRowName));
            if (found == d.end())
                fail(d.back().line, r.label,
                     fmt::format("the table ends at {}: no {} row; {}", d.back().label, r.label,
                                 why));
            fail(found->line, r.label,
                 fmt::format("no {} row before the {} row; {}", r.label, found->label, why));
        }
    }

    // Cells after the first, without the empty ones a spreadsheet leaves at the end of a row.
    static std::size_t valueCount(const CsvRow &row)
    {
        std::size_t n = row.cells.size();
        while (n > 1 && trimmedCell(row.cells[n - 1]).empty())
            --n;
        return n - 1;
    }

    Atlas14Table table_;
    State state_ = State::header;
    bool firstLine_ = true;
    std::optional<Estimate> heading_;  // named by the latest heading since the last table began
    std::optional<ValueUnits> units_;
    std::optional<SeriesType> series_;
};

}  // namespace

std::string unitConversion(FileUnits units)
{
    if (units == FileUnits::millimetres)
        return fmt::format("millimetres divided by {:g} mm per inch", millimetresPerInch);
    return "none (the file is in inches)";
}

Atlas14Table readAtlas14(ByteSource &source, Estimate estimate)
{
    Atlas14Reader reader(source.name(), estimate);
    for (const CsvRow &row : csvRows(
             source, {largestFileBytes, longestCell, "a point precipitation-frequency estimate"}))
        reader.read(row);
    return reader.finish();
}

Atlas14Table readAtlas14File(const std::filesystem::path &file, Estimate estimate)
{
    InputFile input = InputFile::open(file);
    return readAtlas14(input, estimate);
}

}  // namespace zev::cli::rainfall
