// zev export and zev import as an engineer uses them: the SWMM model of a design holds what the
// design says and runs in the engine to the design flows, the GIS layers read back in GDAL's own
// reader, and SWMM models written by hand come in as projects or are refused with the reason.
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "command_runner.hpp"
#include "inp_sections.hpp"
#include "interchange_projects.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;
using zev::test::InpFile;
using zev::test::interchangeProjects;
using zev::test::plannedProjects;
using zev::test::projectFile;
using zev::test::projectJson;
using zev::test::projectTestName;
using zev::test::readInpSections;
using zev::test::readText;
using zev::test::runZev;
using zev::test::ScratchFolder;

const fs::path examples = ZEV_EXAMPLES;

// Written to a ten-thousandth of a foot (and of a cfs).
constexpr double writtenFt = 0.6e-4;
constexpr double boxShape = 1;

double number(const std::string &s) { return std::stod(s); }

struct Design {
    json records;                    // zev design --json
    std::map<int, json> byId;        // its elements
    std::map<int, std::vector<int>> children;
    int outfall = 0;
};

Design designOf(const fs::path &project, const ScratchFolder &dir)
{
    const auto run = runZev({"design", project.string(), "--json", "records.json"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    Design d;
    d.records = json::parse(readText(dir.path() / "records.json"));
    for (const json &e : d.records["elements"]) {
        const int id = e["id"];
        d.byId[id] = e;
        if (e.contains("parent"))
            d.children[e["parent"].get<int>()].push_back(id);
        else
            d.outfall = id;
    }
    return d;
}

double downInvert(const json &e)
{
    return e["upInvert"].get<double>() - e["length"].get<double>() * e["slope"].get<double>();
}

// The element id each node and link was written for, from the description zev gives each node.
std::map<std::string, int> elementOfNode(const InpFile &inp)
{
    std::map<std::string, int> out;
    const std::regex id(R"(zev element (-?[0-9]+))");
    for (const char *section : {"JUNCTIONS", "OUTFALLS"})
        for (const auto &row : inp.rows(section)) {
            std::smatch m;
            EXPECT_TRUE(std::regex_search(row.description, m, id)) << row.tokens[0];
            out[row.tokens[0]] = std::stoi(m[1]);
        }
    return out;
}

class ExportTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        project_ = projectFile(GetParam(), dir_);
        design_ = designOf(project_, dir_);
        const auto run = runZev({"export", project_.string(), "--swmm", "model.inp"}, dir_.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        inp_ = readInpSections(readText(dir_.path() / "model.inp"));
    }
    ScratchFolder dir_;
    fs::path project_;
    Design design_;
    InpFile inp_;
};

TEST_P(ExportTest, SectionsComeInTheOrderOfSwmmsInterfaceAndTheOptionsRunDynamicWave)
{
    const std::vector<std::string> interfaceOrder{
        "TITLE", "OPTIONS", "EVAPORATION", "RAINGAGES", "SUBCATCHMENTS", "SUBAREAS", "INFILTRATION",
        "JUNCTIONS", "OUTFALLS", "DIVIDERS", "STORAGE", "CONDUITS", "PUMPS", "ORIFICES", "WEIRS",
        "OUTLETS", "XSECTIONS", "LOSSES", "INFLOWS", "DWF", "CURVES", "TIMESERIES", "PATTERNS",
        "REPORT", "TAGS", "MAP", "COORDINATES", "VERTICES", "Polygons", "SYMBOLS"};
    std::size_t last = 0;
    for (const std::string &s : inp_.order) {
        const auto at = std::find(interfaceOrder.begin(), interfaceOrder.end(), s);
        ASSERT_NE(at, interfaceOrder.end()) << s;
        const auto k = static_cast<std::size_t>(at - interfaceOrder.begin());
        EXPECT_GE(k, last) << s << " out of order";
        last = k;
    }
    EXPECT_EQ(inp_.option("FLOW_UNITS"), "CFS");
    EXPECT_EQ(inp_.option("FLOW_ROUTING"), "DYNWAVE");
    EXPECT_EQ(inp_.option("LINK_OFFSETS"), "ELEVATION");
}

TEST_P(ExportTest, EveryReferenceNamesAnObjectOfTheModel)
{
    const auto junctions = inp_.byName("JUNCTIONS");
    const auto outfalls = inp_.byName("OUTFALLS");
    const auto conduits = inp_.byName("CONDUITS");
    const auto isNode = [&](const std::string &n) { return junctions.count(n) + outfalls.count(n) == 1; };
    std::map<std::string, int> leaving, entering;
    for (const auto &[name, c] : conduits) {
        EXPECT_TRUE(isNode(c[1])) << name << " from " << c[1];
        EXPECT_TRUE(isNode(c[2])) << name << " to " << c[2];
        ++leaving[c[1]];
        ++entering[c[2]];
    }
    for (const char *section : {"XSECTIONS", "LOSSES", "VERTICES"})
        for (const auto &row : inp_.rows(section))
            EXPECT_EQ(conduits.count(row.tokens[0]), 1u) << section << " " << row.tokens[0];
    EXPECT_EQ(inp_.byName("XSECTIONS").size(), conduits.size());
    for (const auto &row : inp_.rows("INFLOWS"))
        EXPECT_TRUE(isNode(row.tokens[0])) << "INFLOWS " << row.tokens[0];
    std::set<std::string> placed;
    for (const auto &row : inp_.rows("COORDINATES")) {
        EXPECT_TRUE(isNode(row.tokens[0])) << row.tokens[0];
        EXPECT_TRUE(placed.insert(row.tokens[0]).second) << row.tokens[0] << " placed twice";
    }
    EXPECT_EQ(placed.size(), junctions.size() + outfalls.size());

    // A tree: one conduit leaves each junction; an outfall node takes exactly one and passes none.
    for (const auto &[name, j] : junctions)
        EXPECT_EQ(leaving[name], 1) << name;
    for (const auto &[name, o] : outfalls) {
        EXPECT_EQ(entering[name], 1) << name;
        EXPECT_EQ(leaving[name], 0) << name;
    }
    EXPECT_EQ(outfalls.size(), design_.children[design_.outfall].size());
    EXPECT_EQ(junctions.size() + 1, design_.byId.size());
}

TEST_P(ExportTest, NodesConduitsAndSectionsHoldTheDesign)
{
    const auto element = elementOfNode(inp_);
    const double tailwater = design_.records["system"]["tailwaterElev"];
    for (const auto &[name, o] : inp_.byName("OUTFALLS")) {
        EXPECT_EQ(element.at(name), design_.outfall);
        EXPECT_EQ(o[2], "FIXED");
        EXPECT_NEAR(number(o[3]), tailwater, writtenFt) << name;
    }
    for (const auto &[name, j] : inp_.byName("JUNCTIONS")) {
        const int id = element.at(name);
        const json &e = design_.byId.at(id);
        double lowest = e["upInvert"];
        for (int c : design_.children[id])
            lowest = std::min(lowest, downInvert(design_.byId.at(c)));
        EXPECT_NEAR(number(j[1]), lowest, writtenFt) << name << ": the lowest invert there";
        EXPECT_NEAR(number(j[1]) + number(j[2]), e["groundElev"].get<double>(), 2 * writtenFt)
            << name << ": up to the rim";
    }
    const auto sections = inp_.byName("XSECTIONS");
    const auto losses = inp_.byName("LOSSES");
    for (const auto &[name, c] : inp_.byName("CONDUITS")) {
        const int id = element.at(c[1]);
        const json &e = design_.byId.at(id);
        EXPECT_NEAR(number(c[3]), e["length"].get<double>(), writtenFt) << name;
        EXPECT_EQ(number(c[4]), e["manningN"].get<double>()) << name;
        EXPECT_NEAR(number(c[5]), e["upInvert"].get<double>(), writtenFt) << name;
        EXPECT_NEAR(number(c[6]), downInvert(e), writtenFt) << name;
        const int parent = e["parent"];
        if (parent == design_.outfall)
            EXPECT_EQ(element.at(c[2]), design_.outfall) << name;
        else
            EXPECT_EQ(element.at(c[2]), parent) << name;

        const auto &x = sections.at(name);
        const double rise = e["rise"], span = e["span"];
        if (e["shape"] == boxShape) {
            EXPECT_EQ(x[1], "RECT_CLOSED");
            EXPECT_NEAR(number(x[2]), rise / 12.0, 1e-6) << name << ": rise in ft";
            EXPECT_NEAR(number(x[3]), span / 12.0, 1e-6) << name << ": span in ft";
        } else {
            EXPECT_EQ(x[1], "CIRCULAR");
            EXPECT_NEAR(number(x[2]), (rise + span) / 24.0, 1e-6) << name << ": diameter in ft";
        }
        // The manhole loss at the receiving manhole is the exit loss of the sewer entering it;
        // the library applies none where a sewer discharges into the outfall.
        const double k = parent == design_.outfall ? 0.0 : e["lossCoeff"].get<double>();
        EXPECT_EQ(losses.count(name) ? number(losses.at(name)[2]) : 0.0, k) << name;
    }
}

TEST_P(ExportTest, ConstantInflowsAddUpToEverySewersDesignFlow)
{
    const auto element = elementOfNode(inp_);
    std::map<int, double> inflow;
    for (const auto &row : inp_.rows("INFLOWS")) {
        EXPECT_EQ(row.tokens[1], "FLOW");
        inflow[element.at(row.tokens[0])] += number(row.tokens[6]);
    }
    // Everything that enters at or above a manhole leaves through its sewer.
    std::map<int, double> carried;
    std::vector<int> pending{design_.outfall}, order;
    while (!pending.empty()) {
        const int id = pending.back();
        pending.pop_back();
        order.push_back(id);
        for (int c : design_.children[id])
            pending.push_back(c);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        carried[*it] += inflow[*it];
        if (*it == design_.outfall)
            continue;
        const json &e = design_.byId.at(*it);
        EXPECT_NEAR(carried[*it], e["designFlow"].get<double>(), 1e-4 * static_cast<double>(order.size()))
            << "sewer of element " << *it;
        carried[e["parent"].get<int>()] += carried[*it];
    }
}

TEST(SwmmExportTest, RefusesNamesAndRimsSwmmCannotTakeAndSaysWhich)
{
    // Cedar Hollow spoiled one way per case: a name SWMM would cut at its ';', two names that are
    // one once spaces become '_', a rim below the sewers at the manhole.
    const struct {
        const char *what;
        int id;
        const char *key;
        json value;
        const char *said;
    } cases[] = {
        {"a ';' in a name", 3, "name", "MH 3; Oak", "cannot be a SWMM name: SWMM reads ';'"},
        {"a name that opens a section", 3, "name", "[OUTFALLS]", "is a section header to SWMM"},
        {"names alike but for a space", 3, "name", "MH_4", "is also that of"},
        {"a rim below the inverts", 5, "groundElev", 90.0, "lies below the lowest invert there"},
    };
    for (const auto &c : cases) {
        ScratchFolder dir;
        json p = projectJson("with-plan-data");
        for (json &e : p["elements"])
            if (e["id"] == c.id)
                e[c.key] = c.value;
        dir.write("p.json", p.dump());
        const auto run = runZev({"export", "p.json", "--swmm", "model.inp"}, dir.path());
        EXPECT_EQ(run.exitCode, 1) << c.what << ": " << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.said)) << c.what;
        EXPECT_THAT(run.err, HasSubstr(fmt::format("element {}", c.id))) << c.what;
        EXPECT_FALSE(fs::exists(dir.path() / "model.inp")) << c.what;
    }
}

