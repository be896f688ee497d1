// GIS layers through GDAL/OGR.
#include "interchange/gis_layers.hpp"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include "base/errors.hpp"
#include "base/printable.hpp"
#include "interchange/gdal_support.hpp"
#include "interchange/gis_fields.hpp"
#include "project/field_tables.hpp"
#include "project/materials.hpp"
#include "results/sewer_quantities.hpp"

namespace zev::cli {

namespace {

constexpr const char *manholesLayer = manholesLayerName;
constexpr const char *sewersLayer = sewersLayerName;
constexpr const char *systemLayer = "system";
constexpr const char *networkLayer = "network";  // GeoJSON: both, in one FeatureCollection

bool allPlanned(const Project &project)
{
    return !project.elements.empty() &&
           std::all_of(project.elements.begin(), project.elements.end(),
                       [](const ElementInput &e) { return e.at.has_value(); });
}

// The project's coordinate system, with x as easting whatever the authority's axis order.
OGRSpatialReference projectCrs(std::int32_t epsg)
{
    OGRSpatialReference srs;
    if (srs.importFromEPSG(epsg) != OGRERR_NONE)
        throw InputError(
            fmt::format("the project's \"crs\" EPSG:{} is not a coordinate system GDAL "
                        "knows: {}",
                        epsg, lastGdalError()));
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return srs;
}

// The scale from plan feet to the project's coordinate system, which must be projected.
double projectUnitsPerPlanFoot(const OGRSpatialReference &srs, std::int32_t epsg)
{
    const std::optional<double> scale = crsUnitsPerPlanFoot(srs);
    if (!scale)
        throw InputError(fmt::format("the project's \"crs\" EPSG:{} is not a projected coordinate "
                                     "system: plan coordinates in ft need one measured in feet or "
                                     "metres",
                                     epsg));
    return *scale;
}

void addField(OGRLayer &layer, const std::string &name, OGRFieldType type)
{
    OGRFieldDefn field(name.c_str(), type);
    if (layer.CreateField(&field) != OGRERR_NONE)
        throw OutputError(fmt::format("the field {} cannot be made: {}", name, lastGdalError()));
}

OGRFieldType ogrType(FieldType t) { return t == FieldType::integer ? OFTInteger : OFTReal; }

// The attributes of record fields, FlowStates as "<state>_<field>" (fullState_velocity).
template <typename Visit> void forEachAttribute(bool manhole, Visit visit)
{
    for (const FieldInfo &f : elementFields()) {
        if (f.name == "id" || isManholeField(f) != manhole)
            continue;
        if (f.type == FieldType::flowState) {
            for (const FieldInfo &s : flowStateFields())
                visit(fmt::format("{}_{}", f.name, s.name), FieldType::real, f.offset + s.offset);
        } else {
            visit(std::string(f.name), f.type, f.offset);
        }
    }
}

void addIdentityFields(OGRLayer &layer)
{
    addField(layer, "id", OFTInteger);
    addField(layer, "name", OFTString);
    addField(layer, "parent", OFTInteger);
    addField(layer, "x", OFTReal);  // ft, plan coordinates as the project gives them
    addField(layer, "y", OFTReal);
}

// `withMaterial`: the sewers' material as a text attribute, where any element names one.
void addRecordFields(OGRLayer &layer, bool manhole, bool withMaterial = false)
{
    forEachAttribute(manhole, [&](const std::string &name, FieldType t, std::size_t) {
        addField(layer, name, ogrType(t));
    });
    if (manhole)
        return;
    for (const std::string_view name : sewerEndFieldNames)
        addField(layer, std::string(name), OFTReal);
    if (withMaterial)
        addField(layer, materialAttributeName, OFTString);
}

void setIdentity(OGRFeature &f, const ElementInput &e, const std::int32_t *parent)
{
    f.SetField("id", e.record.id);
    if (!e.name.empty())
        f.SetField("name", e.name.c_str());
    if (parent)
        f.SetField("parent", *parent);
    f.SetField("x", e.at->x);
    f.SetField("y", e.at->y);
}

// A record field's attribute, by its index in the layer: looked up once, not at every feature.
struct Attribute {
    int index;
    FieldType type;
    std::size_t offset;
};

std::vector<Attribute> recordAttributes(OGRLayer &layer, bool manhole)
{
    std::vector<Attribute> out;
    forEachAttribute(manhole, [&](const std::string &name, FieldType t, std::size_t offset) {
        out.push_back({layer.GetLayerDefn()->GetFieldIndex(name.c_str()), t, offset});
    });
    return out;
}

void setRecordFields(OGRFeature &f, const ManholeSewer &r, const std::vector<Attribute> &attributes)
{
    for (const Attribute &a : attributes) {
        if (a.type == FieldType::integer)
            f.SetField(a.index, integerAt(&r, a.offset));
        else
            f.SetField(a.index, realAt(&r, a.offset));
    }
}

void addFeature(OGRLayer &layer, OGRFeature &f)
{
    if (layer.CreateFeature(&f) != OGRERR_NONE)
        throw OutputError(fmt::format("a feature of layer {} cannot be written: {}",
                                      layer.GetName(), lastGdalError()));
}

struct Geometry {
    double scale;  // CRS units per plan foot
    OGRPoint point(const PlanPoint &p) const { return OGRPoint(p.x * scale, p.y * scale); }
    OGRLineString line(const PlanPoint &from, const PlanPoint &to) const
    {
        OGRLineString l;
        l.addPoint(from.x * scale, from.y * scale);
        l.addPoint(to.x * scale, to.y * scale);
        return l;
    }
};

void writeManholes(OGRLayer &layer, const Project &project, const NetworkOrder &order,
                   const DesignResult &result, const Geometry &g, const char *kind)
{
    const std::vector<Attribute> attributes = recordAttributes(layer, true);
    for (std::size_t i = 0; i < project.elements.size(); ++i) {
        const ElementInput &e = project.elements[i];
        OGRFeature f(layer.GetLayerDefn());
        if (kind)
            f.SetField("layer", kind);
        const std::int32_t parent =
            order.parent[i] == noParent ? 0 : project.elements[order.parent[i]].record.id;
        setIdentity(f, e, order.parent[i] == noParent ? nullptr : &parent);
        setRecordFields(f, result.records[i], attributes);
        OGRPoint p = g.point(*e.at);
        f.SetGeometry(&p);
        addFeature(layer, f);
    }
}

void writeSewers(OGRLayer &layer, const Project &project, const NetworkOrder &order,
                 const DesignResult &result, const Geometry &g, const char *kind)
{
    const std::vector<Attribute> attributes = recordAttributes(layer, false);
    for (std::size_t i = 0; i < project.elements.size(); ++i) {
        if (order.parent[i] == noParent)
            continue;
        const ElementInput &e = project.elements[i];
        const ElementInput &down = project.elements[order.parent[i]];
        OGRFeature f(layer.GetLayerDefn());
        if (kind)
            f.SetField("layer", kind);
        setIdentity(f, e, &down.record.id);
        const ManholeSewer &r = result.records[i];
        setRecordFields(f, r, attributes);
        const double riseFt = r.rise / ZEV_INCHES_PER_FOOT;
        const double ends[] = {downstreamInvert(r), r.upInvert + riseFt,
                               downstreamInvert(r) + riseFt};
        for (std::size_t k = 0; k < sewerEndFieldNames.size(); ++k)
            f.SetField(std::string(sewerEndFieldNames[k]).c_str(), ends[k]);
        if (!e.material.empty() && f.GetFieldIndex(materialAttributeName) >= 0)
            f.SetField(materialAttributeName, e.material.c_str());
        OGRLineString l = g.line(*e.at, *down.at);
        f.SetGeometry(&l);
        addFeature(layer, f);
    }
}

// One row of the parameter block; the intensity table as idfTable_1 .. idfTable_7.
void writeSystem(GDALDataset &ds, const DesignResult &result)
{
    OGRLayer *layer = ds.CreateLayer(systemLayer, nullptr, wkbNone, nullptr);
    if (!layer)
        throw OutputError(
            fmt::format("the layer {} cannot be made: {}", systemLayer, lastGdalError()));
    constexpr std::size_t tablePoints = 7;
    for (const FieldInfo &f : systemFields()) {
        if (f.type == FieldType::realTable7)
            for (std::size_t k = 1; k <= tablePoints; ++k)
                addField(*layer, fmt::format("{}_{}", f.name, k), OFTReal);
        else
            addField(*layer, std::string(f.name), ogrType(f.type));
    }
    OGRFeature row(layer->GetLayerDefn());
    for (const FieldInfo &f : systemFields()) {
        if (f.type == FieldType::realTable7)
            for (std::size_t k = 0; k < tablePoints; ++k)
                row.SetField(fmt::format("{}_{}", f.name, k + 1).c_str(),
                             realAt(&result.system, f.offset + k * sizeof(double)));
        else if (f.type == FieldType::integer)
            row.SetField(std::string(f.name).c_str(), integerAt(&result.system, f.offset));
        else
            row.SetField(std::string(f.name).c_str(), realAt(&result.system, f.offset));
    }
    addFeature(*layer, row);
}

OGRLayer &makeLayer(GDALDataset &ds, const char *name, OGRSpatialReference *srs,
                    OGRwkbGeometryType type, char **options)
{
    OGRLayer *layer = ds.CreateLayer(name, srs, type, options);
    if (!layer)
        throw OutputError(fmt::format("the layer {} cannot be made: {}", name, lastGdalError()));
    return *layer;
}

// GDAL's GeoJSON writer turns a text attribute that reads as a JSON object or array into one; its
// later versions take this layer creation option to keep every text a string.
constexpr const char *autodetectJsonOption = "AUTODETECT_JSON_STRINGS";

bool driverHasLayerOption(GDALDriver &driver, const char *option)
{
    const char *list = driver.GetMetadataItem(GDAL_DS_LAYER_CREATIONOPTIONLIST);
    return list &&
           std::string_view(list).find(fmt::format("name='{}'", option)) != std::string_view::npos;
}

// Without that option, a name in braces or brackets would reach GeoJSON as an object or an array
// instead of the element's name: refused, naming the element.
void checkNamesStayText(const Project &project)
{
    for (const ElementInput &e : project.elements) {
        const std::string &n = e.name;
        if (n.size() >= 2 &&
            ((n.front() == '{' && n.back() == '}') || (n.front() == '[' && n.back() == ']')))
            throw InputError(fmt::format(
                "{}: the name {} cannot go into GeoJSON with GDAL {}: its GeoJSON writer makes a "
                "name in braces or brackets a JSON object or array; rename the element or "
                "export a GeoPackage",
                e.label(), quotedExcerpt(n), GDALVersionInfo("RELEASE_NAME")));
    }
}

// A GeoPackage holds many layers; one zev did not write (roads, parcels, a raster) would be lost
// with the file, so such a file is not replaced. A file GDAL does not read as a GeoPackage is.
void refuseForeignGeoPackage(const std::filesystem::path &file, const std::string &shown)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return;
    const char *const drivers[] = {"GPKG", nullptr};
    Dataset ds(GDALDataset::FromHandle(
        GDALOpenEx(file.string().c_str(), GDAL_OF_VECTOR | GDAL_OF_RASTER | GDAL_OF_READONLY,
                   drivers, nullptr, nullptr)));
    if (!ds)
        return;
    std::vector<std::string> foreign;
    for (int k = 0; k < ds->GetLayerCount(); ++k) {
        const std::string name = ds->GetLayer(k)->GetName();
        if (name != manholesLayer && name != sewersLayer && name != systemLayer)
            foreign.push_back(printable(name, excerptLength));
    }
    if (ds->GetRasterCount() > 0 || ds->GetMetadata("SUBDATASETS") != nullptr)
        foreign.push_back("raster tiles");
    if (foreign.empty())
        return;
    constexpr std::size_t namedLayers = 5;
    std::string listed;
    for (std::size_t k = 0; k < std::min(foreign.size(), namedLayers); ++k)
        listed += (k ? ", " : "") + foreign[k];
    if (foreign.size() > namedLayers)
        listed += fmt::format(", ... ({} in all)", foreign.size());
    throw OutputError(fmt::format("{}: the GeoPackage holds layers zev does not write ({}), which "
                                  "the export would lose: name a file of its own; the file is "
                                  "left as it was",
                                  shown, listed));
}

// GDAL's messages name the file it was given, which is the export's own: "the file" says it.
std::string withoutScratchName(std::string why, const std::filesystem::path &scratch)
{
    const std::string name = scratch.string();
    for (std::size_t at; (at = why.find(name)) != std::string::npos;)
        why.replace(at, name.size(), "the file");
    return why;
}

// A folder beside the target made by this export alone (mkdtemp: a fresh name, mode 0700), in
// which GDAL writes the file under the target's own name: nothing another program put beside the
// target is followed or deleted, and a GeoPackage's journal stays inside. Removed, with whatever
// is left in it, unless the file has taken the target's place.
class ScratchFolder {
public:
    using Fail = std::function<OutputError(const std::string &)>;
    ScratchFolder(const std::filesystem::path &target, const Fail &fail)
    {
        const std::filesystem::path beside =
            target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
        std::string name =
            (beside / fmt::format(".{}.zev-XXXXXX", target.filename().string())).string();
        if (::mkdtemp(name.data()) == nullptr)
            throw fail(std::strerror(errno));
        folder_ = name;
        file_ = folder_ / target.filename();
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const std::filesystem::path &file() const { return file_; }

    // The written file takes the target's name, with the mode the target had.
    void commit(const std::filesystem::path &target, bool replacing, const Fail &fail)
    {
        std::error_code ec;
        if (replacing) {
            const std::filesystem::file_status was = std::filesystem::status(target, ec);
            if (!ec && std::filesystem::is_regular_file(was))
                std::filesystem::permissions(file_, was.permissions(), ec);
        }
        std::filesystem::rename(file_, target, ec);
        if (ec)
            throw fail(ec.message());
    }

private:
    std::filesystem::path folder_;
    std::filesystem::path file_;
};

struct LayerCount {
    const char *layer;
    GIntBig features;
};

// The features each layer of a complete file holds: a manhole per element, a sewer per element
// but the outfalls, one row of "system".
std::vector<LayerCount> expectedFeatures(GisFormat format, std::size_t elements,
                                         std::size_t outfalls)
{
    const auto n = static_cast<GIntBig>(elements);
    const auto sewers = n - static_cast<GIntBig>(outfalls);
    if (format == GisFormat::geoPackage)
        return {{manholesLayer, n}, {sewersLayer, sewers}, {systemLayer, 1}};
    return {{networkLayer, n + sewers}};
}

// Why the file GDAL wrote is not whole, read back with its driver: none when every layer holds
// every feature.
std::optional<std::string> shortOfFeatures(const std::filesystem::path &file, const char *driver,
                                           const std::vector<LayerCount> &expected)
{
    const char *const drivers[] = {driver, nullptr};
    Dataset ds(GDALDataset::FromHandle(GDALOpenEx(
        file.string().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr)));
    if (!ds)
        return std::string("what was written does not read back; the disk may be full");
    for (const LayerCount &c : expected) {
        OGRLayer *layer = ds->GetLayerByName(c.layer);
        const GIntBig held = layer ? layer->GetFeatureCount(TRUE) : 0;
        if (held != c.features)
            return fmt::format("the layer {} reads back with {} of its {} features; the disk may "
                               "be full",
                               c.layer, held, c.features);
    }
    return std::nullopt;
}

}  // namespace

bool gisExportsBuilt() { return true; }

void checkGisExportPossible(const Project &project, bool geoJson)
{
    if (!allPlanned(project))
        throw InputError("GIS layers need plan data: give every element \"x\" and \"y\" (ft) and "
                         "the project its \"crs\" (EPSG code)");
    if (geoJson && !project.info.crs)
        throw InputError("GeoJSON is in longitude and latitude, reprojected from the project's "
                         "coordinate system: give the project its \"crs\" (EPSG code)");
    if (project.info.crs) {
        QuietGdal gdal;
        projectUnitsPerPlanFoot(projectCrs(*project.info.crs), *project.info.crs);
    }
}

void writeGisLayers(const std::filesystem::path &file, GisFormat format, const Project &project,
                    const NetworkOrder &order, const DesignResult &result)
{
    checkGisExportPossible(project, format == GisFormat::geoJson);
    QuietGdal gdal;
    const bool geoPackage = format == GisFormat::geoPackage;
    const char *driverName = geoPackage ? "GPKG" : "GeoJSON";
    const std::string shown = printable(file.string());
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName(driverName);
    if (!driver)
        throw OutputError(fmt::format("{}: this GDAL has no {} driver", shown, driverName));
    const bool jsonOption = !geoPackage && driverHasLayerOption(*driver, autodetectJsonOption);
    if (!geoPackage && !jsonOption)
        checkNamesStayText(project);
    if (geoPackage)
        refuseForeignGeoPackage(file, shown);

    std::optional<OGRSpatialReference> srs;
    Geometry g{1.0};
    if (project.info.crs) {
        srs = projectCrs(*project.info.crs);
        g.scale = projectUnitsPerPlanFoot(*srs, *project.info.crs);
    }
    std::error_code existsError;
    const bool replacing = std::filesystem::exists(file, existsError);
    const auto fail = [&](const std::string &why) {
        return OutputError(fmt::format("{}: cannot be written ({}){}", shown, why,
                                       replacing ? "; the file is left as it was" : ""));
    };
    ScratchFolder scratch(file, fail);
    const std::filesystem::path &written = scratch.file();

    try {
        Dataset ds(driver->Create(written.string().c_str(), 0, 0, 0, GDT_Unknown, nullptr));
        if (!ds)
            throw OutputError(lastGdalError());
        OGRSpatialReference *crs = srs ? &*srs : nullptr;
        // One transaction for all features: SQLite would otherwise commit each one by itself.
        const bool inTransaction = ds->StartTransaction() == OGRERR_NONE;
        if (geoPackage) {
            OGRLayer &manholes = makeLayer(*ds, manholesLayer, crs, wkbPoint, nullptr);
            addIdentityFields(manholes);
            addRecordFields(manholes, true);
            OGRLayer &sewers = makeLayer(*ds, sewersLayer, crs, wkbLineString, nullptr);
            addIdentityFields(sewers);
            addRecordFields(sewers, false, anyMaterial(project));
            writeManholes(manholes, project, order, result, g, nullptr);
            writeSewers(sewers, project, order, result, g, nullptr);
            writeSystem(*ds, result);
        } else {
            // RFC 7946: WGS 84 longitude and latitude, into which the driver reprojects.
            CPLStringList options;
            options.SetNameValue("RFC7946", "YES");
            options.SetNameValue("WRITE_NAME", "YES");
            if (jsonOption)
                options.SetNameValue(autodetectJsonOption, "NO");
            OGRLayer &network = makeLayer(*ds, networkLayer, crs, wkbUnknown, options.List());
            addField(network, "layer", OFTString);
            addIdentityFields(network);
            addRecordFields(network, true);
            addRecordFields(network, false, anyMaterial(project));
            writeManholes(network, project, order, result, g, manholesLayer);
            writeSewers(network, project, order, result, g, sewersLayer);
        }
        if (inTransaction && ds->CommitTransaction() != OGRERR_NONE)
            throw OutputError(lastGdalError());
        // Closing writes what the drivers hold back; a failure shows as an error left behind.
        CPLErrorReset();
        ds.reset();
        if (CPLGetLastErrorType() >= CE_Failure)
            throw OutputError(lastGdalError());
    } catch (const OutputError &e) {
        throw fail(withoutScratchName(e.what(), written));
    }
    // Some drivers say nothing of a write the system refused (a full disk, a file-size limit):
    // the file only counts as written once GDAL reads every feature back from it.
    if (const std::optional<std::string> short_ =
            shortOfFeatures(written, driverName,
                            expectedFeatures(format, project.elements.size(), order.outfalls.size())))
        throw fail(*short_);
    scratch.commit(file, replacing, fail);
}

}  // namespace zev::cli
