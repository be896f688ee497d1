// The drawings CAD opens: LandXML pipe networks checked against the official schema, their
// references checked by hand, imported again to the network they came from; LandXML that cannot
// be mapped refused by element and line; DXF drawings read back by ezdxf.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <nlohmann/json.hpp>

#include "base/errors.hpp"
#include "design/design_run.hpp"
#include "design/storms.hpp"
#include "drawing/plan_layout.hpp"
#include "interchange/dxf_export.hpp"
#include "interchange/landxml_export.hpp"
#include "interchange/landxml_import.hpp"
#include "project/network_check.hpp"
#include "project/plan_data.hpp"
#include "project/tree_paths.hpp"

namespace {

using namespace zev::cli;
namespace fs = std::filesystem;

// A tool the tests need and the build did not find: a failure where every part is required.
void requireTool(const std::string &path, const char *package)
{
    if (!path.empty())
        return;
    if (ZEV_REQUIRE_ALL_PARTS)
        FAIL() << package << " is not installed, and every part is required";
    GTEST_SKIP() << package << " is not installed";
}

int run(const std::string &command);

// The file checked by xmllint against the official schema; true without the schema (a checkout
// without the data kept beside it), which the build says when it configures.
bool validAgainstSchema(const fs::path &file)
{
    if (std::string(ZEV_LANDXML_SCHEMA).empty())
        return true;
    return run(fmt::format("{} --noout --schema {} {}", ZEV_XMLLINT, ZEV_LANDXML_SCHEMA,
                           file.string())) == 0;
}

struct Designed {
    std::string name;
    Project project;  // as given, with its storms
    NetworkOrder order;
    DesignResult result;
    std::vector<storms::StormRun> checks;
};

Designed design(const fs::path &file)
{
    Designed d{file.stem().string(), loadProject(file), {}, {}, {}};
    d.order = checkNetwork(d.project.elements, file.string());
    d.result = runDesign(storms::designStormProject(d.project), d.order, file.string());
    d.checks = storms::runCheckStorms(d.project, d.order, d.result);
    return d;
}

std::vector<fs::path> examples()
{
    std::vector<fs::path> out;
    for (const auto &entry : fs::directory_iterator(ZEV_EXAMPLES))
        if (entry.path().extension() == ".json")
            out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<Designed> examplesWithPlanData()
{
    std::vector<Designed> out;
    for (const fs::path &file : examples()) {
        Designed d = design(file);
        if (hasPlanCoordinates(d.project))
            out.push_back(std::move(d));
    }
    return out;
}

fs::path scratchDir() { return fs::temp_directory_path() / fmt::format("zev-cad-{}", getpid()); }

fs::path scratch(const std::string &name)
{
    fs::create_directories(scratchDir());
    return scratchDir() / name;
}

class RemoveScratch : public ::testing::Environment {
public:
    void TearDown() override { fs::remove_all(scratchDir()); }
};
const auto *const removeScratch = ::testing::AddGlobalTestEnvironment(new RemoveScratch);

void writeText(const fs::path &file, const std::string &text)
{
    std::ofstream(file, std::ios::binary) << text;
}

int run(const std::string &command) { return std::system((command + " 2>&1").c_str()); }

std::string landXml(const Designed &d)
{
    return landxml::landXmlText(d.project, d.order, d.result, d.checks, 0);
}

// ---- LandXML export: the schema, and the references the schema's keys do not check ---------

// Every value of `xpath` (attributes) in the document, namespaced as "l".
std::vector<std::string> values(xmlDoc *doc, const char *xpath)
{
    xmlXPathContext *ctx = xmlXPathNewContext(doc);
    xmlXPathRegisterNs(ctx, BAD_CAST "l", BAD_CAST "http://www.landxml.org/schema/LandXML-1.2");
    xmlXPathObject *found = xmlXPathEvalExpression(BAD_CAST xpath, ctx);
    std::vector<std::string> out;
    if (found && found->nodesetval)
        for (int k = 0; k < found->nodesetval->nodeNr; ++k) {
            xmlChar *v = xmlNodeGetContent(found->nodesetval->nodeTab[k]);
            out.emplace_back(reinterpret_cast<const char *>(v));
            xmlFree(v);
        }
    xmlXPathFreeObject(found);
    xmlXPathFreeContext(ctx);
    return out;
}

TEST(LandXmlExport, ExamplesWithPlanDataAreValidAndEveryReferenceNamesAnElement)
{
    requireTool(ZEV_XMLLINT, "xmllint (libxml2-utils)");
    const std::vector<Designed> designed = examplesWithPlanData();
    ASSERT_FALSE(designed.empty()) << "no shipped example has plan data";
    for (const Designed &d : designed) {
        SCOPED_TRACE(d.name);
        const std::string text = landXml(d);
        const fs::path file = scratch(d.name + ".xml");
        writeText(file, text);
        EXPECT_TRUE(validAgainstSchema(file));

        xmlDoc *doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                    XML_PARSE_NONET);
        ASSERT_NE(doc, nullptr);
        const std::vector<std::string> structs = values(doc, "//l:Struct/@name");
        const std::vector<std::string> pipes = values(doc, "//l:Pipe/@name");
        const std::set<std::string> structSet(structs.begin(), structs.end());
        const std::set<std::string> pipeSet(pipes.begin(), pipes.end());
        EXPECT_EQ(structSet.size(), d.project.elements.size()) << "one uniquely named Struct each";
        EXPECT_EQ(pipeSet.size(), d.project.elements.size() - 1) << "one Pipe per sewer";
        for (const char *ref : {"//l:Pipe/@refStart", "//l:Pipe/@refEnd"})
            for (const std::string &v : values(doc, ref))
                EXPECT_TRUE(structSet.count(v)) << ref << " \"" << v << "\" names no Struct";
        const std::vector<std::string> inverts = values(doc, "//l:Invert/@refPipe");
        for (const std::string &v : inverts)
            EXPECT_TRUE(pipeSet.count(v)) << "refPipe \"" << v << "\" names no Pipe";
        EXPECT_EQ(inverts.size(), 2 * pipes.size()) << "an Invert at each end of each pipe";
        EXPECT_EQ(values(doc, "//l:OutletStruct").size(), 1u);
        EXPECT_EQ(values(doc, "//l:Imperial/@elevationUnit"), std::vector<std::string>{"feet"});
        EXPECT_EQ(values(doc, "//l:Imperial/@diameterUnit"), std::vector<std::string>{"inch"});
        if (d.project.info.crs) {
            EXPECT_EQ(values(doc, "//l:CoordinateSystem/@epsgCode"),
                      std::vector<std::string>{std::to_string(*d.project.info.crs)});
        }
        xmlFreeDoc(doc);
    }
}

// Names with XML's markup characters, and a title with controls and a byte that is not UTF-8:
// the document stays valid and the names come back as they were.
TEST(LandXmlExport, ProjectTextIsEscaped)
{
    requireTool(ZEV_XMLLINT, "xmllint (libxml2-utils)");
    Designed d = design(fs::path(ZEV_EXAMPLES) / "cedar-hollow-plan.json");
    const std::vector<std::string> names{"A&B <1>", "\"quoted\" 'too'", "MH é ü", "]]>"};
    for (std::size_t k = 0; k < names.size(); ++k)
        d.project.elements[k + 1].name = names[k];
    d.project.title = std::string("bell \x07, tab \t, bad byte \xff, nul ") + '\0' + " end";
    d.project.info.project = "Q&A <phase>";
    const std::string text = landXml(d);
    EXPECT_EQ(text.find('\x07'), std::string::npos);
    EXPECT_EQ(text.find('\xff'), std::string::npos);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    const fs::path file = scratch("escaped.xml");
    writeText(file, text);
    EXPECT_TRUE(validAgainstSchema(file));
    const Project back = landxml::importLandXml(file).project;
    for (std::size_t k = 0; k < names.size(); ++k)
        EXPECT_EQ(back.elements[k + 1].name, names[k]);
    EXPECT_EQ(back.info.project, "Q&A <phase>");
}

TEST(LandXmlExport, RefusedWithoutPlanCoordinates)
{
    const Designed d = design(fs::path(ZEV_EXAMPLES) / "subdivision.json");
    ASSERT_FALSE(hasPlanCoordinates(d.project));
    try {
        landXml(d);
        FAIL() << "exported without coordinates";
    } catch (const InputError &e) {
        EXPECT_NE(std::string(e.what()).find("plan data"), std::string::npos) << e.what();
    }
}

// Through the command: zev export --landxml writes what the library's export makes (up to its
// stamp of date and time), valid against the schema, and refuses a project without plan data
// with the input's exit code, writing nothing.
TEST(LandXmlExport, TheCommandWritesEveryExample)
{
    requireTool(ZEV_XMLLINT, "xmllint (libxml2-utils)");
    for (const fs::path &example : examples()) {
        const Designed d = design(example);
        SCOPED_TRACE(d.name);
        const fs::path file = scratch(d.name + "-command.xml");
        const int status = run(
            fmt::format("{} export {} --landxml {}", ZEV_COMMAND, example.string(), file.string()));
        if (!hasPlanCoordinates(d.project)) {
            EXPECT_EQ(WEXITSTATUS(status), 1);
            EXPECT_FALSE(fs::exists(file));
            continue;
        }
        ASSERT_EQ(WEXITSTATUS(status), 0);
        EXPECT_TRUE(validAgainstSchema(file));
        std::ifstream in(file, std::ios::binary);
        std::string written((std::istreambuf_iterator<char>(in)), {});
        // The stamp is the root's date and time attributes; the rest is the library's text.
        const auto unstamped = [](std::string text) {
            for (const char *attribute : {" date=\"", " time=\""}) {
                const auto at = text.find(attribute);
                if (at != std::string::npos)
                    text.erase(at, text.find('"', at + std::strlen(attribute)) + 1 - at);
            }
            return text;
        };
        EXPECT_EQ(unstamped(written), unstamped(landXml(d)));
        const Project back = landxml::importLandXml(file).project;
        EXPECT_EQ(back.elements.size(), d.project.elements.size());
    }
}

// ---- LandXML import ------------------------------------------------------------------------

// Export, import: the same network, to the bit.
TEST(LandXmlImport, AnExportReadsBackToTheSameNetwork)
{
    for (const Designed &d : examplesWithPlanData()) {
        SCOPED_TRACE(d.name);
        const fs::path file = scratch(d.name + "-back.xml");
        writeText(file, landXml(d));
        const swmm::ImportedProject imported = landxml::importLandXml(file);
        const Project &back = imported.project;
        ASSERT_EQ(back.elements.size(), d.project.elements.size());
        EXPECT_EQ(back.info.crs, d.project.info.crs);
        EXPECT_EQ(double{back.system.tailwaterElev}, double{d.result.system.tailwaterElev});
        for (std::size_t i = 0; i < back.elements.size(); ++i) {
            const ElementInput &was = d.project.elements[i], &is = back.elements[i];
            const ManholeSewer &designed = d.result.records[i], &r = is.record;
            SCOPED_TRACE(was.label());
            EXPECT_EQ(r.id, designed.id);
            EXPECT_EQ(is.parent, was.parent);
            EXPECT_EQ(is.name, was.name);
            ASSERT_TRUE(is.at);
            EXPECT_EQ(is.at->x, was.at->x);
            EXPECT_EQ(is.at->y, was.at->y);
            EXPECT_EQ(double{r.groundElev}, double{designed.groundElev});
            if (!was.parent)
                continue;
            const bool box = std::int32_t{designed.shape} == ZEV_SHAPE_BOX;
            EXPECT_EQ(std::int32_t{r.shape} == ZEV_SHAPE_BOX, box);
            EXPECT_EQ(double{r.givenRise},
                      box ? double{designed.rise}
                          : ZEV_CIRCLE_DIAMETER(double{designed.rise}, double{designed.span}));
            EXPECT_EQ(double{r.givenSpan}, box ? double{designed.span} : double{r.givenRise});
            EXPECT_EQ(std::int32_t{r.invertGiven}, 1);
            EXPECT_EQ(double{r.upInvert}, double{designed.upInvert});
            EXPECT_EQ(double{r.length}, double{designed.length});
            EXPECT_EQ(double{r.slope}, double{designed.slope});
            EXPECT_EQ(double{r.manningN}, double{designed.manningN});
            EXPECT_EQ(double{r.lossCoeff}, double{designed.lossCoeff});
            EXPECT_EQ(double{r.junctionCoeff}, double{designed.junctionCoeff});
        }
        EXPECT_NO_THROW(checkNetwork(back.elements, file.string()));
    }
}

// A small network in the form other programs write: metres and millimetres, a pipe drawn
// against its flow, no zev features.
constexpr const char *metricNetwork = R"(<?xml version="1.0"?>
<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2" date="2026-01-01" time="00:00:00" version="1.2">
  <Units><Metric areaUnit="squareMeter" linearUnit="meter" volumeUnit="cubicMeter" temperatureUnit="celsius" pressureUnit="HPA" diameterUnit="millimeter"/></Units>
  <PipeNetworks><PipeNetwork name="n" pipeNetType="storm"><Structs>
    <Struct name="OUT" elevRim="10"><Center>1000 2000</Center><OutletStruct/><Invert elev="8" flowDir="in" refPipe="P1"/></Struct>
    <Struct name="S1" elevRim="11"><Center>1000 2030.48</Center><CircStruct diameter="1200" lossCoeff="0.5"/><Invert elev="8.3048" flowDir="out" refPipe="P1"/><Invert elev="8.5" flowDir="in" refPipe="P2"/></Struct>
    <Struct name="S2" elevRim="12"><Center>1030.48 2030.48</Center><CircStruct diameter="1200"/><Invert elev="8.8048" flowDir="out" refPipe="P2"/></Struct>
  </Structs><Pipes>
    <Pipe name="P1" refStart="S1" refEnd="OUT" length="30.48"><CircPipe diameter="609.6" mannings="0.012"/></Pipe>
    <Pipe name="P2" refStart="S1" refEnd="S2" length="30.48"><RectPipe height="914.4" width="1219.2"/></Pipe>
  </Pipes></PipeNetwork></PipeNetworks>
</LandXML>
)";