// A title is free text: its line ends, a ';' and a leading '[' would give SWMM comments and
// sections of the title's making. It stays one line of [TITLE], escaped as the terminal shows it.
TEST(SwmmExportTest, TheTitleIsOneLineOfTextThatStartsNoSection)
{
    const struct {
        const char *title;
        const char *line;
    } cases[] = {
        {"Evil\n[OPTIONS]\nFLOW_UNITS CMS\n[JUNCTIONS]\nEVIL 1 2 0 0 0",
         R"(Evil\x0a[OPTIONS]\x0aFLOW_UNITS CMS\x0a[JUNCTIONS]\x0aEVIL 1 2 0 0 0)"},
        {"[Draft] Cedar Hollow; phase 1", R"(\x5bDraft] Cedar Hollow\x3b phase 1)"},
        {"Cedar \u202eHollow\x1b[2J", R"(Cedar \u202eHollow\x1b[2J)"},
    };
    for (const auto &c : cases) {
        ScratchFolder dir;
        json p = projectJson("with-plan-data");
        p["title"] = c.title;
        dir.write("p.json", p.dump());
        const auto run = runZev({"export", "p.json", "--swmm", "model.inp"}, dir.path());
        ASSERT_EQ(run.exitCode, 0) << c.line << ": " << run.err;
        const std::string text = readText(dir.path() / "model.inp");
        const InpFile model = readInpSections(text);
        EXPECT_EQ(model.option("FLOW_UNITS"), "CFS") << c.line;
        EXPECT_EQ(std::set<std::string>(model.order.begin(), model.order.end()).size(),
                  model.order.size())
            << c.line << ": a section opened twice";
        EXPECT_EQ(model.byName("JUNCTIONS").count("EVIL"), 0u) << c.line;
        const std::string section = "[TITLE]\n;;Project Title/Notes\n";
        ASSERT_EQ(text.rfind(section, 0), 0u) << c.line;
        EXPECT_EQ(text.substr(section.size(), text.find('\n', section.size()) - section.size()),
                  c.line);
    }
}

