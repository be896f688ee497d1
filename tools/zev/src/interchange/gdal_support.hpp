// GDAL/OGR as the GIS interchange uses it: GDAL's own messages kept quiet and reported by the
// caller, datasets closed when they go out of scope, and the length unit of a coordinate system
// against the plan's feet. Built only where GDAL is.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <gdal_priv.h>
#include <ogr_spatialref.h>

namespace zev::cli {

// GDAL's message for the latest failure, or words saying it gave none.
std::string lastGdalError();

// OGR's own error handler prints; the host reports GDAL's message itself.
class QuietGdal {
public:
    QuietGdal();
    ~QuietGdal();
    QuietGdal(const QuietGdal &) = delete;
    QuietGdal &operator=(const QuietGdal &) = delete;
};

struct DatasetCloser {
    void operator()(GDALDataset *d) const { GDALClose(d); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

// Plan coordinates are in ft. In a projected system measured in feet (international or US
// survey) they are its coordinates as they stand, 1 unit per foot; in one measured in metres,
// 0.3048 units per foot. None for a system that is not projected (longitude and latitude).
std::optional<double> crsUnitsPerPlanFoot(const OGRSpatialReference &srs);

}  // namespace zev::cli