TEST(LandXmlImport, MetricUnitsAndAPipeDrawnAgainstItsFlow)
{
    TextSource source(metricNetwork, "m.xml");
    const swmm::ImportedProject imported = landxml::readLandXml(source);
    const Project &p = imported.project;
    ASSERT_EQ(p.elements.size(), 3u);
    const ElementInput &s1 = p.elements[1], &s2 = p.elements[2];
    EXPECT_EQ(s1.name, "S1");
    EXPECT_EQ(s1.parent, p.elements[0].record.id);
    EXPECT_EQ(s2.parent, s1.record.id) << "P2's Inverts say it runs from S2 to S1";
    EXPECT_NEAR(double{s1.record.length}, 100.0, 1e-9);
    EXPECT_NEAR(double{s1.record.givenRise}, 24.0, 1e-9);
    EXPECT_NEAR(double{s2.record.givenRise}, 36.0, 1e-9);
    EXPECT_NEAR(double{s2.record.givenSpan}, 48.0, 1e-9);
    EXPECT_EQ(std::int32_t{s2.record.shape}, ZEV_SHAPE_BOX);
    EXPECT_NEAR(double{s1.record.slope}, 0.01, 1e-12);
    EXPECT_NEAR(s1.at->x, 2030.48 / 0.3048, 1e-6);
    EXPECT_NEAR(s1.at->y, 1000 / 0.3048, 1e-6);
    EXPECT_NEAR(double{s1.record.groundElev}, 11 / 0.3048, 1e-9);
    EXPECT_EQ(double{s1.record.manningN}, 0.012);
    EXPECT_EQ(double{s2.record.lossCoeff}, 0.5) << "the K of the structure the pipe enters";
    EXPECT_FALSE(imported.placeholders.empty());
}

