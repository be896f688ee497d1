// GIS layers read through GDAL/OGR: the field map resolved against the two layers, every feature's
// geometry and mapped values taken into tables, then the tree built from them.
#include "interchange/gis_import.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include "base/errors.hpp"
#include "base/name_suggestion.hpp"
#include "interchange/gdal_support.hpp"
#include "interchange/gis_fields.hpp"
#include "interchange/gis_network.hpp"
#include "interchange/imported_project.hpp"
#include "project/field_tables.hpp"

namespace zev::cli::gis {

namespace {

constexpr double notGiven = std::numeric_limits<double>::quiet_NaN();

// The names a field map may give besides the record's inputs.
constexpr std::string_view idName = "id";
constexpr std::string_view nameName = "name";
constexpr std::string_view fromName = "from";
constexpr std::string_view toName = "to";
constexpr std::string_view parentName = "parent";  // the sewer's downstream manhole, as "to"
constexpr std::array<std::string_view, 4> treeAndLabelNames{nameName, fromName, toName, parentName};

MessageParts partsOf(std::string file, std::string field = {})
{
    MessageParts parts;
    parts.file = std::move(file);
    parts.field = std::move(field);
    return parts;
}

// One entry of the field map: the GIS attribute and what it holds.
struct Mapping {
    std::string attribute;
    std::string zevField;  // "parent" already read as "to"
};

std::vector<Mapping> parseFieldMap(const std::vector<std::string> &entries)
{
    std::vector<Mapping> out;
    for (const std::string &entry : entries) {
        const std::size_t eq = entry.find('=');
        if (eq == std::string::npos || eq == 0 || eq + 1 == entry.size())
            throw InputError(fmt::format("the field map entry \"{}\" is not FIELD=zevField", entry),
                             partsOf({}, entry));
        Mapping m{entry.substr(0, eq), entry.substr(eq + 1)};
        if (m.zevField == parentName)
            m.zevField = toName;
        const bool named = m.zevField == idName || m.zevField == nameName ||
                           m.zevField == fromName || m.zevField == toName;
        const FieldInfo *f = findField(elementFields(), m.zevField);
        if (!named && (f == nullptr || !isInput(*f)))
            throw InputError(
                fmt::format("the field map entry \"{}\": {}", entry,
                            unknownFieldMessage(m.zevField, elementFields(), treeAndLabelNames)),
                partsOf({}, m.zevField));
        for (const Mapping &earlier : out)
            if (earlier.zevField == m.zevField)
                throw InputError(fmt::format("the field map gives {} twice: from {} and from {}",
                                             m.zevField, earlier.attribute, m.attribute),
                                 partsOf({}, m.zevField));
        out.push_back(std::move(m));
    }
    return out;
}

bool mapped(const std::vector<Mapping> &map, std::string_view zevField)
{
    return std::any_of(map.begin(), map.end(),
                       [&](const Mapping &m) { return m.zevField == zevField; });
}

// Whether a field is read from the manholes layer first: id, name and a manhole's own fields.
bool manholesFirst(std::string_view zevField)
{
    if (zevField == idName || zevField == nameName)
        return true;
    if (zevField == fromName || zevField == toName)
        return false;
    return isManholeField(*findField(elementFields(), zevField));
}

// Whether the map takes `attribute` of the layer `zevField` is read from first for another field.
bool attributeMapped(const std::vector<Mapping> &map, std::string_view attribute,
                     std::string_view zevField)
{
    return std::any_of(map.begin(), map.end(), [&](const Mapping &m) {
        return std::string_view(m.attribute) == attribute &&
               manholesFirst(m.zevField) == manholesFirst(zevField);
    });
}

// An attribute named as an input of the record, "id" or "name", and mapped to nothing else of
// its layer, is taken by its name.
void addFieldsByName(std::vector<Mapping> &map, OGRLayer &manholes, OGRLayer &sewers)
{
    const auto present = [&](std::string_view name) {
        const std::string n(name);
        return manholes.GetLayerDefn()->GetFieldIndex(n.c_str()) >= 0 ||
               sewers.GetLayerDefn()->GetFieldIndex(n.c_str()) >= 0;
    };
    std::vector<std::string_view> names{idName, nameName};
    for (const FieldInfo &f : elementFields())
        if (isInput(f) && f.name != idName)
            names.push_back(f.name);
    for (std::string_view name : names)
        if (!mapped(map, name) && !attributeMapped(map, name, name) && present(name))
            map.push_back({std::string(name), std::string(name)});
}

struct OpenLayer {
    std::string file;  // the dataset as messages name it
    OGRLayer *layer = nullptr;
    std::string name;
};

Dataset openDataset(const std::filesystem::path &path)
{
    Dataset ds(static_cast<GDALDataset *>(GDALOpenEx(
        path.string().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr)));
    if (!ds)
        throw InputError(
            fmt::format("{}: cannot be read as GIS layers: {}", path.string(), lastGdalError()),
            partsOf(path.string()));
    return ds;
}

OpenLayer findLayer(GDALDataset &ds, const LayerSource &source, const char *role)
{
    const std::string file = source.dataset.string();
    std::vector<std::string> names;
    for (int i = 0; i < ds.GetLayerCount(); ++i)
        names.push_back(ds.GetLayer(i)->GetName());
    if (source.layer.empty()) {
        if (names.size() != 1)
            throw InputError(fmt::format("{}: holds {} layers ({}): name the {} layer", file,
                                         names.size(), fmt::join(names, ", "), role),
                             partsOf(file));
        return {file, ds.GetLayer(0), names.front()};
    }
    OGRLayer *layer = ds.GetLayerByName(source.layer.c_str());
    if (layer == nullptr) {
        const std::vector<std::string_view> candidates(names.begin(), names.end());
        const std::string near = nearestName(source.layer, candidates);
        throw InputError(fmt::format("{}: has no layer {} for the {}; its layers: {}{}", file,
                                     source.layer, role, fmt::join(names, ", "),
                                     near.empty() ? "" : fmt::format("; did you mean {}?", near)),
                         partsOf(file));
    }
    return {file, layer, layer->GetName()};
}

// Where a mapped field is read: the layer and the attribute's index in it.
struct Column {
    const FieldInfo *field = nullptr;  // none for id, name, from and to
    std::string zevField;
    std::string attribute;
    int index = -1;
};

int attributeIndex(const OpenLayer &l, const std::string &attribute)
{
    return l.layer->GetLayerDefn()->GetFieldIndex(attribute.c_str());
}

std::vector<std::string_view> attributeNames(const OpenLayer &l)
{
    std::vector<std::string_view> names;
    OGRFeatureDefn *defn = l.layer->GetLayerDefn();
    for (int i = 0; i < defn->GetFieldCount(); ++i)
        names.emplace_back(defn->GetFieldDefn(i)->GetNameRef());
    return names;
}

// Each mapped field goes to one layer: id and name to the manholes, from and to to the sewers;
// a record field to the layer it belongs to when that layer has the attribute, else to the
// other, since either feature stands for the same element.
void placeColumns(const std::vector<Mapping> &map, const OpenLayer &manholes,
                  const OpenLayer &sewers, std::vector<Column> &manholeColumns,
                  std::vector<Column> &sewerColumns)
{
    for (const Mapping &m : map) {
        const FieldInfo *f = findField(elementFields(), m.zevField);
        const bool manholeOnly = m.zevField == idName || m.zevField == nameName;
        const bool sewerOnly = m.zevField == fromName || m.zevField == toName;
        const bool manholeFirst = manholesFirst(m.zevField);
        const OpenLayer &home = manholeFirst ? manholes : sewers;
        const OpenLayer &other = manholeFirst ? sewers : manholes;
        const Column column{manholeOnly || sewerOnly ? nullptr : f, m.zevField, m.attribute, -1};
        if (const int i = attributeIndex(home, m.attribute); i >= 0) {
            (manholeFirst ? manholeColumns : sewerColumns).push_back(column);
            (manholeFirst ? manholeColumns : sewerColumns).back().index = i;
            continue;
        }
        if (!manholeOnly && !sewerOnly)
            if (const int i = attributeIndex(other, m.attribute); i >= 0) {
                (manholeFirst ? sewerColumns : manholeColumns).push_back(column);
                (manholeFirst ? sewerColumns : manholeColumns).back().index = i;
                continue;
            }
        const std::string near = nearestName(m.attribute, attributeNames(home));
        throw InputError(
            fmt::format("{}: the field map takes {} from the attribute {}, which layer {} does "
                        "not have{}",
                        home.file, m.zevField, m.attribute, home.name,
                        near.empty() ? "" : fmt::format("; did you mean {}?", near)),
            partsOf(home.file, m.zevField));
    }
}

class LayerReader {
public:
    explicit LayerReader(const OpenLayer &l) : l_(l) {}

