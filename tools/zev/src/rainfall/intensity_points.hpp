// Intensity against duration for one return period of a precipitation-frequency table, and the
// library's seven-point table read from it.
//
// Atlas 14 gives durations of 5, 10, 15, 30 and 60 min and 2 hr (and longer); the library's table
// holds 5, 10, 20, 30, 40, 60 and 120 min. The points in between are interpolated on a straight
// line in log(duration) and log(intensity): intensity-duration curves are close to power laws, so
// a straight line there follows the curve where a straight line in the plain values would sag
// below it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "rainfall/atlas14_file.hpp"
#include "zev.h"

namespace zev::cli::rainfall {

// The durations of the library's seven-point intensity table, min.
inline constexpr std::array<double, 7> idfTableMinutes ZEV_IDF_TABLE_MINUTES;

struct IntensityPoint {
    double minutes;
    double intensity;  // in/hr, the average over the duration
};

// The intensities of the `returnPeriod`-year column at every duration of the table, shortest
// first: the file's intensities, or its depths divided by the durations in hours. Throws
// InputError, at the line of the return periods, when the file has no such column.
std::vector<IntensityPoint> intensityPoints(const Atlas14Table &table, std::int32_t returnPeriod);

// The intensity at `minutes`, on the straight line in log-log between the two points around it;
// a point's own intensity at its duration. `minutes` must lie within the points' durations.
double logLogIntensity(std::span<const IntensityPoint> points, double minutes);

// In/hr at idfTableMinutes, from points that span 5 to 120 min.
std::array<double, 7> sevenPointTable(std::span<const IntensityPoint> points);

}  // namespace zev::cli::rainfall