// What the import cannot map, refused where it stands. Each row replaces `from` in the metric
// network by `to`.
struct Refusal {
    const char *what;
    std::string from, to;
    const char *expected;  // in the message, after "m.xml:<line>: "
};

TEST(LandXmlImport, WhatCannotBeMappedIsRefusedByElementAndLine)
{
    const std::string xxe = "<?xml version=\"1.0\"?>\n<!DOCTYPE LandXML [<!ENTITY x SYSTEM "
                            "\"file:///etc/passwd\">]>\n";
    const Refusal rows[] = {
        {"an external entity (XXE)", "<?xml version=\"1.0\"?>\n", xxe,
         "m.xml:2: the document declares a DOCTYPE"},
        {"an elliptic pipe", "<RectPipe height=\"914.4\" width=\"1219.2\"/>",
         "<ElliPipe height=\"1\" span=\"2\"/>", "m.xml:10: Pipe \"P2\": its section is ElliPipe"},
        {"two pipes leaving one structure", "flowDir=\"out\" refPipe=\"P2\"",
         "flowDir=\"in\" refPipe=\"P2\"", "m.xml:10: Struct \"S1\" has two pipes leaving it"},
        {"a reference to no structure", "refEnd=\"OUT\"", "refEnd=\"NOWHERE\"",
         "m.xml:9: Pipe \"P1\": its refEnd \"NOWHERE\" names no Struct"},
        {"an Invert naming no pipe", "refPipe=\"P2\"/></Struct>\n    <Struct name=\"S2\"",
         "refPipe=\"P9\"/></Struct>\n    <Struct name=\"S2\"",
         "m.xml:6: Struct \"S1\": its Invert names the pipe \"P9\""},
        {"a point by reference", "<Center>1030.48 2030.48</Center>", "<Center pntRef=\"7\"/>",
         "m.xml:7: Struct \"S2\": its Center is a reference to a point"},
        {"a number that is not one", "elevRim=\"12\"", "elevRim=\"twelve\"",
         "m.xml:7: Struct: elevRim \"twelve\" is not a finite number"},
        {"XML that is not well-formed", "</Structs>", "</Struct>", "m.xml:8: not well-formed XML"},
        {"two networks", "</PipeNetworks>",
         "<PipeNetwork name=\"m\" pipeNetType=\"storm\"/></PipeNetworks>",
         "the document has 2 pipe networks"},
    };
    for (const Refusal &row : rows) {
        SCOPED_TRACE(row.what);
        std::string text = metricNetwork;
        const auto at = text.find(row.from);
        ASSERT_NE(at, std::string::npos) << row.from;
        text.replace(at, row.from.size(), row.to);
        TextSource source(text, "m.xml");
        try {
            landxml::readLandXml(source);
            ADD_FAILURE() << "read";
        } catch (const InputError &e) {
            EXPECT_NE(std::string(e.what()).find(row.expected), std::string::npos) << e.what();
        }
    }
}

