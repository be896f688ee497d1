// Pipe materials set an element's Manning's n from the project's table, and the cost estimate
// prices the design's quantities by the project's unit prices.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "command_runner.hpp"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using zev::test::readText;
using zev::test::runZev;
using zev::test::ScratchFolder;

const std::string systemBlock =
    R"("system": {"useIdfTable": 0, "idfCoeff1": 70, "idfCoeff2": 1, "idfTimeOffset": 12,
  "idfExponent": 0.78, "urbanCoeffLimit": 0.4, "maxOverlandRural": 300, "maxOverlandUrban": 100,
  "useRegionalTc": 1, "minPipeSize": 15, "pressureVelocity": 3, "tailwaterElev": 88,
  "minTrenchWidth": 3, "trenchSideSlope": 1})";

// Sewer 2 (300 ft, 24 in given) into the outfall, sewer 3 (200 ft, 15 in given) into 2. Manhole
// 2: rim 96 ft, lowest invert 92 ft (its own; sewer 3 arrives at 94 - 200 * 0.01 = 92): 4 ft deep.
// Manhole 3: rim 99 ft, invert 94 ft: 5 ft deep.
std::string elements(const std::string &extra2, const std::string &extra3)
{
    return R"("elements": [{"id": 1, "groundElev": 92},
 {"id": 2, "parent": 1, "groundElev": 96, "length": 300, "slope": 0.005, "upInvert": 92,
  "invertGiven": 1, "givenRise": 24, "givenSpan": 24, "caFactor1": 0.5, "caFactor2": 2,
  "overlandCoeff": 0.5, "overlandLength": 100, "overlandSlope": 0.02, "lossCoeff": 0.5)" +
           extra2 + R"(},
 {"id": 3, "parent": 2, "groundElev": 99, "length": 200, "slope": 0.01, "upInvert": 94,
  "invertGiven": 1, "givenRise": 15, "givenSpan": 15, "caFactor1": 0.5, "caFactor2": 1,
  "overlandCoeff": 0.5, "overlandLength": 100, "overlandSlope": 0.02, "lossCoeff": 0.5)" +
           extra3 + "}]";
}

std::string project(const std::string &keys, const std::string &extra2, const std::string &extra3)
{
    // A sewer given nothing of its roughness is concrete by its n.
    const auto orN = [](const std::string &extra) {
        return extra.empty() ? std::string(R"(, "manningN": 0.013)") : extra;
    };
    return "{" + systemBlock + ",\n" + keys + elements(orN(extra2), orN(extra3)) + "}\n";
}

struct Designed {
    int exitCode;
    std::string err;
    nlohmann::json records;
    std::string csv;
};

Designed design(const std::string &text)
{
    ScratchFolder dir;
    dir.write("p.json", text);
    const auto run =
        runZev({"design", "p.json", "--json", "r.json", "--csv", "r.csv", "--quiet"}, dir.path());
    Designed d{run.exitCode, run.err, {}, {}};
    if (run.exitCode == 0) {
        d.records = nlohmann::json::parse(readText(dir.path() / "r.json"));
        d.csv = readText(dir.path() / "r.csv");
    }
    return d;
}

double manningN(const nlohmann::json &records, int id)
{
    for (const nlohmann::json &e : records["elements"])
        if (e["id"] == id)
            return e["manningN"].get<double>();
    return NAN;
}

const std::string ppExtends =
    R"("materials": {"extend": [{"name": "PP", "manningN": 0.0115, "source": "county manual"}]},
)";

TEST(MaterialsTest, AMaterialSetsManningsNFromTheTable)
{
    struct Row {
        const char *note;
        std::string keys, extra2, extra3;
        double n2, n3;
    };
    const Row rows[] = {
        {"shipped", "", R"(, "material": "RCP")", R"(, "material": "PVC")", 0.013, 0.011},
        {"the same n given beside", "", R"(, "material": "RCP", "manningN": 0.013)",
         R"(, "manningN": 0.012)", 0.013, 0.012},
        {"extended", ppExtends, R"(, "material": "RCP")", R"(, "material": "PP")", 0.013, 0.0115},
        {"a shipped name taken over",
         R"("materials": {"extend": [{"name": "RCP", "manningN": 0.012, "source": "city"}]},
)",
         R"(, "material": "RCP")", R"(, "manningN": 0.013)", 0.012, 0.013},
        {"replaced",
         R"("materials": {"replace": [{"name": "Concrete", "manningN": 0.014, "source": "x"}]},
)",
         R"(, "material": "Concrete")", R"(, "material": "Concrete")", 0.014, 0.014},
    };
    for (const Row &row : rows) {
        const Designed d = design(project(row.keys, row.extra2, row.extra3));
        ASSERT_EQ(d.exitCode, 0) << row.note << ": " << d.err;
        EXPECT_EQ(manningN(d.records, 2), row.n2) << row.note;
        EXPECT_EQ(manningN(d.records, 3), row.n3) << row.note;
    }
}