// The report's figures: the flow routing continuity error and each link's largest flow.
struct EngineReport {
    std::string text;
    double continuityErrorPercent = NAN;
    std::map<std::string, double> peakFlow;  // cfs
};

EngineReport readReport(const fs::path &rpt)
{
    EngineReport r;
    r.text = readText(rpt);
    const auto routing = r.text.find("Flow Routing Continuity");
    const std::regex error(R"(Continuity Error \(%\) \.+\s+(-?[0-9.]+))");
    std::smatch m;
    const std::string tail = routing == std::string::npos ? "" : r.text.substr(routing);
    if (std::regex_search(tail, m, error))
        r.continuityErrorPercent = std::stod(m[1]);
    const auto summary = r.text.find("Link Flow Summary");
    if (summary != std::string::npos) {
        std::istringstream rows(r.text.substr(summary));
        const std::regex row(R"(^\s+(\S+)\s+CONDUIT\s+([0-9.]+)\s)");
        for (std::string line; std::getline(rows, line) && line.find("Flow Classification") == std::string::npos;)
            if (std::regex_search(line, m, row))
                r.peakFlow[m[1]] = std::stod(m[2]);
    }
    return r;
}

TEST_P(ExportTest, RunsInTheSwmmEngineToEverySewersDesignFlow)
{
    const char *runner = std::getenv("ZEV_SWMM_RUNNER");
    if (runner == nullptr || *runner == '\0')
        GTEST_SKIP() << "ZEV_SWMM_RUNNER is not set: no SWMM engine to run the model in "
                        "(.ci/run builds one from ../shared/tools/swmm)";
    const std::string command = fmt::format("cd '{}' && '{}' model.inp model.rpt model.out >/dev/null 2>&1",
                                            dir_.path().string(), runner);
    EXPECT_EQ(std::system(command.c_str()), 0);
    const EngineReport report = readReport(dir_.path() / "model.rpt");
    EXPECT_THAT(report.text, Not(HasSubstr("ERROR")));
    EXPECT_LT(std::abs(report.continuityErrorPercent), 1.0) << "flow routing continuity error, %";
    const auto element = elementOfNode(inp_);
    const auto conduits = inp_.byName("CONDUITS");
    ASSERT_EQ(report.peakFlow.size(), conduits.size());
    for (const auto &[name, c] : conduits) {
        const double design = design_.byId.at(element.at(c[1]))["designFlow"];
        EXPECT_NEAR(report.peakFlow.at(name), design, 0.02 * design) << "conduit " << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExportTest, ::testing::ValuesIn(interchangeProjects()),
                         [](const auto &info) { return projectTestName(info.param); });

// ---- GIS layers

// What `ogrinfo -so -al` says of each layer of a file: everything from its "Layer name:" line to
// the next.
std::map<std::string, std::string> ogrLayers(const fs::path &file)
{
    const std::string command = fmt::format("'{}' -so -al '{}' 2>&1", ZEV_OGRINFO, file.string());
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        pclose(pipe);
    }
    std::map<std::string, std::string> layers;
    const std::string marker = "Layer name: ";
    for (auto at = out.find(marker); at != std::string::npos;) {
        const auto end = out.find(marker, at + 1);
        const auto nameEnd = out.find('\n', at);
        layers[out.substr(at + marker.size(), nameEnd - at - marker.size())] =
            out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end;
    }
    return layers;
}

class GisTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        if (!ZEV_GIS_EXPORTS)
            GTEST_SKIP() << "this zev is built without GDAL: the GIS exports are refused";
        if (std::string(ZEV_OGRINFO).empty() || std::string(ZEV_OGRINFO).find("NOTFOUND") != std::string::npos)
            GTEST_SKIP() << "no ogrinfo (gdal-bin) to read the layers back";
        plan_ = projectJson(GetParam());
        elements_ = plan_["elements"].size();
        project_ = projectFile(GetParam(), dir_);
        const auto run = runZev({"export", project_.string(), "--gpkg", "net.gpkg", "--geojson",
                                 "net.geojson"},
                                dir_.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    ScratchFolder dir_;
    fs::path project_;
    json plan_;
    std::size_t elements_ = 0;
};

TEST_P(GisTest, GeoPackageHasManholesAndSewersWithTypedFieldsInTheProjectsCrs)
{
    const auto layers = ogrLayers(dir_.path() / "net.gpkg");
    ASSERT_EQ(layers.size(), 3u);
    const std::string &manholes = layers.at("manholes");
    const std::string &sewers = layers.at("sewers");
    EXPECT_THAT(manholes, HasSubstr("Geometry: Point"));
    EXPECT_THAT(manholes, HasSubstr(fmt::format("Feature Count: {}\n", elements_)));
    EXPECT_THAT(sewers, HasSubstr("Geometry: Line String"));
    EXPECT_THAT(sewers, HasSubstr(fmt::format("Feature Count: {}\n", elements_ - 1)));
    EXPECT_THAT(layers.at("system"), HasSubstr("Feature Count: 1"));
    for (const std::string *layer : {&manholes, &sewers}) {
        EXPECT_THAT(*layer, HasSubstr(fmt::format("ID[\"EPSG\",{}]", plan_["crs"].get<int>())));
        EXPECT_THAT(*layer, HasSubstr("id: Integer"));
        EXPECT_THAT(*layer, HasSubstr("name: String"));
        EXPECT_THAT(*layer, HasSubstr("x: Real"));
    }
    for (const char *field : {"groundElev: Real", "caFactor1: Real", "localFlow: Real"})
        EXPECT_THAT(manholes, HasSubstr(field));
    for (const char *field : {"parent: Integer", "shape: Integer", "invertGiven: Integer",
                              "designFlow: Real", "fullState_velocity: Real",
                              "criticalState_froude: Real", "upHgl: Real",
                              "excavationVolume: Real", "upInvert: Real", "downInvert: Real",
                              "upCrown: Real", "downCrown: Real", "downHgl: Real", "upEgl: Real",
                              "downEgl: Real"})
        EXPECT_THAT(sewers, HasSubstr(field));
    EXPECT_THAT(layers.at("system"), HasSubstr("tailwaterElev: Real"));
    EXPECT_THAT(layers.at("system"), HasSubstr("totalExcavation: Real"));
}