// A loop of pipes besides the tree that reaches the outfall.
TEST(LandXmlImport, ALoopIsRefused)
{
    std::string text = metricNetwork;
    const std::string loop =
        "<Struct name=\"L1\"><Center>0 0</Center><CircStruct diameter=\"1\"/>"
        "<Invert elev=\"1\" flowDir=\"out\" refPipe=\"A\"/><Invert elev=\"1\" flowDir=\"in\" "
        "refPipe=\"B\"/></Struct><Struct name=\"L2\"><Center>0 1</Center><CircStruct "
        "diameter=\"1\"/><Invert elev=\"1\" flowDir=\"out\" refPipe=\"B\"/><Invert elev=\"1\" "
        "flowDir=\"in\" refPipe=\"A\"/></Struct></Structs>";
    text.replace(text.find("</Structs>"), 10, loop);
    text.replace(
        text.find("</Pipes>"), 8,
        "<Pipe name=\"A\" refStart=\"L1\" refEnd=\"L2\"><CircPipe diameter=\"300\"/></Pipe>"
        "<Pipe name=\"B\" refStart=\"L2\" refEnd=\"L1\"><CircPipe diameter=\"300\"/></Pipe>"
        "</Pipes>");
    TextSource source(text, "m.xml");
    try {
        landxml::readLandXml(source);
        FAIL() << "read";
    } catch (const InputError &e) {
        EXPECT_NE(std::string(e.what()).find("form a loop"), std::string::npos) << e.what();
    }
}

