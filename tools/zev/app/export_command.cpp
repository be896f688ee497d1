#include "export_command.hpp"

namespace zev::cli {

void addExportOptions(CLI::App &command, ExportOutputs &out)
{
    command.add_option("--swmm", out.swmm, "Write an EPA SWMM 5.2 input file (.inp)");
    command.add_option("--gpkg", out.gpkg,
                       "Write manholes and sewers as GeoPackage layers (needs plan coordinates)");
    command.add_option("--geojson", out.geojson,
                       "Write manholes and sewers as GeoJSON in longitude and latitude (needs plan "
                       "coordinates and \"crs\")");
    command.add_option("--dxf", out.dxf,
                       "Write the plan and a profile sheet per path as a DXF drawing (feet)");
    command.add_option("--landxml", out.landxml,
                       "Write the network as a LandXML 1.2 pipe network (needs plan coordinates)");
}

std::optional<std::string> missingExportOutputs(const ExportOutputs &out)
{
    if (out.swmm.empty() && out.gpkg.empty() && out.geojson.empty() && out.dxf.empty() &&
        out.landxml.empty())
        return "export: give --swmm FILE.inp, --gpkg FILE, --geojson FILE, --dxf FILE, "
               "--landxml FILE or several";
    return std::nullopt;
}

void addImportOptions(CLI::App &command, ImportFiles &files)
{
    command
        .add_option("MODEL", files.model,
                    "SWMM input file (.inp), LandXML pipe network (.xml), or a GIS dataset (GeoPackage, Shapefile, GeoJSON) "
                    "with --manholes and --sewers")
        ->required();
    command.add_option("-o,--output", files.project, "The zev project to write (JSON)")->required();
    command.add_option("--manholes", files.manholes,
                       "GIS: the layer of manholes (points); \"\" for the dataset's only layer");
    command.add_option("--sewers", files.sewers,
                       "GIS: the layer of sewers (lines); \"\" for the dataset's only layer");
    command.add_option("--map", files.fieldMap,
                       "GIS: FIELD=zevField, the attribute FIELD holds zevField (an input of the "
                       "record, id, name, or a sewer's from and to); repeat for each");
    command.add_option("--snap", files.snapFt,
                       "GIS: how far a line's end may lie from its manhole, ft (default 1)");
    command.add_flag("-q,--quiet", files.quiet,
                     "Print nothing but errors: no summary of what was made");
}

}  // namespace zev::cli