TEST_P(GisTest, GeoJsonIsInLongitudeAndLatitudeWithThePlanCoordinatesKept)
{
    const auto layers = ogrLayers(dir_.path() / "net.geojson");
    ASSERT_EQ(layers.size(), 1u);
    const std::string &network = layers.at("network");
    EXPECT_THAT(network, HasSubstr(fmt::format("Feature Count: {}\n", 2 * elements_ - 1)));
    EXPECT_THAT(network, HasSubstr("WGS 84"));

    // The New York Long Island state plane (EPSG:2263) covers about 72 to 75 W, 40.4 to 41.3 N.
    const bool longIsland = plan_["crs"] == 2263;
    const json geo = json::parse(readText(dir_.path() / "net.geojson"));
    EXPECT_FALSE(geo.contains("crs")) << "RFC 7946 has no crs member";
    std::map<int, json> planned;
    for (const json &e : plan_["elements"])
        planned[e["id"]] = e;
    std::size_t points = 0, lines = 0;
    for (const json &f : geo["features"]) {
        const json &p = f["properties"];
        const json &e = planned.at(p["id"].get<int>());
        EXPECT_EQ(p["x"], e["x"]);
        EXPECT_EQ(p["y"], e["y"]);
        if (f["geometry"]["type"] == "Point") {
            ++points;
            EXPECT_EQ(p["layer"], "manholes");
            const double lon = f["geometry"]["coordinates"][0], lat = f["geometry"]["coordinates"][1];
            EXPECT_TRUE(longIsland ? lon > -75 && lon < -72 : lon >= -180 && lon <= 180) << lon;
            EXPECT_TRUE(longIsland ? lat > 40.4 && lat < 41.3 : lat >= -90 && lat <= 90) << lat;
        } else {
            ++lines;
            EXPECT_EQ(f["geometry"]["type"], "LineString");
            EXPECT_EQ(p["layer"], "sewers");
            EXPECT_EQ(p["parent"], e["parent"]);
        }
    }
    EXPECT_EQ(points, elements_);
    EXPECT_EQ(lines, elements_ - 1);
}