// ---- DXF -----------------------------------------------------------------------------------

// What the drawing must hold, for the script that reads it back: every manhole's place and every
// sewer's ends, and how many entities each layer holds.
nlohmann::json expectations(const Designed &d, const PlanLayout &plan)
{
    nlohmann::json j;
    j["manholes"] = nlohmann::json::array();
    j["sewers"] = nlohmann::json::array();
    for (std::size_t i = 0; i < d.project.elements.size(); ++i) {
        j["manholes"].push_back({plan.at[i].x, plan.at[i].y});
        if (d.order.parent[i] != noParent)
            j["sewers"].push_back({plan.at[i].x, plan.at[i].y, plan.at[d.order.parent[i]].x,
                                   plan.at[d.order.parent[i]].y});
    }
    const std::size_t sewers = d.project.elements.size() - 1;
    std::size_t sheets = 0, profileManholes = 0;
    for (const TreePath &path : coveringPaths(d.project, d.order))
        if (path.elements.size() > 1) {
            ++sheets;
            profileManholes += path.elements.size();
        }
    std::size_t checks = 0;
    for (const storms::StormRun &run : d.checks)
        checks += !run.attempt.refusedBy;
    j["layers"] = {
        {std::string(dxf::manholeLayer), {{"CIRCLE", sewers + 1}}},
        {std::string(dxf::invertLayer), {{"LINE", sewers}}},
        {std::string(dxf::crownLayer), {{"LINE", sewers}}},
        {std::string(dxf::groundLayer), {{"LWPOLYLINE", sheets}}},
        {std::string(dxf::hglLayer), {{"LWPOLYLINE", sheets}, {"TEXT", sheets}}},
        {std::string(dxf::profileManholeLayer), {{"LWPOLYLINE", profileManholes}}},
    };
    j["sheets"] = sheets;
    j["checkStorms"] = checks;
    j["schematic"] = !plan.toScale;
    j["names"] = nlohmann::json::array();
    for (const ElementInput &e : d.project.elements)
        j["names"].push_back(elementName(e));
    return j;
}