TEST(MaterialsTest, RefusedPlacedAtTheMaterial)
{
    struct Row {
        std::string keys, extra2;
        const char *message;
    };
    const Row rows[] = {
        {"", R"(, "material": "RPC")",
         R"(p.json:8:101: element 2 (entry 2 of "elements"): unknown material "RPC"; did you mean "RCP"?)"},
        {"", R"(, "material": "RCP", "manningN": 0.012)",
         R"(element 2 (entry 2 of "elements"): "manningN" 0.012 disagrees with the material "RCP", whose n is 0.013)"},
        // Replaced: the shipped names are gone.
        {R"("materials": {"replace": [{"name": "Concrete", "manningN": 0.014, "source": "x"}]},
)",
         R"(, "material": "RCP")",
         R"(unknown material "RCP")"
         "\n"},
        {R"("materials": {"extend": [{"name": "PP", "manningN": 0.0115}]},
)",
         R"(, "material": "PP")", R"(each material needs "source" as text)"},
        {R"("materials": {"append": []},
)",
         "", R"("materials" takes "extend" or "replace" (got "append"))"},
    };
    for (const Row &row : rows) {
        const Designed d = design(project(row.keys, row.extra2, ""));
        EXPECT_EQ(d.exitCode, 1) << row.message;
        EXPECT_THAT(d.err, HasSubstr(row.message));
    }
}