INSTANTIATE_TEST_SUITE_P(PlannedProjects, GisTest, ::testing::ValuesIn(plannedProjects()),
                         [](const auto &info) { return projectTestName(info.param); });

TEST(GisRefusalTest, RefusedWithoutPlanDataOrWithoutACoordinateSystem)
{
    ScratchFolder dir;
    const fs::path unplanned = examples / "subdivision.json";
    json noCrs = projectJson("with-plan-data");
    noCrs.erase("crs");
    const fs::path planNoCrs = dir.write("no-crs.json", noCrs.dump());
    const struct {
        fs::path project;
        const char *option;
        const char *said;
    } cases[] = {
        {unplanned, "--gpkg", ZEV_GIS_EXPORTS ? "plan data" : "without GDAL"},
        {unplanned, "--geojson", ZEV_GIS_EXPORTS ? "plan data" : "without GDAL"},
        {planNoCrs, "--geojson", ZEV_GIS_EXPORTS ? "give the project its \"crs\"" : "without GDAL"},
    };
    for (const auto &c : cases) {
        const auto run = runZev({"export", c.project.string(), c.option, "out"}, dir.path());
        EXPECT_EQ(run.exitCode, 1) << c.project << " " << c.option;
        EXPECT_THAT(run.err, HasSubstr(c.said)) << c.project << " " << c.option;
        EXPECT_FALSE(fs::exists(dir.path() / "out"));
    }
}

// ---- GIS files written whole, beside nothing of anyone else's --------------------------------

bool gisToolsMissing(std::string &why)
{
    if (!ZEV_GIS_EXPORTS)
        why = "this zev is built without GDAL: the GIS exports are refused";
    else if (std::string(ZEV_OGRINFO).empty() ||
             std::string(ZEV_OGRINFO).find("NOTFOUND") != std::string::npos)
        why = "no ogrinfo (gdal-bin) to read the layers back";
    return !why.empty();
}

