// A network from GIS layers: the refusals on small GeoJSON layers written here, the rules that
// orient a snapped sewer, the trees of several outfalls, metres to feet, and the designed Cedar
// Hollow plan written as a GeoPackage and read back to the same network.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/errors.hpp"
#include "design/design_run.hpp"
#include "interchange/gis_import.hpp"
#include "interchange/gis_layers.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zev::cli;
using gis::DownstreamRule;
using gis::ImportedNetwork;
using gis::ImportRequest;
using testing::HasSubstr;

// A folder of its own for each test, removed after it.
class TempFolder {
public:
    TempFolder()
        : path_(fs::temp_directory_path() /
                fmt::format("zev-gis-import-{}-{}", getpid(),
                            testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

// GeoJSON features, their ids given so that OGR's feature ids are known: the old "crs" member
// names the coordinate system, NAD83 New York Long Island in US survey feet unless told.
std::string point(int fid, double x, double y, const std::string &properties = "")
{
    return fmt::format(R"({{"type":"Feature","id":{},"properties":{{{}}},)"
                       R"("geometry":{{"type":"Point","coordinates":[{},{}]}}}})",
                       fid, properties, x, y);
}

std::string line(int fid, const std::vector<std::pair<double, double>> &points,
                 const std::string &properties = "")
{
    std::vector<std::string> coordinates;
    for (const auto &[x, y] : points)
        coordinates.push_back(fmt::format("[{},{}]", x, y));
    return fmt::format(R"({{"type":"Feature","id":{},"properties":{{{}}},)"
                       R"("geometry":{{"type":"LineString","coordinates":[{}]}}}})",
                       fid, properties, fmt::join(coordinates, ","));
}

std::string collection(const std::vector<std::string> &features, int epsg = 2263)
{
    const std::string crs =
        epsg == 0
            ? ""
            : fmt::format(R"("crs":{{"type":"name","properties":{{"name":"EPSG:{}"}}}},)", epsg);
    return fmt::format(R"({{"type":"FeatureCollection",{}"features":[{}]}})", crs,
                       fmt::join(features, ","));
}

struct Layers {
    Layers(std::vector<std::string> manholes, std::vector<std::string> sewers,
           std::vector<std::string> map = {}, double tolerance = 1.0, int epsg = 2263)
        : manholes(std::move(manholes)),
          sewers(std::move(sewers)),
          map(std::move(map)),
          tolerance(tolerance),
          epsg(epsg)
    {
    }
    std::vector<std::string> manholes, sewers;
    std::vector<std::string> map;
    double tolerance;  // ft
    int epsg;
};

ImportedNetwork importLayers(const TempFolder &folder, const Layers &l)
{
    const fs::path manholes = folder.path() / "manholes.geojson";
    const fs::path sewers = folder.path() / "sewers.geojson";
    std::ofstream(manholes) << collection(l.manholes, l.epsg);
    std::ofstream(sewers) << collection(l.sewers, l.epsg);
    ImportRequest r;
    r.manholes = {manholes, ""};
    r.sewers = {sewers, ""};
    r.fieldMap = l.map;
    r.snapTolerance = l.tolerance;
    return gis::importGisNetwork(r);
}

const ElementInput &element(const ImportedNetwork &n, std::int32_t id)
{
    for (const ElementInput &e : n.project.elements)
        if (e.record.id == id)
            return e;
    throw std::runtime_error(fmt::format("no element {}", id));
}

std::optional<DownstreamRule> ruleOf(const ImportedNetwork &n, std::int32_t id)
{
    for (std::size_t i = 0; i < n.project.elements.size(); ++i)
        if (n.project.elements[i].record.id == id)
            return n.downstreamRule[i];
    return std::nullopt;
}

class GisImport : public testing::Test {
protected:
    void SetUp() override
    {
        if (!gis::gisImportBuilt())
            GTEST_SKIP() << "this build has no GDAL";
    }
};

// Three manholes in a row, the outfall at the west end; each sewer drawn from upstream.
const std::vector<std::string> chainManholes{point(1, 0, 0, R"("id":1,"rim":100)"),
                                             point(2, 100, 0, R"("id":2,"rim":101)"),
                                             point(3, 200, 0, R"("id":3,"rim":102)")};
const std::vector<std::string> chainSewers{line(1, {{100, 0}, {0, 0}}),
                                           line(2, {{200, 0}, {100, 0}})};

struct Refusal {
    Refusal(const char *what, Layers layers, std::vector<std::string> says, std::string field = "",
            std::optional<std::int32_t> element = std::nullopt)
        : what(what),
          layers(std::move(layers)),
          says(std::move(says)),
          field(std::move(field)),
          element(element)
    {
    }
    const char *what;
    Layers layers;
    std::vector<std::string> says;  // each in the message
    std::string field;              // MessageParts::field
    std::optional<std::int32_t> element;
};

void PrintTo(const Refusal &r, std::ostream *os) { *os << r.what; }

class GisImportRefusal : public GisImport, public testing::WithParamInterface<Refusal> {};

TEST_P(GisImportRefusal, NamesTheLayerTheFeatureAndTheReason)
{
    const TempFolder folder;
    const Refusal &r = GetParam();
    try {
        importLayers(folder, r.layers);
        FAIL() << r.what << ": imported";
    } catch (const InputError &e) {
        for (const std::string &s : r.says)
            EXPECT_THAT(e.what(), HasSubstr(s)) << r.what;
        EXPECT_EQ(e.parts().field, r.field) << r.what << ": " << e.what();
        EXPECT_EQ(e.parts().elementId, r.element) << r.what << ": " << e.what();
    }
}

const Refusal refusals[] = {
    {"a line end far from every manhole",
     {chainManholes, {line(1, {{100, 0}, {0, 0}}), line(7, {{200, 0}, {150, 40}})}},
     {"layer sewers, feature 7", "last point (150.00, 40.00) meets no manhole", "within 1 ft"}},
    {"a line end just beyond the tolerance",
     {chainManholes, {line(1, {{100, 0}, {0, 0}}), line(2, {{200, 0}, {100.6, 0}})}, {}, 0.5},
     {"layer sewers, feature 2", "meets no manhole", "within 0.5 ft"}},
    {"a to id that is no manhole",
     {chainManholes,
      {line(1, {{100, 0}, {0, 0}}, R"("us":2,"ds":1)"),
       line(2, {{200, 0}, {100, 0}}, R"("us":3,"ds":9)")},
      {"us=from", "ds=to"}},
     {"layer sewers, feature 2", "downstream end meets no manhole", "has the id 9"},
     "to"},
    {"a sewer from a manhole to itself",
     {chainManholes, {line(1, {{100, 0}, {0, 0}}), line(2, {{100, 0}, {100.2, 0.3}})}},
     {"layer sewers, feature 2", "both its ends meet manhole 2"}},
    {"two sewers leaving one manhole",
     {chainManholes, {line(1, {{100, 0}, {0, 0}}), line(2, {{100, 0}, {200, 0}})}},
     {"layer sewers, feature 2", "leaves manhole 2", "so does feature 1", "the line's direction"},
     "",
     2},
    {"a loop that holds no outfall",
     {{point(1, 0, 0, R"("id":1)"), point(2, 100, 0, R"("id":2)"), point(3, 200, 0, R"("id":3)"),
       point(4, 150, 100, R"("id":4)")},
      {line(1, {{100, 0}, {200, 0}}), line(2, {{200, 0}, {150, 100}}),
       line(3, {{150, 100}, {100, 0}})}},
     {"layer manholes, feature 2", "manhole 2 has no way to an outfall",
      "run in a loop through the manholes 2 -> 3 -> 4 -> 2"},
     "",
     2},
    {"a manhole upstream of a loop",
     {{point(5, 300, 0, R"("id":5)"), point(1, 0, 0, R"("id":1)"), point(2, 100, 0, R"("id":2)"),
       point(3, 200, 0, R"("id":3)"), point(4, 150, 100, R"("id":4)")},
      {line(1, {{100, 0}, {200, 0}}), line(2, {{200, 0}, {150, 100}}),
       line(3, {{150, 100}, {100, 0}}), line(4, {{300, 0}, {200, 0}})}},
     {"layer manholes, feature 5", "manhole 5 has no way to an outfall",
      "lead into a loop through the manholes 3 -> 4 -> 2 -> 3"},
     "",
     5},
    {"a manhole drawn as a line",
     {{point(1, 0, 0), line(2, {{100, 0}, {101, 0}})}, {line(1, {{100, 0}, {0, 0}})}},
     {"layer manholes, feature 2", "its geometry is a Line String", "a manhole needs a Point"}},
    {"a sewer drawn as a point",
     {chainManholes, {line(1, {{100, 0}, {0, 0}}), point(2, 200, 0)}},
     {"layer sewers, feature 2", "its geometry is a Point", "a sewer needs a Line String"}},
    {"a field map naming no input",
     {chainManholes, chainSewers, {"rim=groundElevation"}},
     {"rim=groundElevation", "unknown field \"groundElevation\"", "did you mean \"groundElev\""},
     "groundElevation"},
    {"a field map naming a result",
     {chainManholes, chainSewers, {"rim=designFlow"}},
     {"\"designFlow\" is a result of the design", "did you mean \"givenDesignFlow\""},
     "designFlow"},
    {"a field map naming an attribute neither layer has",
     {chainManholes, chainSewers, {"rimm=groundElev"}},
     {"the attribute rimm, which layer manholes does not have", "did you mean rim?"},
     "groundElev"},
    {"a field map entry without its zev field",
     {chainManholes, chainSewers, {"rim"}},
     {"\"rim\" is not FIELD=zevField"},
     "rim"},
    {"a field given twice",
     {chainManholes, chainSewers, {"rim=groundElev", "ground=groundElev"}},
     {"gives groundElev twice: from rim and from ground"},
     "groundElev"},
    {"from without to", {chainManholes, chainSewers, {"us=from"}}, {"gives from but not to"}, "to"},
    {"a rim that is text",
     {{point(1, 0, 0, R"("rim":"n/a")"), point(2, 100, 0)},
      {line(1, {{100, 0}, {0, 0}})},
      {"rim=groundElev"}},
     {"layer manholes, feature 1", "its rim (groundElev) is \"n/a\", not a number"},
     "groundElev"},
    {"a shape that is not whole",
     {chainManholes,
      {line(1, {{100, 0}, {0, 0}}, R"("shape":1.5)"), line(2, {{200, 0}, {100, 0}})}},
     {"layer sewers, feature 1", "its shape (shape) is 1.5, not a whole number"},
     "shape"},
    {"an id given twice",
     {{point(1, 0, 0, R"("id":1)"), point(2, 100, 0, R"("id":1)")}, {line(1, {{100, 0}, {0, 0}})}},
     {"layer manholes, feature 2", "its id 1 is the id of feature 1 too"},
     "id",
     1},
    {"longitude and latitude",
     {{point(1, -73.9, 40.7), point(2, -73.8, 40.7)},
      {line(1, {{-73.8, 40.7}, {-73.9, 40.7}})},
      {},
      1.0,
      4326},
     {"layer manholes is in WGS 84, which is not projected", "ogr2ogr -t_srs"}},
    {"a tolerance of nothing",
     {chainManholes, chainSewers, {}, 0.0},
     {"the snapping tolerance 0 ft is not a length above 0"}},
};

INSTANTIATE_TEST_SUITE_P(Refusals, GisImportRefusal, testing::ValuesIn(refusals));

// Of a snapped sewer, the manholes' inverts decide its downstream end where both give one and
// they differ; otherwise the line's direction does.
TEST_F(GisImport, DownstreamEndByLowerInvertElseByLineDirection)
{
    const TempFolder folder;
    // Sewer 1 is drawn against the flow (from the outfall up); sewer 2 runs between two manholes
    // of one invert, drawn from 3 to 2.
    const Layers l{{point(1, 0, 0, R"("id":1,"inv":90.0)"),
                    point(2, 100, 0, R"("id":2,"inv":91.0)"),
                    point(3, 200, 0, R"("id":3,"inv":91.0)")},
                   {line(1, {{0, 0}, {100, 0}}), line(2, {{200, 0}, {100, 0}})},
                   {"inv=upInvert"}};
    const ImportedNetwork n = importLayers(folder, l);
    EXPECT_EQ(element(n, 2).parent, 1);
    EXPECT_EQ(ruleOf(n, 2), DownstreamRule::lowerInvert);
    EXPECT_EQ(element(n, 3).parent, 2);
    EXPECT_EQ(ruleOf(n, 3), DownstreamRule::lineDirection);
    EXPECT_EQ(ruleOf(n, 1), std::nullopt);
    EXPECT_THAT(n.notes, testing::Contains(HasSubstr("downstream ends of 1 sewer by the lower "
                                                     "invert")));
}

// An end snaps to the nearest manhole within the tolerance, whichever side of the cell edge it
// lies; the sewer's length is its line's, vertices and all, where no field gives one.
TEST_F(GisImport, SnapsToTheNearestManholeAndMeasuresTheLine)
{
    const TempFolder folder;
    const Layers l{{point(1, 0, 0), point(2, 100, 0), point(3, 100.9, 0.0), point(4, 250, 0)},
                   {line(1, {{99.2, 0}, {0.5, 0}}), line(2, {{100.7, 0}, {100.3, 0}}),
                    line(3, {{250, 0}, {250, 40}, {101.4, 40}, {101.4, 0}})},
                   {},
                   1.0};
    const ImportedNetwork n = importLayers(folder, l);
    // Numbered in the layer's order: no id field.
    EXPECT_EQ(element(n, 2).parent, 1);
    EXPECT_EQ(element(n, 3).parent, 2);
    EXPECT_EQ(element(n, 4).parent, 3);
    EXPECT_NEAR(element(n, 4).record.length, 40 + 148.6 + 40, 1e-9);
    EXPECT_THAT(n.fieldsGiven, testing::Contains("length"));
}

// Every outfall heads a tree of its own, its manholes after it; each tree is a project that
// passes the network check. A manhole no sewer meets is a tree of one, and said to be.
TEST_F(GisImport, ReturnsATreePerOutfall)
{
    const TempFolder folder;
    const Layers l{{point(1, 0, 0, R"("id":10)"), point(2, 100, 0, R"("id":11)"),
                    point(3, 500, 0, R"("id":20)"), point(4, 600, 0, R"("id":21)"),
                    point(5, 700, 0, R"("id":22)"), point(6, 600, 100, R"("id":23)"),
                    point(7, 900, 900, R"("id":30)")},
                   {line(1, {{100, 0}, {0, 0}}, R"("n":0.013)"), line(2, {{600, 0}, {500, 0}}),
                    line(3, {{700, 0}, {600, 0}}), line(4, {{600, 100}, {600, 0}})},
                   {"n=manningN"}};
    const ImportedNetwork n = importLayers(folder, l);
    ASSERT_EQ(n.outfalls, (std::vector<std::size_t>{0, 2, 6}));
    EXPECT_THAT(n.notes, testing::Contains("1 manhole no sewer meets, an outfall of its own: 30"));
    const Project west = gis::outfallProject(n, 0);
    const Project east = gis::outfallProject(n, 1);
    std::vector<std::int32_t> eastIds;
    for (const ElementInput &e : east.elements)
        eastIds.push_back(e.record.id);
    EXPECT_EQ(eastIds, (std::vector<std::int32_t>{20, 21, 22, 23}));
    EXPECT_EQ(west.elements.size(), 2u);
    EXPECT_NO_THROW(checkNetwork(west.elements, "west"));
    EXPECT_NO_THROW(checkNetwork(east.elements, "east"));
    EXPECT_EQ(double{west.elements[1].record.manningN}, 0.013);
    EXPECT_EQ(west.info.crs, 2263);
}

// A coordinate system in metres: plan points and line lengths come in ft, and the tolerance is
// in ft too (0.5 ft is 0.1524 m).
TEST_F(GisImport, MetresOfTheCoordinateSystemBecomeFeet)
{
    const TempFolder folder;
    const Layers l{{point(1, 500000, 4500000), point(2, 500030.48, 4500000)},
                   {line(1, {{500030.48, 4500000.1}, {500000, 4500000}})},
                   {},
                   0.5,
                   32618};
    const ImportedNetwork n = importLayers(folder, l);
    EXPECT_NEAR(element(n, 2).at->x, 500030.48 / 0.3048, 1e-6);
    EXPECT_NEAR(element(n, 2).at->y, 4500000 / 0.3048, 1e-6);
    EXPECT_NEAR(element(n, 2).record.length, std::hypot(30.48, 0.1) / 0.3048, 1e-6);
    EXPECT_EQ(n.project.info.crs, 32618);
    EXPECT_THAT(n.notes, testing::Contains(HasSubstr("converted to ft")));

    Layers tooFar = l;
    tooFar.sewers = {line(1, {{500030.48, 4500000.16}, {500000, 4500000}})};
    EXPECT_THROW(importLayers(folder, tooFar), InputError);
}

// The designed Cedar Hollow plan, written as a GeoPackage and read back: the same tree, plan
// points, inverts, sizes, lengths, slopes and roughness, by the snapped line ends and by the
// sewers' own id and parent fields; and the project file of the import loads as the same network.
class CedarHollowRoundTrip : public GisImport {
protected:
    void SetUp() override
    {
        GisImport::SetUp();
        if (IsSkipped())
            return;
        project_ = loadProject(fs::path(ZEV_EXAMPLES) / "cedar-hollow-plan.json");
        const NetworkOrder order = checkNetwork(project_.elements, "cedar-hollow-plan.json");
        design_ = runDesign(project_, order, "cedar-hollow-plan.json", nullptr);
        gpkg_ = folder_.path() / "cedar-hollow.gpkg";
        writeGisLayers(gpkg_, GisFormat::geoPackage, project_, order, design_);
    }

    ImportedNetwork read(std::vector<std::string> map) const
    {
        ImportRequest r;
        r.manholes = {gpkg_, "manholes"};
        r.sewers = {gpkg_, "sewers"};
        map.push_back("rise=givenRise");  // the size the design chose
        map.push_back("span=givenSpan");
        r.fieldMap = map;
        r.snapTolerance = 0.01;
        return gis::importGisNetwork(r);
    }

    void expectSameNetwork(const std::vector<ElementInput> &imported) const
    {
        ASSERT_EQ(imported.size(), project_.elements.size());
        std::map<std::int32_t, const ElementInput *> byId;
        for (const ElementInput &e : imported)
            byId[e.record.id] = &e;
        for (std::size_t i = 0; i < project_.elements.size(); ++i) {
            const ElementInput &want = project_.elements[i];
            const ManholeSewer &designed = design_.records[i];
            SCOPED_TRACE(want.named());
            ASSERT_EQ(byId.count(want.record.id), 1u);
            const ElementInput &got = *byId.at(want.record.id);
            EXPECT_EQ(got.parent, want.parent);
            EXPECT_EQ(got.name, want.name);
            EXPECT_NEAR(got.at->x, want.at->x, 1e-6);  // ft
            EXPECT_NEAR(got.at->y, want.at->y, 1e-6);
            EXPECT_DOUBLE_EQ(got.record.groundElev, want.record.groundElev);
            if (!want.parent)
                continue;
            EXPECT_DOUBLE_EQ(got.record.upInvert, designed.upInvert);
            EXPECT_DOUBLE_EQ(got.record.givenRise, designed.rise);  // in
            EXPECT_DOUBLE_EQ(got.record.givenSpan, designed.span);
            EXPECT_DOUBLE_EQ(got.record.length, want.record.length);
            EXPECT_DOUBLE_EQ(got.record.slope, want.record.slope);
            EXPECT_DOUBLE_EQ(got.record.manningN, want.record.manningN);
            EXPECT_DOUBLE_EQ(got.record.caFactor2, want.record.caFactor2);
        }
    }

    TempFolder folder_;
    Project project_;
    DesignResult design_;
    fs::path gpkg_;
};

TEST_F(CedarHollowRoundTrip, BySnappedLineEnds)
{
    const ImportedNetwork n = read({});
    ASSERT_EQ(n.outfalls, std::vector<std::size_t>{0});
    EXPECT_EQ(n.project.info.crs, 2263);
    for (std::size_t i = 1; i < n.downstreamRule.size(); ++i)
        EXPECT_EQ(n.downstreamRule[i], DownstreamRule::lineDirection);
    expectSameNetwork(n.project.elements);

    const fs::path file = folder_.path() / "imported.json";
    gis::writeImportedNetwork(file, gis::outfallProject(n, 0), n);
    const Project again = loadProject(file);
    EXPECT_NO_THROW(checkNetwork(again.elements, "imported.json"));
    EXPECT_EQ(again.info.crs, 2263);
    expectSameNetwork(again.elements);
}

TEST_F(CedarHollowRoundTrip, ByTheSewersIdAndParentFields)
{
    const ImportedNetwork n = read({"id=from", "parent=to"});
    for (std::size_t i = 1; i < n.downstreamRule.size(); ++i)
        EXPECT_EQ(n.downstreamRule[i], DownstreamRule::fromToFields);
    expectSameNetwork(n.project.elements);
}

}  // namespace