TEST(MaterialsTest, CsvElementsAndTheResultsCsvCarryTheMaterial)
{
    ScratchFolder dir;
    dir.write("p.json", "{" + systemBlock + R"(, "elementsCsv": "e.csv"})");
    dir.write("e.csv", "id,parent,groundElev,length,slope,upInvert,invertGiven,material\n"
                       "1,,92,,,,,\n"
                       "2,1,96,300,0.005,92,1,HDPE smooth\n"
                       "3,2,99,200,0.01,94,1,VCO\n");
    auto run = runZev({"check", "p.json"}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err,
                HasSubstr(R"(e.csv:4: element 3: unknown material "VCO"; did you mean "VCP"?)"));
    dir.write(
        "e.csv",
        "id,parent,groundElev,length,slope,upInvert,invertGiven,material,caFactor1,caFactor2\n"
        "1,,92,,,,,,,\n"
        "2,1,96,300,0.005,92,1,HDPE smooth,0.5,2\n"
        "3,2,99,200,0.01,94,1,VCP,0.5,1\n");
    run = runZev({"design", "p.json", "--csv", "r.csv", "--quiet"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string csv = readText(dir.path() / "r.csv");
    EXPECT_THAT(csv, HasSubstr("id,parent,name,material,rise_in"));
    EXPECT_THAT(csv, HasSubstr("2,1,,HDPE smooth,"));
    EXPECT_THAT(csv, HasSubstr("3,2,,VCP,"));
}

// Without a material anywhere, the outputs are those of a project before materials existed.
TEST(MaterialsTest, NoMaterialNoColumnAndNoCost)
{
    const Designed d = design(project("", "", ""));
    ASSERT_EQ(d.exitCode, 0) << d.err;
    EXPECT_THAT(d.csv, HasSubstr("id,parent,name,rise_in"));
    EXPECT_FALSE(d.records.contains("cost"));
    EXPECT_FALSE(d.records["elements"][1].contains("material"));
}

double excavationCuFt(const nlohmann::json &records)
{
    double total = 0;
    for (const nlohmann::json &e : records["elements"])
        total += e["excavationVolume"].get<double>();
    return total;
}

TEST(CostTest, TotalsWorkedByHand)
{
    const std::string costs = ppExtends + R"("costs": {
  "pipe": [{"material": "RCP", "sizeIn": 24, "perFt": 80}, {"material": "PP", "sizeIn": 15, "perFt": 60}],
  "excavationPerCuYd": 30, "manholes": [{"upToFt": 4.5, "each": 3000}, {"each": 4000}],
  "contingencyPercent": 10},
)";
    const Designed d = design(project(costs, R"(, "material": "RCP")", R"(, "material": "PP")"));
    ASSERT_EQ(d.exitCode, 0) << d.err;
    const nlohmann::json &cost = d.records["cost"];
    // Pipe: PP 15 in, 200 ft at $60 = $12,000; RCP 24 in, 300 ft at $80 = $24,000.
    EXPECT_EQ(cost["pipe"][0]["material"], "PP");
    EXPECT_EQ(cost["pipe"][0]["amount"], 12000.0);
    EXPECT_EQ(cost["pipe"][1]["sizeIn"], "24");
    EXPECT_EQ(cost["pipe"][1]["amount"], 24000.0);
    // Manholes: 2 is 4 ft deep ($3,000), 3 is 5 ft deep ($4,000).
    EXPECT_EQ(cost["manholes"][0]["count"], 1);
    EXPECT_EQ(cost["manholes"][1]["count"], 1);
    EXPECT_EQ(cost["manholeDepths"][1]["depthFt"], 5.0);
    // Excavation: the records' cu ft over 27 cu ft per cu yd, at $30 per cu yd.
    const double excavation = std::round(excavationCuFt(d.records) / 27 * 30 * 100) / 100;
    EXPECT_NEAR(cost["excavation"]["amount"].get<double>(), excavation, 0.005);
    const double subtotal = 12000 + 24000 + 3000 + 4000 + excavation;
    EXPECT_NEAR(cost["subtotal"].get<double>(), subtotal, 0.005);
    EXPECT_NEAR(cost["contingency"].get<double>(), subtotal * 0.10, 0.005);
    EXPECT_NEAR(cost["total"].get<double>(), subtotal * 1.10, 0.01);
    EXPECT_EQ(cost["complete"], true);
}

TEST(CostTest, AMissingPriceLeavesTheEstimateIncomplete)
{
    const std::string costs = R"("costs": {"pipe": [{"material": "RCP", "sizeIn": 24, "perFt": 80}],
  "manholeEach": 3500},
)";
    const Designed d = design(project(costs, R"(, "material": "RCP")", R"(, "material": "RCP")"));
    ASSERT_EQ(d.exitCode, 0) << d.err;
    const nlohmann::json &cost = d.records["cost"];
    EXPECT_FALSE(cost["pipe"][0].contains("amount"));  // RCP 15 in has no price
    EXPECT_EQ(cost["pipe"][0]["lengthFt"], 200.0);
    EXPECT_EQ(cost["manholes"][0]["amount"], 7000.0);
    EXPECT_EQ(cost["subtotal"], 24000.0 + 7000.0);  // no excavation price either
    EXPECT_EQ(cost["complete"], false);
}

TEST(CostTest, PricesRefused)
{
    const char *rows[][2] = {
        {R"("costs": {"pipe": [{"material": "RPC", "sizeIn": 24, "perFt": 80}]},)",
         R"("costs", entry 1 of "pipe": unknown material "RPC")"},
        {R"("costs": {"manholes": [{"upToFt": 8, "each": 1}]},)",
         R"(the last band must leave out "upToFt")"},
        {R"("costs": {"excavationPerCuYd": -3},)",
         R"("excavationPerCuYd" must be a number of 0 or more ($ per cu yd))"},
        {R"("costs": {"manholeEach": 1, "manholes": [{"each": 1}]},)",
         R"(both "manholeEach" and "manholes")"},
    };
    for (const auto &row : rows) {
        const Designed d = design(project(std::string(row[0]) + "\n", "", ""));
        EXPECT_EQ(d.exitCode, 1) << row[1];
        EXPECT_THAT(d.err, HasSubstr(row[1]));
    }
}