// Every shipped example, and one whose names hold what DXF text would otherwise read as escapes
// and control codes, or cannot carry in its code page.
TEST(DxfExport, EveryExampleReadsBackInEzdxf)
{
    requireTool(ZEV_EZDXF_PYTHON, "ezdxf with matplotlib (python3-ezdxf, python3-matplotlib)");
    std::vector<Designed> drawn;
    for (const fs::path &example : examples())
        drawn.push_back(design(example));
    Designed odd = design(fs::path(ZEV_EXAMPLES) / "cedar-hollow-plan.json");
    odd.name = "odd-names";
    const std::vector<std::string> names{"MH é 水", "%%c 50%", "\\U+0041 \\P", "A&B"};
    for (std::size_t k = 0; k < names.size(); ++k)
        odd.project.elements[k + 1].name = names[k];
    drawn.push_back(std::move(odd));
    for (const Designed &d : drawn) {
        SCOPED_TRACE(d.name);
        const PlanLayout plan = planLayout(d.project, d.order);
        const fs::path file = scratch(d.name + ".dxf"), expected = scratch(d.name + ".json");
        dxf::writeDxf(file, d.project, d.order, d.result, plan, d.checks);
        writeText(expected, expectations(d, plan).dump());
        const fs::path png = fs::path(ZEV_DRAWINGS_DIR) / (d.name + ".png");
        EXPECT_EQ(run(fmt::format("{} {} {} {} {}", ZEV_EZDXF_PYTHON, ZEV_CHECK_DXF, file.string(),
                                  expected.string(), png.string())),
                  0);
    }
}

// The title may hold control characters and bidirectional overrides; the CAD files carry it as the
// terminal shows it, escaped, never the raw bytes that would end a DXF value or reverse a label.
TEST(CadExports, TheTitleArrivesEscaped)
{
    Designed d = design(fs::path(ZEV_EXAMPLES) / "cedar-hollow-plan.json");
    using namespace std::string_literals;
    d.project.title = "Cedar \u202eHollow\x1b[2J\0end\nline two"s;
    const std::string landXmlText = landXml(d);
    const std::string dxfText = dxf::drawingText(d.project, d.order, d.result,
                                                 planLayout(d.project, d.order), d.checks);
    for (const auto &[format, text] : {std::pair{"LandXML", &landXmlText}, std::pair{"DXF", &dxfText}}) {
        SCOPED_TRACE(format);
        for (const std::string &raw : {"\u202e"s, "\x1b"s, "\0"s})
            EXPECT_EQ(text->find(raw), std::string::npos);
    }
    EXPECT_NE(landXmlText.find(R"(Cedar \u202eHollow\x1b[2J\x00end\x0aline two)"),
              std::string::npos);
    // DXF writes each backslash as \U+005C, so that none starts one of its escapes.
    EXPECT_NE(dxfText.find(R"(Cedar \U+005Cu202eHollow\U+005Cx1b[2J\U+005Cx00end)"),
              std::string::npos);
}

// Through the command: zev export --dxf writes every example, read back as above.
TEST(DxfExport, TheCommandWritesEveryExample)
{
    requireTool(ZEV_EZDXF_PYTHON, "ezdxf with matplotlib (python3-ezdxf, python3-matplotlib)");
    for (const fs::path &example : examples()) {
        const Designed d = design(example);
        SCOPED_TRACE(d.name);
        const PlanLayout plan = planLayout(d.project, d.order);
        const fs::path file = scratch(d.name + "-command.dxf");
        const fs::path expected = scratch(d.name + "-command.json");
        ASSERT_EQ(WEXITSTATUS(run(fmt::format("{} export {} --dxf {}", ZEV_COMMAND,
                                              example.string(), file.string()))),
                  0);
        std::ifstream in(file, std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(written, dxf::drawingText(d.project, d.order, d.result, plan, d.checks));
        writeText(expected, expectations(d, plan).dump());
        const fs::path png = fs::path(ZEV_DRAWINGS_DIR) / (d.name + "-command.png");
        EXPECT_EQ(run(fmt::format("{} {} {} {} {}", ZEV_EZDXF_PYTHON, ZEV_CHECK_DXF, file.string(),
                                  expected.string(), png.string())),
                  0);
    }
}

}  // namespace