    [[noreturn]] void fail(const OGRFeature &f, const std::string &why,
                           const std::string &field = {}) const
    {
        throw InputError(
            fmt::format("{}: layer {}, feature {}: {}", l_.file, l_.name, f.GetFID(), why),
            partsOf(l_.file, field));
    }

    // The attribute's value as a number: numeric types as they are, text when it reads as a
    // number; NaN where the feature gives none.
    double number(const OGRFeature &f, const Column &c) const
    {
        if (!f.IsFieldSetAndNotNull(c.index))
            return notGiven;
        switch (f.GetFieldDefnRef(c.index)->GetType()) {
        case OFTInteger: return f.GetFieldAsInteger(c.index);
        case OFTInteger64: return static_cast<double>(f.GetFieldAsInteger64(c.index));
        case OFTReal: return f.GetFieldAsDouble(c.index);
        case OFTString: return numberInText(f, c);
        default:
            fail(f,
                 fmt::format("its {} ({}) is a {}, not a number", c.attribute, c.zevField,
                             OGRFieldDefn::GetFieldTypeName(f.GetFieldDefnRef(c.index)->GetType())),
                 c.zevField);
        }
    }

    double numberInText(const OGRFeature &f, const Column &c) const
    {
        std::string_view text = f.GetFieldAsString(c.index);
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        if (text.empty())
            return notGiven;
        double v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v))
            fail(f,
                 fmt::format("its {} ({}) is \"{}\", not a number", c.attribute, c.zevField, text),
                 c.zevField);
        return v;
    }