// The command under `sh -c`, `before` (such as "ulimit -f 16;") first; its messages in err.txt.
int runInShell(const std::string &before, const std::string &args, const fs::path &folder)
{
    const std::string line = fmt::format("cd '{}' && {} '{}' {} >/dev/null 2>err.txt",
                                         folder.string(), before, ZEV_COMMAND, args);
    const int status = std::system(fmt::format("sh -c \"{}\"", line).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::size_t occurrences(const std::string &text, const std::string &part)
{
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(GisWriteTest, AFileThatDoesNotFitLeavesTheOldOneAndSaysSo)
{
    if (std::string why; gisToolsMissing(why))
        GTEST_SKIP() << why;
    for (const auto &[option, name] :
         {std::pair{"--geojson", "net.geojson"}, std::pair{"--gpkg", "net.gpkg"}}) {
        SCOPED_TRACE(option);
        ScratchFolder dir;
        const fs::path project = examples / "cedar-hollow-plan.json";
        ASSERT_EQ(runZev({"export", project.string(), option, name}, dir.path()).exitCode, 0);
        const std::string before = readText(dir.path() / name);
        ASSERT_GT(before.size(), 16u * 1024) << "the file must not fit in 16 KB";
        // A file-size limit of 16 blocks, as a full disk: GDAL's GeoJSON driver says nothing.
        const int code = runInShell(
            "ulimit -f 16;", fmt::format("export '{}' {} {}", project.string(), option, name),
            dir.path());
        EXPECT_EQ(code, 3);
        EXPECT_EQ(readText(dir.path() / name), before);
        const std::string err = readText(dir.path() / "err.txt");
        EXPECT_THAT(err, HasSubstr(fmt::format("{}: cannot be written (", name)));
        EXPECT_THAT(err, HasSubstr("the file is left as it was"));
        EXPECT_EQ(occurrences(err, name), 1u) << err;
        EXPECT_THAT(err, Not(HasSubstr(".zev-"))) << "the temporary file is not named";
        for (const auto &entry : fs::directory_iterator(dir.path()))
            EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr(".zev-")))
                << "no temporary file is left";
    }
}

TEST(GisWriteTest, FilesBesideTheTargetAreLeftAlone)
{
    if (std::string why; gisToolsMissing(why))
        GTEST_SKIP() << why;
    ScratchFolder dir;
    const fs::path project = examples / "cedar-hollow-plan.json";
    const char *planted[] = {"net.partial.gpkg", "net.partial.geojson", ".net.gpkg.zev-000000"};
    for (const char *name : planted)
        dir.write(name, "an engineer's own file\n");
    const auto run = runZev(
        {"export", project.string(), "--gpkg", "net.gpkg", "--geojson", "net.geojson"},
        dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char *name : planted)
        EXPECT_EQ(readText(dir.path() / name), "an engineer's own file\n") << name;
    EXPECT_EQ(ogrLayers(dir.path() / "net.gpkg").size(), 3u);
}

TEST(GisWriteTest, AGeoPackageHoldingOtherLayersIsNotReplaced)
{
    if (std::string why; gisToolsMissing(why))
        GTEST_SKIP() << why;
    const fs::path ogr2ogr = fs::path(ZEV_OGRINFO).parent_path() / "ogr2ogr";
    if (!fs::exists(ogr2ogr))
        GTEST_SKIP() << "no ogr2ogr (gdal-bin) to add a layer of another program's";
    ScratchFolder dir;
    const fs::path project = examples / "cedar-hollow-plan.json";
    const std::vector<std::string> args{"export", project.string(), "--gpkg", "net.gpkg"};
    ASSERT_EQ(runZev(args, dir.path()).exitCode, 0);
    EXPECT_EQ(runZev(args, dir.path()).exitCode, 0) << "a GeoPackage of zev's own is replaced";

    dir.write("roads.csv", "id,name\n1,Oak Street\n");
    ASSERT_EQ(std::system(fmt::format("cd '{}' && '{}' -update -nln roads net.gpkg roads.csv",
                                      dir.path().string(), ogr2ogr.string())
                              .c_str()),
              0);
    const auto run = runZev(args, dir.path());
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_THAT(run.err, HasSubstr("net.gpkg: the GeoPackage holds layers zev does not write "
                                   "(roads)"));
    EXPECT_THAT(run.err, HasSubstr("the file is left as it was"));
    EXPECT_EQ(ogrLayers(dir.path() / "net.gpkg").count("roads"), 1u);
}

// GDAL's GeoJSON writer makes a text in braces or brackets that parses as JSON an object or an
// array. Where it can be told not to, the names stay strings; where it cannot, the export is
// refused by the element rather than writing an object for a name.
TEST(GisWriteTest, NamesThatReadAsJsonStayText)
{
    if (std::string why; gisToolsMissing(why))
        GTEST_SKIP() << why;
    const std::map<int, std::string> names{
        {3, R"({"a":1})"}, {4, "[1,2]"}, {5, "{}"}, {6, "[MH 6]"}};
    for (const auto &[id, name] : names) {
        SCOPED_TRACE(name);
        ScratchFolder dir;
        json p = projectJson("with-plan-data");
        for (json &e : p["elements"])
            if (e["id"] == id)
                e["name"] = name;
        dir.write("p.json", p.dump());
        const auto run = runZev({"export", "p.json", "--geojson", "net.geojson"}, dir.path());
        if (run.exitCode == 0) {
            const json geo = json::parse(readText(dir.path() / "net.geojson"));
            for (const json &f : geo["features"])
                if (f["properties"]["id"] == id) {
                    EXPECT_EQ(f["properties"]["name"], json(name));
                }
        } else {
            EXPECT_EQ(run.exitCode, 1) << run.err;
            EXPECT_THAT(run.err, HasSubstr(fmt::format("element {}", id)));
            EXPECT_THAT(run.err, HasSubstr("cannot go into GeoJSON"));
            EXPECT_FALSE(fs::exists(dir.path() / "net.geojson"));
        }
    }
}

}  // namespace