// The two sewers with plan coordinates and materials, RCP and PVC, for the exports.
std::string plannedProject(const std::string &keys)
{
    std::string text = project(keys, R"(, "material": "RCP", "x": 300, "y": 0)",
                               R"(, "material": "PVC", "x": 500, "y": 0)");
    const std::string outfall = R"({"id": 1, )";
    text.replace(text.find(outfall), outfall.size(), R"({"id": 1, "x": 0, "y": 0, )");
    return text;
}

std::string shellOutput(const std::string &command)
{
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

TEST(MaterialsOutputTest, ReportHasTheMaterialsAndTheCostTables)
{
    struct Row {
        const char *note;
        std::string text;
        std::vector<const char *> present, absent;
    };
    const std::string costs = R"("costs": {"pipe": [{"material": "RCP", "sizeIn": 24, "perFt": 80}],
  "manholeEach": 3500, "contingencyPercent": 10},
)";
    const Row rows[] = {
        {"priced",
         project(costs, R"(, "material": "RCP")", R"(, "material": "PVC")"),
         {"Pipe materials", "HEC-22", "Cost estimate", "RCP pipe, 24 in", "Contingency, 10 %",
          "7000.00", "no price", "the total leaves them out", "cu yd"},
         {}},
        {"quantities only",
         project("", R"(, "material": "RCP")", ""),
         {"Pipe materials", "Quantities", "RCP pipe, 24 in", "Pipe, 15 in", "Excavation"},
         {"Subtotal", "no price"}},
        {"neither", project("", "", ""), {}, {"Pipe materials", "Cost estimate", "Quantities"}},
    };
    for (const Row &row : rows) {
        ScratchFolder dir;
        dir.write("p.json", row.text);
        const auto run = runZev({"report", "p.json", "--html", "r.html"}, dir.path());
        ASSERT_EQ(run.exitCode, 0) << row.note << ": " << run.err;
        const std::string html = readText(dir.path() / "r.html");
        for (const char *text : row.present)
            EXPECT_THAT(html, HasSubstr(text)) << row.note;
        for (const char *text : row.absent)
            EXPECT_THAT(html, Not(HasSubstr(text))) << row.note;
    }
}

TEST(MaterialsOutputTest, SewersLayerCarriesTheMaterial)
{
    if (!ZEV_GIS_EXPORTS || std::string(ZEV_OGRINFO).empty() ||
        std::string(ZEV_OGRINFO).find("NOTFOUND") != std::string::npos)
        GTEST_SKIP() << "no GIS exports or no ogrinfo (gdal-bin) to read them back";
    ScratchFolder dir;
    dir.write("p.json", plannedProject(""));
    const auto run = runZev({"export", "p.json", "--gpkg", "n.gpkg"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string sewers = shellOutput(
        fmt::format("'{}' -al -q '{}' sewers 2>&1", ZEV_OGRINFO, (dir.path() / "n.gpkg").string()));
    EXPECT_THAT(sewers, HasSubstr("material (String) = RCP"));
    EXPECT_THAT(sewers, HasSubstr("material (String) = PVC"));
}

// The SWMM model says each conduit's material in the comment line above it, and zev reads the
// model back; LandXML names it on the pipe, and the import gives the element its material again.
TEST(MaterialsOutputTest, SwmmAndLandXmlCarryTheMaterial)
{
    ScratchFolder dir;
    dir.write("p.json", plannedProject(""));
    auto run = runZev({"export", "p.json", "--swmm", "m.inp", "--landxml", "n.xml"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(readText(dir.path() / "m.inp"), HasSubstr(";material RCP\n"));
    EXPECT_THAT(readText(dir.path() / "n.xml"), HasSubstr(R"(material="PVC")"));
    run = runZev({"import", "m.inp", "-o", "from-swmm.json"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;

    run = runZev({"import", "n.xml", "-o", "back.json"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json back = nlohmann::json::parse(readText(dir.path() / "back.json"));
    std::map<int, std::string> materials;
    for (const nlohmann::json &e : back["elements"])
        if (e.contains("material"))
            materials[e["id"].get<int>()] = e["material"].get<std::string>();
    EXPECT_EQ(materials, (std::map<int, std::string>{{2, "RCP"}, {3, "PVC"}}));
    // The imported project reads: the material and the n written beside it agree.
    EXPECT_EQ(runZev({"check", "back.json"}, dir.path()).exitCode, 0);
}

}  // namespace
