#include "interchange/gdal_support.hpp"

#include <cmath>

#include <cpl_error.h>

#include "base/units.hpp"

namespace zev::cli {

namespace {

// A unit this close to the international foot is a foot: the US survey foot differs by 2 ppm.
constexpr double footToleranceMetres = 1e-5;

}  // namespace

std::string lastGdalError()
{
    const std::string msg = CPLGetLastErrorMsg();
    return msg.empty() ? std::string("GDAL gave no reason") : msg;
}

QuietGdal::QuietGdal()
{
    GDALAllRegister();
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
}

QuietGdal::~QuietGdal() { CPLPopErrorHandler(); }

std::optional<double> crsUnitsPerPlanFoot(const OGRSpatialReference &srs)
{
    if (!srs.IsProjected())
        return std::nullopt;
    const double metresPerUnit = srs.GetLinearUnits();
    if (std::abs(metresPerUnit - metresPerFoot) < footToleranceMetres)
        return 1.0;
    return metresPerFoot / metresPerUnit;
}

}  // namespace zev::cli
