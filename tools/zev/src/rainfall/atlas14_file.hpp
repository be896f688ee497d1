// Point precipitation-frequency estimates of NOAA Atlas 14, as the agency's data server writes them
// (its "CSV" download):
//
//   Point precipitation frequency estimates (inches)        (inches/hour, millimeters, ...)
//   NOAA Atlas 14 Volume 11 Version 2
//   Data type: Precipitation depth                          (or Precipitation intensity)
//   Time series type: Partial duration                      (or Annual maximum)
//   Location name (ESRI Maps): Irving, Texas, USA
//   Latitude: 32.8687 Degree
//   Longitude: -96.9737 Degree
//   ...
//   PRECIPITATION FREQUENCY ESTIMATES
//   by duration for ARI (years):, 1,2,5,10,25,50,100,200,500,1000
//   5-min:, 0.421,0.489,0.601,...                           (one value per return period)
//   ...                                                      (10-min to 60-day)
//
// optionally followed by the upper and the lower bound of the 90 % confidence interval, each under
// a heading of its own with its own "by duration for ARI" row. Line ends CRLF or LF, cells quoted
// or not, a byte-order mark or none: the server and the spreadsheets engineers pass the file
// through write all of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/input_file.hpp"

namespace zev::cli::rainfall {

enum class SeriesType { partialDuration, annualMaximum };
enum class DataType { depth, intensity };  // values in in, or in in/hr
// The length unit the file is written in. What the reader returns is always in inches (depths)
// or in/hr (intensities): millimetres are divided by millimetresPerInch as they are read.
enum class FileUnits { inches, millimetres };
// Which table of the file: the estimates, or a bound of their 90 % confidence interval.
enum class Estimate { expected, upperBound, lowerBound };

// What the file says about itself, and which of its tables was read.
struct Atlas14Source {
    std::string file;                 // as messages show it (escaped)
    std::optional<int> volume;        // of the atlas: 11 for Texas
    std::string version;              // of that volume, as written ("2")
    std::string location;             // "Irving, Texas, USA"; empty when the file names none
    std::optional<double> latitude;   // degrees north
    std::optional<double> longitude;  // degrees east (negative in the United States)
    SeriesType series = SeriesType::partialDuration;
    DataType data = DataType::depth;
    FileUnits units = FileUnits::inches;
    Estimate estimate = Estimate::expected;
};

// One duration of the table, as the file lists it.
struct Atlas14Duration {
    std::string label;  // "15-min", "2-hr", "60-day", as written, without the colon
    double minutes;
    std::uint32_t line;  // of its row
};

// One return period's column: a value per duration, in the order of Atlas14Table::durations.
struct Atlas14Column {
    std::int32_t years;
    std::vector<double> values;  // in (depths) or in/hr (intensities)
};

struct Atlas14Table {
    Atlas14Source source;
    std::uint32_t returnPeriodLine = 0;      // line of the "by duration for ARI" row
    std::vector<Atlas14Duration> durations;  // shortest first
    std::vector<Atlas14Column> columns;      // in the order the file lists the return periods
};

// How the values were brought to inches, in words for a report: "none (the file is in inches)"
// or "millimetres divided by 25.4 mm per inch".
std::string unitConversion(FileUnits units);

// The table `estimate` of the file in `source`. Refused with InputError, the message starting
// "file:line:" where a line is to blame: a file with no "by duration for ARI" row, a row of fewer
// or more values than return periods, a value that is not a number above 0, a duration from 5 min
// to 2 hr missing, durations out of order, intensities that do not fall as the duration grows, a
// header without its units or series type, a file larger than any such estimate.
Atlas14Table readAtlas14(ByteSource &source, Estimate estimate = Estimate::expected);

// The same, from a file the user named. Throws InputError.
Atlas14Table readAtlas14File(const std::filesystem::path &file,
                             Estimate estimate = Estimate::expected);

}  // namespace zev::cli::rainfall
