// zev import: SWMM models written by hand in SWMM's own style come in as projects, models zev
// cannot represent are refused with the objects named, and a design exported and imported again
// keeps its geometry and designs to the same flows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "command_runner.hpp"
#include "interchange_projects.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;
using zev::test::interchangeProjects;
using zev::test::projectFile;
using zev::test::projectTestName;
using zev::test::readText;
using zev::test::runZev;
using zev::test::ScratchFolder;

const fs::path examples = ZEV_EXAMPLES;

// Maple Street as an engineer keeps it in SWMM: sections in no particular order, tabs and
// spaces, the interface's ";;" headings, a description, comments after the data, a junction
// without a maximum depth, a catchment on a rain gage that zev does not take, a name in another
// case than where it is defined (SWMM's names ignore case). SWMM runs it as it stands.
// Offsets as depths above the node inverts, or (the second form) as elevations.
std::string mapleStreet(bool elevationOffsets)
{
    const std::string conduits = elevationOffsets ? R"([CONDUITS]
;;Name	From Node	To Node	Length	Roughness	InOffset	OutOffset	InitFlow	MaxFlow
;;--------------	----------------	----------------	----------	----------	----------	----------	----------	----------
C1	J1	J2	300	0.013	100	98.5	0	0
C2	J2	Out1	250	0.012	98.0	96.5	0	0   ; culvert under Elm
C3	J3	J2	200	0.013	99.25	99.0	0	0
)"
                                                  : R"([CONDUITS]
;;Name	From Node	To Node	Length	Roughness	InOffset	OutOffset	InitFlow	MaxFlow
;;--------------	----------------	----------------	----------	----------	----------	----------	----------	----------
C1	J1	J2	300	0.013	0	0.5	0	0
C2	J2	Out1	250	0.012	0	0	0	0   ; culvert under Elm
C3	J3	J2	200	0.013	0.25	1.0	0	0
)";
    return fmt::format(R"([TITLE]
;;Project Title/Notes
Maple Street storm drain, as built

[OPTIONS]
;;Option             Value
FLOW_UNITS           CFS
FLOW_ROUTING         DYNWAVE
LINK_OFFSETS         {}
START_DATE           06/01/2025
END_DATE             06/01/2025
END_TIME             06:00:00

{}
[JUNCTIONS]
;;Name           Elevation  MaxDepth   InitDepth  SurDepth   Aponded
;;-------------- ---------- ---------- ---------- ---------- ----------
;Upper end of Maple Street
J1               100.0      8.0        0          0          0
J2	98.0	9.5	0	0	0
J3               99.0       0          0          0          0

[SUBCATCHMENTS]
;;Name  Rain Gage  Outlet  Area  %Imperv  Width  %Slope  CurbLen
S1      RG1        J1      5     50       500    0.5     0

[RAINGAGES]
;;Name  Format     Interval  SCF  Source
RG1     INTENSITY  1:00      1.0  TIMESERIES  Storm

[TIMESERIES]
;;Name  Time  Value
Storm   0:00  0.5
Storm   1:00  0.0

[XSECTIONS]
;;Link           Shape        Geom1            Geom2      Geom3      Geom4      Barrels
c1               CIRCULAR     1.5              0          0          0          1
C2               RECT_CLOSED  3                4          0          0          1
C3               CIRCULAR     1                0          0          0          1

[outfalls]
;;Name           Elevation  Type       Stage Data       Gated    Route To
Out1             96.5       FREE                        NO

[LOSSES]
;;Link           Kentry     Kexit      Kavg       Flap Gate  Seepage
C1               0          0.5        0          NO         0

[COORDINATES]
;;Node           X-Coord            Y-Coord
J1               1000.0             1300.0
J2               1000.0             1000.0
J3               1200.0             1000.0
Out1             750.0              1000.0
)",
                       elevationOffsets ? "ELEVATION" : "DEPTH", conduits);
}

