// Units of design rainfall: precipitation-frequency files give depths (in or mm) or average
// intensities (in/hr or mm/hr) over durations from minutes to days; the library takes intensities
// in in/hr at durations in minutes.
#pragma once

namespace zev::cli::rainfall {

inline constexpr double millimetresPerInch = 25.4;  // exactly, by the international inch
inline constexpr double minutesPerHour = 60.0;
inline constexpr double minutesPerDay = 1440.0;

inline constexpr double millimetresToInches(double mm) { return mm / millimetresPerInch; }

// Average intensity, in/hr, of a storm that drops `depth` inches in `minutes`.
inline constexpr double averageIntensity(double depth, double minutes)
{
    return depth / (minutes / minutesPerHour);
}

}  // namespace zev::cli::rainfall
