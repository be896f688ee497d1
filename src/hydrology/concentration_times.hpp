// Times of concentration (min) and the small rational-method formulas. Lengths ft, slopes ft/ft,
// velocities ft/s.
#pragma once

namespace zev::hydrology {

double initialFlowTime(double runoffCoeff, double overlandLengthFt, double overlandSlope) noexcept;
double flowTravelTime(double lengthFt, double velocity) noexcept;
double regionalTc(double flowPathLengthFt) noexcept;
double minimumTc(double runoffCoeff, double urbanLimit) noexcept;
double timeOfConcentration(double t1, double t2, double minTc, double regionalTc, double a,
                           double b) noexcept;
double cappedOverlandLength(double lengthFt, double maxLengthFt) noexcept;
double channelLength(double totalLengthFt, double overlandLengthFt) noexcept;
double conveyanceCoeff(double x) noexcept;
double tpValue(double x, double percent) noexcept;
double rationalFlow(double c, double i, double a) noexcept;

}  // namespace zev::hydrology