std::map<std::string, json> elementsByName(const json &project)
{
    std::map<std::string, json> out;
    for (const json &e : project.at("elements"))
        out[e.value("name", std::to_string(e.at("id").get<int>()))] = e;
    return out;
}

class HandWrittenImportTest : public ::testing::TestWithParam<bool> {};

TEST_P(HandWrittenImportTest, TakesTheTreeWithInvertsSizesAndPlaceholdersNamed)
{
    ScratchFolder dir;
    dir.write("maple.inp", mapleStreet(GetParam()));
    const auto run = runZev({"import", "maple.inp", "-o", "maple.json"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json project = json::parse(readText(dir.path() / "maple.json"));
    EXPECT_EQ(project.at("title"), "Maple Street storm drain, as built");
    EXPECT_EQ(project.at("system").at("tailwaterElev"), 96.5) << "a free outfall: its invert";
    auto e = elementsByName(project);
    ASSERT_EQ(e.size(), 4u);
    const int outfall = e.at("Out1").at("id");
    EXPECT_FALSE(e.at("Out1").contains("parent"));
    EXPECT_EQ(e.at("J1").at("parent"), e.at("J2").at("id"));
    EXPECT_EQ(e.at("J3").at("parent"), e.at("J2").at("id"));
    EXPECT_EQ(e.at("J2").at("parent"), outfall);

    struct Sewer {
        const char *name;
        double upInvert, slope, rise, span, shape, manningN, groundElev, lossCoeff;
    };
    // ft, ft/ft, in, in, code, n, ft. J3's ground is its sewer's crown (99.25 + 1): SWMM's
    // maximum depth 0 reaches the highest crown there.
    const Sewer sewers[] = {
        {"J1", 100.0, 1.5 / 300, 18, 18, 0, 0.013, 108.0, 0.5},
        {"J2", 98.0, 1.5 / 250, 36, 48, 1, 0.012, 107.5, 0.0},
        {"J3", 99.25, 0.25 / 200, 12, 12, 0, 0.013, 100.25, 0.0},
    };
    for (const Sewer &s : sewers) {
        const json &j = e.at(s.name);
        EXPECT_DOUBLE_EQ(j.at("upInvert"), s.upInvert) << s.name;
        EXPECT_DOUBLE_EQ(j.at("slope"), s.slope) << s.name;
        EXPECT_EQ(j.at("invertGiven"), 1) << s.name;
        EXPECT_EQ(j.at("givenRise"), s.rise) << s.name;
        EXPECT_EQ(j.at("givenSpan"), s.span) << s.name;
        EXPECT_EQ(j.at("shape"), s.shape) << s.name;
        EXPECT_EQ(j.at("manningN"), s.manningN) << s.name;
        EXPECT_DOUBLE_EQ(j.at("groundElev"), s.groundElev) << s.name;
        EXPECT_EQ(j.at("lossCoeff"), s.lossCoeff) << s.name;
    }
    EXPECT_EQ(e.at("J1").at("x"), 1000.0);
    EXPECT_EQ(e.at("J1").at("y"), 1300.0);
    // The outfall's ground is the crown of the box into it, 96.5 + 3 ft.
    EXPECT_DOUBLE_EQ(e.at("Out1").at("groundElev"), 99.5);

    EXPECT_THAT(run.out, HasSubstr("[SUBCATCHMENTS]"));
    EXPECT_THAT(run.out, HasSubstr("Placeholders"));
    EXPECT_THAT(run.out, HasSubstr("tailwaterElev 96.50 ft, the outfall's invert"));
    EXPECT_THAT(run.out, HasSubstr("groundElev of J3"));
    EXPECT_THAT(run.out, HasSubstr("caFactor1"));

    // The model is one SWMM itself reads.
    if (const char *runner = std::getenv("ZEV_SWMM_RUNNER"); runner && *runner) {
        const std::string command =
            fmt::format("cd '{}' && '{}' maple.inp maple.rpt maple.out >/dev/null 2>&1",
                        dir.path().string(), runner);
        EXPECT_EQ(std::system(command.c_str()), 0);
        EXPECT_THAT(readText(dir.path() / "maple.rpt"), Not(HasSubstr("ERROR")));
    }

    // The project loads: the design stops only for want of catchments.
    const auto design = runZev({"design", "maple.json"}, dir.path());
    EXPECT_EQ(design.exitCode, 2) << design.err;
    EXPECT_THAT(design.err, HasSubstr("2255"));
}

INSTANTIATE_TEST_SUITE_P(OffsetConventions, HandWrittenImportTest, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Elevation" : "Depth"; });

// A model in metric units, offsets in either convention: every length, elevation and size is
// in m, the map in metres too.
std::string metricModel(bool elevationOffsets)
{
    return fmt::format(R"([OPTIONS]
FLOW_UNITS LPS
LINK_OFFSETS {}
[JUNCTIONS]
J1 30.5 2.5 0 0 0
J2 30.0 0 0 0 0
[OUTFALLS]
Out1 29.0 FIXED 29.6 NO
[CONDUITS]
{}
[XSECTIONS]
C1 CIRCULAR 0.45 0 0 0 1
C2 RECT_CLOSED 0.6 0.9 0 0 1
[MAP]
UNITS METERS
[COORDINATES]
J1 100 200
J2 150 200
Out1 200 220
)",
                       elevationOffsets ? "ELEVATION" : "DEPTH",
                       elevationOffsets
                           ? "C1 J1 J2 60 0.013 30.5 30.1\nC2 J2 Out1 80 0.013 30.0 29.2"
                           : "C1 J1 J2 60 0.013 0 0.1\nC2 J2 Out1 80 0.013 0 0.2");
}

class MetricImportTest : public ::testing::TestWithParam<bool> {};

TEST_P(MetricImportTest, ComesInFeetWithSizesInInches)
{
    ScratchFolder dir;
    dir.write("metric.inp", metricModel(GetParam()));
    const auto run = runZev({"import", "metric.inp", "-o", "metric.json"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json project = json::parse(readText(dir.path() / "metric.json"));
    const auto ft = [](double m) { return m / 0.3048; };
    constexpr double tolerance = 1e-9;  // ft
    EXPECT_NEAR(project.at("system").at("tailwaterElev"), ft(29.6), tolerance) << "the fixed stage";
    auto e = elementsByName(project);
    struct Sewer {
        const char *name;
        double upInvert, length, slope;  // m, m, m/m
        double rise, span;               // in
        double groundElev, x;            // m
    };
    // J2's ground is its box's crown, 30.0 + 0.6 m, above C1's crown there, 30.1 + 0.45 m.
    const Sewer sewers[] = {
        {"J1", 30.5, 60, 0.4 / 60, 17.717, 17.717, 33.0, 100},
        {"J2", 30.0, 80, 0.8 / 80, 23.622, 35.433, 30.6, 150},
    };
    for (const Sewer &s : sewers) {
        const json &j = e.at(s.name);
        EXPECT_NEAR(j.at("upInvert"), ft(s.upInvert), tolerance) << s.name;
        EXPECT_NEAR(j.at("length"), ft(s.length), tolerance) << s.name;
        EXPECT_NEAR(j.at("slope"), s.slope, 1e-12) << s.name;
        EXPECT_EQ(j.at("givenRise"), s.rise) << s.name;
        EXPECT_EQ(j.at("givenSpan"), s.span) << s.name;
        EXPECT_NEAR(j.at("groundElev"), ft(s.groundElev), tolerance) << s.name;
        EXPECT_NEAR(j.at("x"), ft(s.x), tolerance) << s.name;
    }
    // The outfall's ground placeholder is the crown of the box into it, 29.2 + 0.6 m.
    EXPECT_NEAR(e.at("Out1").at("groundElev"), ft(29.8), tolerance);
    EXPECT_THAT(run.out, HasSubstr("converted from m to ft (FLOW_UNITS LPS)"));
    EXPECT_THAT(run.out, HasSubstr("map coordinates converted from m to ft"));
}

INSTANTIATE_TEST_SUITE_P(OffsetConventions, MetricImportTest, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Elevation" : "Depth"; });

// A small model to be spoiled one way per case.
std::string smallModel(const std::string &conduits, const std::string &extra = "",
                       const std::string &outfalls = "Out1 96 FIXED 97 NO")
{
    return fmt::format(R"([JUNCTIONS]
J1 100 8
J2 98 8
J3 99 8
J4 99.5 8
[OUTFALLS]
{}
[CONDUITS]
{}
[XSECTIONS]
C1 CIRCULAR 1.5 0 0 0 1
C2 CIRCULAR 1.5 0 0 0 1
C3 CIRCULAR 1.5 0 0 0 1
C4 CIRCULAR 1.5 0 0 0 1
[COORDINATES]
J1 0 0
J2 1 0
J3 2 0
J4 3 0
Out1 -1 0
Out2 -2 0
{}
)",
                       outfalls, conduits, extra);
}

struct Refusal {
    const char *what;
    std::string model;
    std::vector<const char *> said;
};

TEST(SwmmImportTest, RefusesWhatAZevNetworkCannotHoldAndNamesIt)
{
    const std::string tree = "C1 J1 J2 300 0.013 0 0\nC2 J2 Out1 300 0.013 0 0\n"
                             "C3 J3 J2 300 0.013 0 0\nC4 J4 J3 300 0.013 0 0";
    const Refusal cases[] = {
        {"two conduits leave one junction",
         smallModel("C1 J1 J2 300 0.013 0 0\nC2 J2 Out1 300 0.013 0 0\nC3 J2 J3 300 0.013 0 0\n"
                    "C4 J4 J3 300 0.013 0 0"),
         {"model.inp:11: junction J2 has two conduits leaving it, C2 and C3"}},
        {"a loop",
         smallModel("C1 J1 J2 300 0.013 0 0\nC2 J2 Out1 300 0.013 0 0\nC3 J3 J4 300 0.013 0 0\n"
                    "C4 J4 J3 300 0.013 0 0"),
         {"model.inp:11: the conduits C3, C4 form a loop"}},
        {"two outfalls in two places",
         smallModel("C1 J1 J2 300 0.013 0 0\nC2 J2 Out1 300 0.013 0 0\nC3 J3 Out2 300 0.013 0 0\n"
                    "C4 J4 J3 300 0.013 0 0",
                    "", "Out1 96 FIXED 97 NO\nOut2 95 FREE NO"),
         {"several outfalls, Out1, Out2"}},
        {"a section zev has no shape for",
         smallModel(tree, "[XSECTIONS]\nC3 EGG 1.5 0 0 0 1"),
         {"conduit C3 has a section of shape EGG", "CIRCULAR", "RECT_CLOSED"}},
        {"twin barrels",
         smallModel(tree, "[XSECTIONS]\nC4 CIRCULAR 1.5 0 0 0 2"),
         {"conduit C4 has 2 barrels"}},
        {"pumps, weirs and orifices",
         smallModel(tree, "[PUMPS]\nP1 J3 J2 * ON 0 0\n[WEIRS]\nW1 J4 J3 TRANSVERSE 1 3.33\n"
                          "[ORIFICES]\nOR1 J1 J2 SIDE 0 0.65"),
         {"model.inp:26: ", "pump P1 (line 26)", "weir W1 (line 28)", "orifice OR1 (line 30)"}},
        {"a conduit to a node not in the model",
         smallModel("C1 J1 J9 300 0.013 0 0\nC2 J2 Out1 300 0.013 0 0\nC3 J3 J2 300 0.013 0 0\n"
                    "C4 J4 J3 300 0.013 0 0"),
         {"model.inp:9: conduit C1 runs to node J9, which is not a junction or outfall"}},
        {"a number that is not one",
         smallModel("C1 J1 J2 3OO 0.013 0 0\nC2 J2 Out1 300 0.013 0 0\nC3 J3 J2 300 0.013 0 0\n"
                    "C4 J4 J3 300 0.013 0 0"),
         {"model.inp:9: [CONDUITS] C1: Length \"3OO\" is not a number"}},
    };
    for (const Refusal &c : cases) {
        ScratchFolder dir;
        dir.write("model.inp", c.model);
        const auto run = runZev({"import", "model.inp", "-o", "project.json"}, dir.path());
        EXPECT_EQ(run.exitCode, 1) << c.what;
        for (const char *s : c.said)
            EXPECT_THAT(run.err, HasSubstr(s)) << c.what;
        EXPECT_FALSE(fs::exists(dir.path() / "project.json")) << c.what;
    }
}

std::string loopOf(int conduits)
{
    std::string model = "[JUNCTIONS]\nJ0 100 8\n";
    for (int k = 1; k <= conduits; ++k)
        model += fmt::format("L{} 100 8\n", k);
    model += "[OUTFALLS]\nOut1 96 FREE NO\n[CONDUITS]\nC0 J0 Out1 300 0.013 0 0\n";
    for (int k = 1; k <= conduits; ++k)
        model += fmt::format("C{} L{} L{} 300 0.013 0 0\n", k, k, k % conduits + 1);
    model += "[XSECTIONS]\nC0 CIRCULAR 1.5 0 0 0 1\n";
    for (int k = 1; k <= conduits; ++k)
        model += fmt::format("C{} CIRCULAR 1.5 0 0 0 1\n", k);
    return model;
}

TEST(SwmmImportTest, ALongListNamesTenAndTheCountWithinAMessagesLength)
{
    ScratchFolder dir;
    dir.write("model.inp", loopOf(2000));
    const auto run = runZev({"import", "model.inp", "-o", "project.json"}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("the conduits C1, C2, C3, C4, C5, C6, C7, C8, C9, C10, ... "
                                   "(2000 in all) form a loop"));
    EXPECT_LT(run.err.size(), 1000u) << run.err;
}

// Models whose project zev would refuse as read: each is refused at import with its place in the
// model, or repaired and said so, and what is written passes `zev check`.
struct ImportCase {
    const char *what;
    std::string model;
    int exitCode;
    const char *said;  // on standard error when refused, in the summary when repaired
};

TEST(SwmmImportTest, WhatIsWrittenPassesCheckAndWhatCannotBeIsRefusedAtItsLine)
{
    const std::string tree = "C1 J1 J2 300 0.013 0 0\nC2 J2 Out1 300 0.013 0 0\n"
                             "C3 J3 J2 300 0.013 0 0\nC4 J4 J3 300 0.013 0 0";
    std::string spoiledName = smallModel(tree);
    for (std::size_t at; (at = spoiledName.find("J3")) != std::string::npos;)
        spoiledName.replace(at, 2,
                            "J\x1b"
                            "[2J");
    std::string longName = smallModel(tree);
    const std::string name500(500, 'N');
    for (std::size_t at; (at = longName.find("J4")) != std::string::npos;)
        longName.replace(at, 2, name500);
    std::string someCoordinates = smallModel(tree);
    someCoordinates.erase(someCoordinates.find("J4 3 0\n"), 7);
    std::string crOnly = smallModel(tree);
    for (char &c : crOnly)
        if (c == '\n')
            c = '\r';
    std::string utf16 = "\xFF\xFE";
    for (char c : "[TITLE]\r\nMaple\r\n")
        if (c != '\0')
            utf16 += std::string{c, '\0'};
    const ImportCase cases[] = {
        {"an escape in a node name", spoiledName, 1,
         "model.inp:4: junction \"J\\x1b[2J\": the name holds a control character"},
        {"a 500-character name", longName, 0, "names over zev's length of a name left out"},
        {"a title over 64 KiB", "[TITLE]\n" + std::string(70000, 't') + "\n" + smallModel(tree), 0,
         "the title cut to its first 1000 bytes"},
        {"coordinates on some nodes only", someCoordinates, 0,
         "plan coordinates left out: [COORDINATES] gives none for J4"},
        {"a title in a Windows code page",
         "[TITLE]\nRue Ren\xe9"
         "e\n" +
             smallModel(tree),
         1, "model.inp:2:8: not UTF-8 (byte 0xE9)"},
        {"UTF-16", utf16, 1,
         "model.inp:1: UTF-16 text (little-endian, with a byte order mark, lines ending in CR "
         "LF)"},
        {"lines ending in CR alone", crOnly, 0, "lines ending in CR alone"},
    };
    for (const ImportCase &c : cases) {
        ScratchFolder dir;
        dir.write("model.inp", c.model);
        const auto run = runZev({"import", "model.inp", "-o", "project.json"}, dir.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err;
        EXPECT_THAT(c.exitCode == 0 ? run.out : run.err, HasSubstr(c.said)) << c.what;
        EXPECT_EQ(fs::exists(dir.path() / "project.json"), c.exitCode == 0) << c.what;
        if (c.exitCode != 0)
            continue;
        const auto check = runZev({"check", "project.json"}, dir.path());
        EXPECT_EQ(check.exitCode, 0) << c.what << ": " << check.err;
        const auto quiet = runZev({"import", "-q", "model.inp", "-o", "quiet.json"}, dir.path());
        EXPECT_EQ(quiet.exitCode, 0) << c.what;
        EXPECT_EQ(quiet.out + quiet.err, "") << c.what;
    }
}

// A LandXML network, known by its name, comes in through the same command with every field the
// import reads (the junction loss of its pipes too), and the project passes `zev check`.
TEST(LandXmlImportCommandTest, ImportsByNameAndKeepsTheJunctionLoss)
{
    ScratchFolder dir;
    dir.write("n.xml", R"(<?xml version="1.0"?>
<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2" version="1.2">
  <Units><Imperial areaUnit="squareFoot" linearUnit="foot" volumeUnit="cubicFeet" temperatureUnit="fahrenheit" pressureUnit="inHG" diameterUnit="inch"/></Units>
  <PipeNetworks><PipeNetwork name="n" pipeNetType="storm"><Structs>
    <Struct name="OUT" elevRim="100"><Center>0 0</Center><OutletStruct/><Invert elev="90" flowDir="in" refPipe="P1"/></Struct>
    <Struct name="S1" elevRim="102"><Center>0 100</Center><CircStruct diameter="48"/><Invert elev="91" flowDir="out" refPipe="P1"/></Struct>
  </Structs><Pipes>
    <Pipe name="P1" refStart="S1" refEnd="OUT" length="100"><CircPipe diameter="18" mannings="0.013"/>
      <Feature name="zev"><Property label="lossCoeff" value="0.5"/><Property label="junctionCoeff" value="0.25"/></Feature></Pipe>
  </Pipes></PipeNetwork></PipeNetworks>
</LandXML>
)");
    const auto run = runZev({"import", "n.xml", "-o", "p.json"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json p = json::parse(readText(dir.path() / "p.json"));
    const json s1 = elementsByName(p).at("S1");
    EXPECT_EQ(s1.at("manningN"), 0.013);
    EXPECT_EQ(s1.at("lossCoeff"), 0.5);
    EXPECT_EQ(s1.at("junctionCoeff"), 0.25) << "written, as the import reads it";
    EXPECT_EQ(runZev({"check", "p.json"}, dir.path()).exitCode, 0);
}

// The fields of a design that carry its catchments and settings, which SWMM does not hold.
const char *const catchmentFields[] = {
    "overlandCoeff", "overlandLength", "overlandSlope",  "channelLength",   "channelVelocity",
    "caFactor1",     "caFactor2",      "givenLocalFlow", "givenDesignFlow", "junctionCoeff"};

class RoundTripTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RoundTripTest, ExportThenImportGivesBackTheGeometry)
{
    ScratchFolder dir;
    const fs::path project = projectFile(GetParam(), dir);
    ASSERT_EQ(runZev({"design", project.string(), "--json", "before.json"}, dir.path()).exitCode,
              0);
    ASSERT_EQ(runZev({"export", project.string(), "--swmm", "model.inp"}, dir.path()).exitCode, 0);
    const auto imported = runZev({"import", "model.inp", "-o", "back.json"}, dir.path());
    ASSERT_EQ(imported.exitCode, 0) << imported.err;

    const json before = json::parse(readText(dir.path() / "before.json"));
    json back = json::parse(readText(dir.path() / "back.json"));
    std::map<int, json> original;
    for (const json &e : before["elements"])
        original[e["id"]] = e;
    ASSERT_EQ(back["elements"].size(), original.size());
    const bool planned = original.begin()->second.contains("x");
    for (json &e : back["elements"]) {
        const json &o = original.at(e.at("id").get<int>());
        const std::string at = fmt::format("element {}", o["id"].get<int>());
        EXPECT_EQ(e.value("parent", 0), o.value("parent", 0)) << at;
        EXPECT_EQ(e.value("name", ""), o.value("name", "")) << at;
        EXPECT_NEAR(e["groundElev"].get<double>(), o["groundElev"].get<double>(), 1e-4) << at;
        if (planned) {
            EXPECT_NEAR(e["x"].get<double>(), o["x"].get<double>(), 1e-3) << at;
            EXPECT_NEAR(e["y"].get<double>(), o["y"].get<double>(), 1e-3) << at;
        }
        if (!o.contains("parent"))
            continue;
        EXPECT_NEAR(e["upInvert"].get<double>(), o["upInvert"].get<double>(), 1e-4) << at;
        EXPECT_NEAR(e["slope"].get<double>(), o["slope"].get<double>(), 1e-6) << at;
        EXPECT_NEAR(e["length"].get<double>(), o["length"].get<double>(), 1e-4) << at;
        EXPECT_EQ(e["manningN"], o["manningN"]) << at;
        EXPECT_EQ(e["shape"] == 1, o["shape"] == 1) << at;
        EXPECT_EQ(e["givenRise"], o["rise"]) << at << ": the size in use";
        EXPECT_EQ(e["givenSpan"], o["span"]) << at;
        // Catchments and settings back from the design, to design the imported geometry again.
        for (const char *f : catchmentFields)
            if (o[f] != 0.0)
                e[f] = o[f];
    }
    // With its catchments and settings back, the imported network designs to the same flows.
    for (auto &[key, value] : before["system"].items())
        if (key != "totalExcavation" &&
            !(key == "idfTable" && before["system"]["useIdfTable"] == 0))
            back["system"][key] = value;
    dir.write("back-designed.json", back.dump());
    const auto again = runZev({"design", "back-designed.json", "--json", "after.json"}, dir.path());
    ASSERT_EQ(again.exitCode, 0) << again.err;
    const json after = json::parse(readText(dir.path() / "after.json"));
    for (const json &e : after["elements"])
        EXPECT_NEAR(e["designFlow"].get<double>(), original.at(e["id"])["designFlow"].get<double>(),
                    1e-6)
            << "element " << e["id"];
}

INSTANTIATE_TEST_SUITE_P(Examples, RoundTripTest, ::testing::ValuesIn(interchangeProjects()),
                         [](const auto &info) { return projectTestName(info.param); });

}  // namespace