    double value(const OGRFeature &f, const Column &c) const
    {
        const double v = number(f, c);
        if (!std::isnan(v) && !std::isfinite(v))
            fail(f, fmt::format("its {} ({}) is not a finite number", c.attribute, c.zevField),
                 c.zevField);
        if (c.field != nullptr && c.field->type == FieldType::integer && !std::isnan(v))
            return whole(f, c, v);
        return v;
    }

    std::int32_t whole(const OGRFeature &f, const Column &c, double v) const
    {
        if (v != std::floor(v) || v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max())
            fail(f,
                 fmt::format("its {} ({}) is {}, not a whole number", c.attribute, c.zevField, v),
                 c.zevField);
        return static_cast<std::int32_t>(v);
    }

    std::int32_t requiredWhole(const OGRFeature &f, const Column &c) const
    {
        const double v = number(f, c);
        if (std::isnan(v))
            fail(f, fmt::format("it gives no {} ({})", c.attribute, c.zevField), c.zevField);
        return whole(f, c, v);
    }

    // The geometry as one part: a multi-part geometry of one part is that part.
    const OGRGeometry &onePart(const OGRFeature &f, OGRwkbGeometryType wanted,
                               const char *kind) const
    {
        const OGRGeometry *g = f.GetGeometryRef();
        if (g == nullptr || g->IsEmpty())
            fail(f, fmt::format("it has no geometry, and a {} needs a {}", kind,
                                OGRGeometryTypeToName(wanted)));
        if (OGR_GT_IsSubClassOf(wkbFlatten(g->getGeometryType()), wkbGeometryCollection)) {
            const OGRGeometryCollection *parts = g->toGeometryCollection();
            if (parts->getNumGeometries() == 1)
                g = parts->getGeometryRef(0);
        }
        if (wkbFlatten(g->getGeometryType()) != wanted)
            fail(f, fmt::format("its geometry is a {}, and a {} needs a {}",
                                OGRGeometryTypeToName(g->getGeometryType()), kind,
                                OGRGeometryTypeToName(wanted)));
        return *g;
    }

private:
    const OpenLayer &l_;
};