namespace {

// The plan's elements, and beside them (2,000 ft east, ids and parents up by 100, names marked)
// a copy that drains to an outfall of its own with its own tailwater.
json withSecondTree(json plan)
{
    json second = json::array();
    for (json e : plan["elements"]) {
        e["id"] = e["id"].get<int>() + 100;
        if (e.contains("parent"))
            e["parent"] = e["parent"].get<int>() + 100;
        else
            e["tailwaterElev"] = 90.0;
        e["x"] = e["x"].get<double>() + 2000.0;
        if (e.contains("name"))
            e["name"] = e["name"].get<std::string>() + " east";
        second.push_back(e);
    }
    plan["elements"].insert(plan["elements"].end(), second.begin(), second.end());
    return plan;
}

struct GisRoundTrip {
    const char *name;
    json project;
    std::size_t outfalls;
};

class GisImportCommandTest : public ::testing::TestWithParam<GisRoundTrip> {};

// The designed network exported as a GeoPackage and imported back by `zev import`: the same
// trees, names, plan points, ground, lengths, slopes and roughness, and the inverts and sizes the
// design chose.
TEST_P(GisImportCommandTest, TheExportOfAPlanImportsBackToTheSameNetwork)
{
    if (!ZEV_GIS_EXPORTS)
        GTEST_SKIP() << "this zev is built without GDAL";
    const GisRoundTrip &c = GetParam();
    ScratchFolder dir;
    dir.write("p.json", c.project.dump());
    ASSERT_EQ(runZev({"design", "p.json", "--json", "designed.json", "-q"}, dir.path()).exitCode,
              0);
    ASSERT_EQ(runZev({"export", "p.json", "--gpkg", "net.gpkg", "-q"}, dir.path()).exitCode, 0);
    const auto run = runZev({"import", "net.gpkg", "--manholes", "manholes", "--sewers", "sewers",
                             "--map", "rise=givenRise", "--map", "span=givenSpan", "--snap", "0.01",
                             "-o", "imported.json"},
                            dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr(fmt::format("{} outfall", c.outfalls)));
    EXPECT_EQ(runZev({"check", "imported.json"}, dir.path()).exitCode, 0);

    const json imported = json::parse(readText(dir.path() / "imported.json"));
    const json designed = json::parse(readText(dir.path() / "designed.json"));
    std::map<int, json> byId, designedById;
    for (const json &e : imported["elements"])
        byId[e["id"].get<int>()] = e;
    for (const json &r : designed["elements"])
        designedById[r["id"].get<int>()] = r;
    ASSERT_EQ(byId.size(), c.project["elements"].size());
    std::size_t outfalls = 0;
    for (const json &want : c.project["elements"]) {
        const int id = want["id"].get<int>();
        SCOPED_TRACE(id);
        ASSERT_EQ(byId.count(id), 1u);
        const json &got = byId.at(id);
        EXPECT_EQ(got.value("parent", 0), want.value("parent", 0));
        EXPECT_EQ(got.value("name", ""), want.value("name", ""));
        EXPECT_NEAR(got["x"].get<double>(), want["x"].get<double>(), 1e-6);  // ft
        EXPECT_NEAR(got["y"].get<double>(), want["y"].get<double>(), 1e-6);
        EXPECT_EQ(got["groundElev"], want["groundElev"]);
        if (!want.contains("parent")) {
            ++outfalls;
            continue;
        }
        const json &r = designedById.at(id);
        for (const char *field : {"length", "slope", "manningN", "caFactor2"})
            EXPECT_EQ(got[field], want[field]) << field;
        EXPECT_EQ(got["upInvert"], r["upInvert"]);
        EXPECT_EQ(got["givenRise"], r["rise"]);  // in
        EXPECT_EQ(got["givenSpan"], r["span"]);
    }
    EXPECT_EQ(outfalls, c.outfalls);
}

INSTANTIATE_TEST_SUITE_P(
    Plans, GisImportCommandTest,
    ::testing::Values(GisRoundTrip{"cedar_hollow", projectJson("cedar-hollow-plan.json"), 1},
                      GisRoundTrip{"two_trees",
                                   withSecondTree(projectJson("cedar-hollow-plan.json")), 2}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
