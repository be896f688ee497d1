// The designed network as GIS layers through GDAL/OGR: manholes as points, sewers as lines from
// each manhole to the one it drains to, every input and result field of the element records as a
// typed attribute by its name. Built only where GDAL is; elsewhere these exports are refused.
//
//   GeoPackage: layers "manholes", "sewers" and "system" (one row of the parameter block), in the
//               project's coordinate system with the plan coordinates as they are.
//   GeoJSON:    one FeatureCollection "network" of both, as RFC 7946 has it: longitude and
//               latitude on WGS 84, reprojected by GDAL from the project's coordinate system;
//               the plan coordinates kept as the attributes "x" and "y" (ft).
#pragma once

#include <filesystem>

#include "design/design_run.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace zev::cli {

enum class GisFormat { geoPackage, geoJson };

// Whether this build can write GIS layers.
bool gisExportsBuilt();

// Throws InputError when the layers cannot be written: no GDAL in this build, no plan
// coordinates, or for GeoJSON no coordinate system to reproject from.
void checkGisExportPossible(const Project &project, bool geoJson);

// Throws OutputError when the file cannot be written.
void writeGisLayers(const std::filesystem::path &file, GisFormat format, const Project &project,
                    const NetworkOrder &order, const DesignResult &result);

}  // namespace zev::cli