void addColumns(FeatureTable &t, const std::vector<Column> &columns)
{
    for (const Column &c : columns)
        if (c.field != nullptr)
            t.field.push_back(c.field);
}

const Column *columnOf(const std::vector<Column> &columns, std::string_view zevField)
{
    for (const Column &c : columns)
        if (c.zevField == zevField)
            return &c;
    return nullptr;
}

void readRecordCells(const LayerReader &reader, const OGRFeature &f,
                     const std::vector<Column> &columns, FeatureTable &t)
{
    for (const Column &c : columns)
        if (c.field != nullptr)
            t.cells.push_back(reader.value(f, c));
}

// Coordinates in the layer's units to ft.
PlanPoint planPoint(double x, double y, double unitsPerFoot)
{
    return {x / unitsPerFoot, y / unitsPerFoot};
}

ManholeTable readManholes(const OpenLayer &l, const std::vector<Column> &columns,
                          double unitsPerFoot)
{
    ManholeTable t;
    t.file = l.file;
    t.layer = l.name;
    addColumns(t, columns);
    const Column *id = columnOf(columns, idName);
    const Column *name = columnOf(columns, nameName);
    const LayerReader reader(l);
    const GIntBig count = l.layer->GetFeatureCount();
    if (count > 0) {
        t.fid.reserve(static_cast<std::size_t>(count));
        t.cells.reserve(static_cast<std::size_t>(count) * t.field.size());
    }
    l.layer->ResetReading();
    for (const OGRFeatureUniquePtr &f : *l.layer) {
        const OGRPoint *p = reader.onePart(*f, wkbPoint, "manhole").toPoint();
        t.fid.push_back(f->GetFID());
        t.at.push_back(planPoint(p->getX(), p->getY(), unitsPerFoot));
        t.id.push_back(id ? reader.requiredWhole(*f, *id)
                          : static_cast<std::int32_t>(t.fid.size()));
        t.name.emplace_back(
            name && f->IsFieldSetAndNotNull(name->index) ? f->GetFieldAsString(name->index) : "");
        readRecordCells(reader, *f, columns, t);
    }
    return t;
}

SewerTable readSewers(const OpenLayer &l, const std::vector<Column> &columns, double unitsPerFoot)
{
    SewerTable t;
    t.file = l.file;
    t.layer = l.name;
    addColumns(t, columns);
    const Column *from = columnOf(columns, fromName);
    const Column *to = columnOf(columns, toName);
    t.fromTo = from != nullptr;
    const LayerReader reader(l);
    l.layer->ResetReading();
    for (const OGRFeatureUniquePtr &f : *l.layer) {
        const OGRLineString *line = reader.onePart(*f, wkbLineString, "sewer").toLineString();
        if (line->getNumPoints() < 2)
            reader.fail(*f, "its line has fewer than two points");
        t.fid.push_back(f->GetFID());
        t.start.push_back(planPoint(line->getX(0), line->getY(0), unitsPerFoot));
        const int last = line->getNumPoints() - 1;
        t.end.push_back(planPoint(line->getX(last), line->getY(last), unitsPerFoot));
        t.length.push_back(line->get_Length() / unitsPerFoot);
        if (t.fromTo) {
            t.from.push_back(reader.requiredWhole(*f, *from));
            t.to.push_back(reader.requiredWhole(*f, *to));
        }
        readRecordCells(reader, *f, columns, t);
    }
    return t;
}

// The layers' coordinate system: the same for both, projected, in feet or metres; or none, when
// the layers give none and their coordinates are taken as ft.
struct LayerCrs {
    std::optional<std::int32_t> epsg;
    double unitsPerFoot = 1.0;
};

std::optional<std::int32_t> epsgCode(const OGRSpatialReference &srs)
{
    OGRSpatialReference s(srs);
    if (s.GetAuthorityName(nullptr) == nullptr)
        s.AutoIdentifyEPSG();
    const char *authority = s.GetAuthorityName(nullptr);
    const char *code = s.GetAuthorityCode(nullptr);
    if (authority == nullptr || code == nullptr || std::string_view(authority) != "EPSG")
        return std::nullopt;
    return std::atoi(code);
}

