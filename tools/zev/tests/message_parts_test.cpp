// The parts of a refusal's message, for hosts that mark the offending cell: one representative
// refusal of each kind, its message and its parts together. Also the two entry points that read a
// single element entry and a change of a project's top-level keys by the project file's rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/errors.hpp"
#include "base/input_file.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace {

using namespace zev::cli;

// A project whose line numbers the cases count on: the system block on line 2, the storms on
// line 3, the elements from line 5.
std::string projectText(const std::string &system, const std::string &storms,
                        const std::string &elements)
{
    return "{\"title\": \"t\",\n"
           "\"system\": {" +
           system +
           "},\n"
           "\"storms\": [" +
           storms +
           "], \"designStorm\": \"10-year\",\n"
           "\"elements\": [\n" +
           elements + "\n]}\n";
}

const std::string systemFields =
    "\"urbanCoeffLimit\": 0.4, \"maxOverlandRural\": 300, \"maxOverlandUrban\": 100, "
    "\"useRegionalTc\": 1, \"minPipeSize\": 15, \"pressureVelocity\": 3, \"tailwaterElev\": 90, "
    "\"minTrenchWidth\": 3, \"trenchSideSlope\": 1";
const std::string storm = "{\"name\": \"10-year\", \"returnPeriod\": 10, \"useIdfTable\": 0, "
                          "\"idfCoeff1\": 70, \"idfCoeff2\": 1, \"idfTimeOffset\": 12, "
                          "\"idfExponent\": 0.78}";
const std::string outfall = "{\"id\": 1, \"groundElev\": 92}";
const std::string sewer = "{\"id\": 2, \"name\": \"MH 2\", \"parent\": 1, \"groundElev\": 96, "
                          "\"length\": 300, \"slope\": 0.005, \"upInvert\": 89, "
                          "\"invertGiven\": 1, \"manningN\": 0.013}";

// Reads the project (with `csv` as the elements when given) and checks its network.
void load(const std::string &json, const std::optional<std::string> &csv = std::nullopt)
{
    TextSource project(json, "p.json");
    std::optional<TextSource> elements;
    if (csv)
        elements.emplace(*csv, "e.csv");
    const CsvOpener noCsv = [](const std::string &) -> std::unique_ptr<ByteSource> {
        throw InputError("p.json: \"elementsCsv\": no such file");
    };
    const Project p = parseProject(project, elements ? &*elements : nullptr, noCsv);
    checkNetwork(p.elements, "p.json");
}

struct Refusal {
    const char *kind;
    std::function<void()> run;
    std::string message;
    MessageParts parts;
};

MessageParts expected(const char *file, std::uint32_t line, std::uint32_t column,
                      std::optional<std::int32_t> id, const char *name, const char *field)
{
    MessageParts parts = partsIn(file, line, column, field);
    parts.elementId = id;
    parts.elementName = name;
    return parts;
}

const std::string csvHeader = "id,parent,groundElev,length,slope,upInvert,invertGiven,manningN\n";

const std::vector<Refusal> refusals = {
    {"a JSON field of the parameter block",
     [] { load(projectText("\"minTrenchWidth\": \"wide\", " + systemFields, storm, outfall)); },
     "p.json:2:30: \"system\": \"minTrenchWidth\" must be a number (got \"wide\")",
     expected("p.json", 2, 30, std::nullopt, "", "minTrenchWidth")},
    {"a JSON field of an element",
     [] {
         load(projectText(systemFields, storm,
                          outfall + ",\n{\"id\": 2, \"name\": \"MH 2\", \"slope\": \"steep\"}"));
     },
     "p.json:6:36: element 2 \"MH 2\" (entry 2 of \"elements\"): \"slope\" must be a number (got "
     "\"steep\")",
     expected("p.json", 6, 36, 2, "MH 2", "slope")},
    {"a JSON key of the top level", [] { load("{\"title\": \"t\",\n \"storm\": []}"); },
     "p.json:2:2: unknown key \"storm\"; did you mean \"storms\"?",
     expected("p.json", 2, 2, std::nullopt, "", "storm")},
    {"a CSV cell",
     [] {
         load("{\"system\": {\"useIdfTable\": 0, \"idfCoeff1\": 70, \"idfCoeff2\": 1, "
              "\"idfTimeOffset\": 12, \"idfExponent\": 0.78, " +
                  systemFields + "}}",
              csvHeader + "1,,92,,,,,\n2,1,96,300,x,89,1,0.013\n");
     },
     "e.csv:3: element 2: \"slope\" must be a number (got \"x\")",
     expected("e.csv", 3, 0, 2, "", "slope")},
    {"the network check naming an element",
     [] {
         load(projectText(systemFields, storm,
                          outfall + ",\n" + std::string(sewer).replace(sewer.find("1,"), 1, "7")));
     },
     "p.json:6:1: element 2 \"MH 2\" (entry 2 of \"elements\"): drains to element 7, which is not "
     "in the network",
     expected("p.json", 6, 1, 2, "MH 2", "parent")},
    {"a storm entry",
     [] {
         load(projectText(systemFields, std::string(storm).replace(storm.find("10,"), 2, "0"),
                          outfall + ",\n" + sewer));
     },
     "p.json:3:11: \"storms\" entry 1: \"returnPeriod\" must be a number of years above 0 (got 0)",
     expected("p.json", 3, 11, std::nullopt, "", "returnPeriod")},
};

