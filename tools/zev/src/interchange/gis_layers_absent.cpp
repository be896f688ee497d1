// This build has no GDAL: the GIS exports are refused with a message that says how to get them.
#include "interchange/gis_layers.hpp"

#include "base/errors.hpp"

namespace zev::cli {

bool gisExportsBuilt() { return false; }

void checkGisExportPossible(const Project &, bool)
{
    throw InputError("this zev was built without GDAL, so it cannot write GIS layers (--gpkg, "
                     "--geojson): install GDAL's development files (Debian: libgdal-dev) and build "
                     "again; --swmm works without it");
}

void writeGisLayers(const std::filesystem::path &, GisFormat, const Project &project,
                    const NetworkOrder &, const DesignResult &)
{
    checkGisExportPossible(project, false);
}

}  // namespace zev::cli