LayerCrs layerCrs(const OpenLayer &manholes, const OpenLayer &sewers,
                  std::vector<std::string> &notes)
{
    const OGRSpatialReference *m = manholes.layer->GetSpatialRef();
    const OGRSpatialReference *s = sewers.layer->GetSpatialRef();
    if ((m == nullptr) != (s == nullptr) || (m != nullptr && !m->IsSame(s)))
        throw InputError(fmt::format("{}: layers {} and {} are in different coordinate systems: "
                                     "reproject one to the other's first (ogr2ogr -t_srs)",
                                     manholes.file, manholes.name, sewers.name),
                         partsOf(manholes.file));
    LayerCrs out;
    if (m == nullptr) {
        notes.push_back("the layers name no coordinate system: their coordinates are taken as "
                        "plan coordinates in ft");
        return out;
    }
    const std::optional<double> scale = crsUnitsPerPlanFoot(*m);
    if (!scale)
        throw InputError(
            fmt::format("{}: layer {} is in {}, which is not projected: zev's plan coordinates "
                        "are in ft of a projected system; reproject the layers first (ogr2ogr "
                        "-t_srs EPSG:code)",
                        manholes.file, manholes.name,
                        m->GetName() ? m->GetName() : "longitude and latitude"),
            partsOf(manholes.file));
    out.unitsPerFoot = *scale;
    out.epsg = epsgCode(*m);
    if (!out.epsg)
        notes.push_back(fmt::format("the layers' coordinate system ({}) has no EPSG code: the "
                                    "project names none",
                                    m->GetName() ? m->GetName() : "unnamed"));
    if (*scale != 1.0)
        notes.push_back("plan coordinates and line lengths converted to ft from the coordinate "
                        "system's metres; attribute values are taken as ft and in as they stand");
    return out;
}

void refuseBadTolerance(double tolerance)
{
    if (!(tolerance > 0) || !std::isfinite(tolerance))
        throw InputError(
            fmt::format("the snapping tolerance {} ft is not a length above 0", tolerance));
}

}  // namespace

bool gisImportBuilt() { return true; }

ImportedNetwork importGisNetwork(const ImportRequest &request)
{
    std::vector<Mapping> map = parseFieldMap(request.fieldMap);
    if (mapped(map, fromName) != mapped(map, toName))
        throw InputError(fmt::format("the field map gives {} but not {}: the tree is in both or "
                                     "in the lines' ends",
                                     mapped(map, fromName) ? "from" : "to",
                                     mapped(map, fromName) ? "to" : "from"),
                         partsOf({}, mapped(map, fromName) ? "to" : "from"));
    if (!mapped(map, fromName))
        refuseBadTolerance(request.snapTolerance);

    QuietGdal gdal;
    Dataset manholeData = openDataset(request.manholes.dataset);
    Dataset sewerData;
    GDALDataset *sewerSource = manholeData.get();
    if (request.sewers.dataset != request.manholes.dataset) {
        sewerData = openDataset(request.sewers.dataset);
        sewerSource = sewerData.get();
    }
    const OpenLayer manholes = findLayer(*manholeData, request.manholes, manholesLayerName);
    const OpenLayer sewers = findLayer(*sewerSource, request.sewers, sewersLayerName);
    addFieldsByName(map, *manholes.layer, *sewers.layer);
    std::vector<Column> manholeColumns, sewerColumns;
    placeColumns(map, manholes, sewers, manholeColumns, sewerColumns);

    NetworkLayers layers;
    const LayerCrs crs = layerCrs(manholes, sewers, layers.notes);
    layers.crs = crs.epsg;
    layers.snapTolerance = request.snapTolerance;
    layers.manholes = readManholes(manholes, manholeColumns, crs.unitsPerFoot);
    layers.sewers = readSewers(sewers, sewerColumns, crs.unitsPerFoot);
    if (!columnOf(manholeColumns, idName))
        layers.notes.push_back(fmt::format("no id field: the manholes are numbered from 1 in the "
                                           "order of layer {}",
                                           manholes.name));
    ImportedNetwork network = networkOfLayers(std::move(layers));
    network.project.title = request.manholes.dataset.stem().string();
    network.project.system = placeholderSystem();
    return network;
}

}  // namespace zev::cli::gis