void PrintTo(const Refusal &r, std::ostream *out) { *out << r.kind; }

class MessageParts_ : public testing::TestWithParam<Refusal> {};

TEST_P(MessageParts_, NameWhatTheMessageNames)
{
    const Refusal &r = GetParam();
    try {
        r.run();
        FAIL() << r.kind << ": not refused";
    } catch (const InputError &e) {
        EXPECT_EQ(e.what(), r.message) << r.kind;
        const MessageParts &got = e.parts();
        EXPECT_EQ(got.file, r.parts.file) << r.kind;
        EXPECT_EQ(got.line, r.parts.line) << r.kind;
        EXPECT_EQ(got.column, r.parts.column) << r.kind;
        EXPECT_EQ(got.elementId, r.parts.elementId) << r.kind;
        EXPECT_EQ(got.elementName, r.parts.elementName) << r.kind;
        EXPECT_EQ(got.field, r.parts.field) << r.kind;
    }
}

INSTANTIATE_TEST_SUITE_P(EachKind, MessageParts_, testing::ValuesIn(refusals));

TEST(ElementEntry, ReadByTheRulesOfAnEntryInAFile)
{
    TextSource entry(sewer, "entry");
    const ElementInput e = readElementEntry(entry, 4);
    EXPECT_EQ(std::int32_t{e.record.id}, 2);  // copied: the record is packed
    EXPECT_EQ(e.parent, 1);
    EXPECT_EQ(e.name, "MH 2");
    EXPECT_EQ(double{e.record.slope}, 0.005);
    EXPECT_EQ(e.label(), "entry:1:1: element 2 \"MH 2\" (entry 4 of \"elements\")");

    TextSource noGround("{\"id\": 5}", "entry");
    try {
        readElementEntry(noGround, 4);
        FAIL() << "an element without groundElev read";
    } catch (const InputError &error) {
        EXPECT_STREQ(error.what(), "entry:1:1: element 5 (entry 4 of \"elements\"): no "
                                   "\"groundElev\" (ft, ground at the manhole)");
        EXPECT_EQ(error.parts().elementId, 5);
        EXPECT_EQ(error.parts().field, "groundElev");
    }
    TextSource array("[1]", "entry");
    EXPECT_THROW(readElementEntry(array, 1), InputError);
}

TEST(ProjectKeys, ChangeAProjectByTheRulesOfAFile)
{
    const std::string text = projectText(systemFields, storm, outfall + ",\n" + sewer);
    TextSource file(text, "p.json");
    Project p = parseProject(file, nullptr, {});
    TextSource change("{\"title\": \"new\", \"system\": {\"minPipeSize\": 18}, "
                      "\"checks\": {\"minCover\": 3}, \"crs\": \"EPSG:2263\"}",
                      "change");
    applyProjectKeys(p, change);
    EXPECT_EQ(p.title, "new");
    EXPECT_EQ(double{p.system.minPipeSize}, 18);    // copied: the record is packed
    EXPECT_EQ(double{p.system.tailwaterElev}, 90);  // the fields not given are kept
    EXPECT_EQ(p.checks.minCover, 3);
    EXPECT_EQ(p.checks.maxVelocity, 10);
    EXPECT_EQ(p.info.crs, 2263);
    EXPECT_EQ(p.elements.size(), 2u);

    // Refused by the file's rules, and the project left as it was.
    TextSource refused("{\"title\": \"newer\", \"system\": {\"idfCoeff1\": 80}}", "change");
    try {
        applyProjectKeys(p, refused);
        FAIL() << "an intensity field with storms applied";
    } catch (const InputError &e) {
        EXPECT_STREQ(e.what(), "change: \"system\": \"idfCoeff1\" with \"storms\": the storms give "
                               "the intensity relations; leave it out of \"system\"");
        EXPECT_EQ(e.parts().field, "idfCoeff1");
    }
    EXPECT_EQ(p.title, "new");
    TextSource elements("{\"elements\": []}", "change");
    EXPECT_THROW(applyProjectKeys(p, elements), InputError);
}

}  // namespace
