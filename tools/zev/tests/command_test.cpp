// The zev command as an engineer runs it: the shipped examples give exactly what a direct host of
// the library gets, bad input is refused with a message that says where and why, and the profile
// is written as SVG and PNG.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "command_runner.hpp"
#include "direct_design.hpp"

namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using zev::test::designDirectly;
using zev::test::readText;
using zev::test::runZev;
using zev::test::ScratchFolder;

const std::filesystem::path examples = ZEV_EXAMPLES;

class ExampleTest : public ::testing::TestWithParam<const char *> {};

void expectFieldsEqual(const json &tool, const ManholeSewer &direct)
{
    const std::int32_t id = direct.id;
#define ZEV_CHECK_INTEGER(name)                                                                    \
  EXPECT_EQ(tool.at(#name).get<std::int32_t>(), std::int32_t{direct.name})                         \
      << "element " << id << " " #name;
#define ZEV_CHECK_REAL(name)                                                                       \
  EXPECT_EQ(tool.at(#name).get<double>(), double{direct.name}) << "element " << id << " " #name;
#define ZEV_CHECK_STATE_FIELD(state, field)                                                        \
  EXPECT_EQ(tool.at(#state).at(#field).get<double>(), double{direct.state.field})                  \
      << "element " << id << " " #state "." #field;
#define ZEV_CHECK_STATE(state)                                                                     \
  ZEV_CHECK_STATE_FIELD(state, depth)                                                              \
  ZEV_CHECK_STATE_FIELD(state, velocity)                                                           \
  ZEV_CHECK_STATE_FIELD(state, area)                                                               \
  ZEV_CHECK_STATE_FIELD(state, wettedPerimeter)                                                    \
  ZEV_CHECK_STATE_FIELD(state, froude)
    ZEV_TEST_INTEGER_FIELDS(ZEV_CHECK_INTEGER)
    ZEV_TEST_REAL_FIELDS(ZEV_CHECK_REAL)
    ZEV_TEST_STATE_FIELDS(ZEV_CHECK_STATE)
#undef ZEV_CHECK_INTEGER
#undef ZEV_CHECK_REAL
#undef ZEV_CHECK_STATE_FIELD
#undef ZEV_CHECK_STATE
}

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

TEST_P(ExampleTest, DesignsLikeADirectHostOfTheLibrary)
{
    const std::filesystem::path project = examples / GetParam();
    ScratchFolder dir;
    const auto run = runZev(
        {"design", project.string(), "--json", "records.json", "--csv", "table.csv"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const auto direct = designDirectly(project);
    for (std::int32_t code : direct.codes)
        EXPECT_EQ(code, 0) << "the example must design cleanly";

    const json records = json::parse(readText(dir.path() / "records.json"));
    EXPECT_EQ(records.at("system").at("totalExcavation").get<double>(),
              double{direct.system.totalExcavation});
    ASSERT_EQ(records.at("elements").size(), direct.records.size());
    std::size_t sewers = 0;
    for (const json &e : records.at("elements")) {
        const ManholeSewer &r = direct.records.at(e.at("id").get<std::int32_t>());
        expectFieldsEqual(e, r);
        if (!e.contains("parent"))
            continue;
        ++sewers;
        // One table row per sewer, starting with its name (else its id) and the one it drains to.
        const auto tag = [&](std::int32_t id) {
            for (const json &other : records.at("elements"))
                if (other.at("id").get<std::int32_t>() == id)
                    return other.value("name", std::to_string(id));
            return std::to_string(id);
        };
        EXPECT_THAT(run.out,
                    testing::ContainsRegex(fmt::format("\n *{} +{} ", tag(r.id),
                                                       tag(e.at("parent").get<std::int32_t>()))));
    }
    EXPECT_THAT(run.out, HasSubstr("Total excavation"));

    const auto csv = lines(readText(dir.path() / "table.csv"));
    ASSERT_EQ(csv.size(), sewers + 1) << "a header and one row per sewer";
    EXPECT_THAT(csv[0], HasSubstr("id,parent,name,rise_in,span_in"));
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleTest,
                         ::testing::Values("subdivision.json", "harbor-point.json",
                                           "cedar-hollow-plan.json"));

TEST(CommandTest, DesignsTheShippedSubdivisionWhenNoProjectIsNamed)
{
    ScratchFolder dir;
    const auto run = runZev({"design"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Cedar Hollow subdivision"));
}

TEST(CommandTest, TakesTheElementsFromACsvNamedOnTheCommandLine)
{
    // Harbor Point's parameters without its elements, which come from --elements instead: the
    // records must be those of the project that names the CSV itself.
    ScratchFolder dir;
    json harbor = json::parse(readText(examples / "harbor-point.json"));
    harbor.erase("elementsCsv");
    dir.write("system-only.json", harbor.dump());
    const std::string csv = (examples / "harbor-point-elements.csv").string();
    const auto fromCommandLine =
        runZev({"design", "system-only.json", "--elements", csv, "--json", "a.json"}, dir.path());
    ASSERT_EQ(fromCommandLine.exitCode, 0) << fromCommandLine.err;
    const auto fromProject = runZev(
        {"design", (examples / "harbor-point.json").string(), "--json", "b.json"}, dir.path());
    ASSERT_EQ(fromProject.exitCode, 0) << fromProject.err;
    EXPECT_EQ(json::parse(readText(dir.path() / "a.json")),
              json::parse(readText(dir.path() / "b.json")));
}

TEST(CommandTest, WritesTheProfileAsSvgAndPngOfTheSizeAsked)
{
    ScratchFolder dir;
    // The longest path, a path from an id, and one from an element's name.
    const std::string subdivision = (examples / "subdivision.json").string();
    const std::string withNames = (examples / "cedar-hollow-plan.json").string();
    for (const auto &[project, from] :
         {std::pair{subdivision, std::vector<std::string>{}},
          std::pair{subdivision, std::vector<std::string>{"--from", "12"}},
          std::pair{withNames, std::vector<std::string>{"--from", "MH 2-3"}}}) {
        std::vector<std::string> args{"profile", project,   "--svg", "p.svg",    "--png",
                                      "p.png",   "--width", "1200",  "--height", "700"};
        args.insert(args.end(), from.begin(), from.end());
        const auto run = runZev(args, dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string check =
            fmt::format("'{}' '{}' '{}' '{}' 1200 700", ZEV_PYTHON, ZEV_CHECK_PLOT_FILES,
                        (dir.path() / "p.svg").string(), (dir.path() / "p.png").string());
        EXPECT_EQ(std::system(check.c_str()), 0) << check;
    }
}

// A small network that designs cleanly; cases change one thing in it.
const std::string validSystem = R"("system": {"useIdfTable": 0, "idfCoeff1": 70, "idfCoeff2": 1,
  "idfTimeOffset": 12, "idfExponent": 0.78, "urbanCoeffLimit": 0.4, "maxOverlandRural": 300,
  "maxOverlandUrban": 100, "useRegionalTc": 1, "minPipeSize": 15, "pressureVelocity": 3,
  "tailwaterElev": 88, "minTrenchWidth": 3, "trenchSideSlope": 1})";

// A sewer's JSON object; `changes` replace or add fields, an empty value removes one.
std::string sewer(int id, int parent, const std::map<std::string, std::string> &changes = {})
{
    std::map<std::string, std::string> f{
        {"id", std::to_string(id)}, {"parent", std::to_string(parent)},
        {"groundElev", "96"},       {"length", "300"},
        {"slope", "0.005"},         {"upInvert", std::to_string(90 + id)},
        {"invertGiven", "1"},       {"manningN", "0.013"},
        {"overlandCoeff", "0.5"},   {"overlandLength", "100"},
        {"overlandSlope", "0.02"},  {"caFactor1", "0.5"},
        {"caFactor2", "2"},         {"lossCoeff", "0.5"}};
    for (const auto &[k, v] : changes)
        if (v.empty())
            f.erase(k);
        else
            f[k] = v;
    std::string text = "{";
    for (const auto &[k, v] : f)
        text += fmt::format("{}\"{}\": {}", text.size() > 1 ? ", " : "", k, v);
    return text + "}";
}

const std::string outfall = R"({"id": 1, "groundElev": 92})";

std::string project(const std::vector<std::string> &elements,
                    const std::string &system = validSystem)
{
    std::string list;
    for (const std::string &e : elements)
        list += (list.empty() ? "\n    " : ",\n    ") + e;
    return "{\n  " + system + ",\n  \"elements\": [" + list + "]\n}\n";
}

std::string csvProject(const std::string &csvName)
{
    return "{" + validSystem + ", \"elementsCsv\": \"" + csvName + "\"}";
}

const std::string csvHeader =
    "id,parent,groundElev,length,slope,upInvert,invertGiven,manningN,caFactor1,caFactor2\n";
const std::string csvOutfall = "1,,92,,,,,,,\n";

struct BadInput {
    const char *what;
    std::string projectText;
    std::string csvText;            // written as e.csv when not empty
    std::vector<std::string> args;  // after "zev"
    int exitCode;
    std::string message;
};

void PrintTo(const BadInput &c, std::ostream *os) { *os << c.what; }

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, IsRefusedWithItsMessage)
{
    const BadInput &c = GetParam();
    ScratchFolder dir;
    dir.write("p.json", c.projectText);
    if (!c.csvText.empty())
        dir.write("e.csv", c.csvText);
    const auto run = runZev(c.args, dir.path());
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.message));
    EXPECT_EQ(run.out, "") << "nothing is printed for a failed run";
}

const std::string s2 = sewer(2, 1);
const std::vector<std::string> design{"design", "p.json"};
const std::string s3 = sewer(3, 2);

// Exit codes: 1 unusable input, 2 the library stopped with a result code, 64 a bad command line.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest,
    ::testing::Values(
        BadInput{"malformed JSON", "{\n  \"title\": \"x\",\n  \"system\": {\"useIdfTable\" 0}\n}\n",
                 "", design, 1, "p.json: malformed JSON: parse error at line 3, column 28"},
        BadInput{"duplicate key", project({outfall, "{\"length\": 250, " + s2.substr(1)}), "",
                 design, 1,
                 "p.json:8:110: element 2 (entry 2 of \"elements\"): \"length\" is given twice"},
        BadInput{"unknown element field", project({outfall, sewer(2, 1, {{"slop", "0.004"}})}), "",
                 design, 1,
                 "p.json:8:218: element 2 (entry 2 of \"elements\"): unknown field \"slop\"; did "
                 "you mean \"slope\"?"},
        BadInput{"result given as input", project({outfall, sewer(2, 1, {{"designFlow", "3"}})}),
                 "", design, 1,
                 "element 2 (entry 2 of \"elements\"): \"designFlow\" is a result of the design, "
                 "not an input; "
                 "did you mean \"givenDesignFlow\"?"},
        BadInput{"unknown system field",
                 project({outfall, s2},
                         std::string(validSystem)
                             .replace(validSystem.find("tailwaterElev"), 13, "tailwaterElv")),
                 "", design, 1,
                 "p.json:5:3: \"system\": unknown field \"tailwaterElv\"; did you mean "
                 "\"tailwaterElev\"?"},
        BadInput{"number as text", project({outfall, sewer(2, 1, {{"slope", "\"0.005\""}})}), "",
                 design, 1,
                 "element 2 (entry 2 of \"elements\"): \"slope\" must be a number (got \"0.005\")"},
        BadInput{
            "fractional id", project({outfall, sewer(2, 1, {{"id", "2.5"}})}), "", design, 1,
            "entry 2 of \"elements\": \"id\" must be a whole number, without a fraction (got 2.5)"},
        BadInput{"missing id", project({outfall, sewer(2, 1, {{"id", ""}})}), "", design, 1,
                 "entry 2 of \"elements\": no \"id\"; every element needs one"},
        BadInput{"missing sewer field", project({outfall, sewer(2, 1, {{"manningN", ""}})}), "",
                 design, 1, "element 2 (entry 2 of \"elements\"): no \"manningN\""},
        BadInput{"duplicate id", project({outfall, s2, sewer(2, 1)}), "", design, 1,
                 "element 2 (entry 3 of \"elements\"): duplicate id, also used by entry 2 of "
                 "\"elements\", line 8"},
        BadInput{"unknown parent", project({outfall, sewer(2, 9)}), "", design, 1,
                 "element 2 (entry 2 of \"elements\"): drains to element 9, which is not in the "
                 "network"},
        BadInput{"a sewer with a tailwater",
                 project({outfall, sewer(2, 1, {{"tailwaterElev", "90"}})}), "", design, 1,
                 "element 2 (entry 2 of \"elements\"): \"tailwaterElev\" on a sewer: only an "
                 "outfall (an element without \"parent\") has a tailwater of its own"},
        BadInput{"no outfall", project({sewer(1, 2), s2}), "", design, 1, "no outfall"},
        BadInput{"loop", project({outfall, sewer(2, 3), s3}), "", design, 1,
                 "p.json: the elements 2 -> 3 -> 2 form a loop that never reaches the outfall"},
        BadInput{"element draining into itself", project({outfall, sewer(2, 2)}), "", design, 1,
                 "element 2 (entry 2 of \"elements\"): drains into itself"},
        BadInput{"number beyond a double", project({outfall, sewer(2, 1, {{"length", "1e999"}})}),
                 "", design, 1, "1e999 is beyond the range of a double: numbers must be finite"},
        BadInput{"intensity table of 6",
                 project({outfall, s2},
                         R"("system": {"useIdfTable": 1, "idfTable": [8, 7, 6, 5, 4, 3]})"),
                 "", design, 1, "\"idfTable\" must be an array of exactly 7 intensities"},
        BadInput{"elements twice",
                 project({outfall, s2}),
                 csvHeader + csvOutfall,
                 {"design", "p.json", "--elements", "e.csv"},
                 1,
                 "the elements are given more than once"},
        BadInput{"CSV outside the project folder", csvProject("../e.csv"), "", design, 1,
                 "p.json: \"elementsCsv\" \"../e.csv\": may not leave the project file's folder"},
        BadInput{"CSV stray quote", csvProject("e.csv"),
                 csvHeader + csvOutfall + "2,1,9\"6,300,0.005,90,1,0.013,0.5,2\n", design, 1,
                 "e.csv:3:6: malformed CSV: a quote inside an unquoted cell"},
        BadInput{
            "CSV open quote", csvProject("e.csv"),
            csvHeader + csvOutfall + "2,1,\"96,300,0.005,90,1,0.013,0.5,2\n", design, 1,
            "e.csv: malformed CSV: a quoted cell in the row starting on line 3 is never closed"},
        BadInput{"CSV unknown column", csvProject("e.csv"), "id,parent,groundElev,lenght\n1,,92,\n",
                 design, 1,
                 "e.csv:1: column 4 of the header: unknown field \"lenght\"; did you mean "
                 "\"length\"?"},
        BadInput{"CSV missing id", csvProject("e.csv"),
                 csvHeader + csvOutfall + ",1,96,300,0.005,90,1,0.013,0.5,2\n", design, 1,
                 "e.csv:3: no \"id\""},
        BadInput{"CSV word for a number", csvProject("e.csv"),
                 csvHeader + csvOutfall + "2,1,96,300,0.005,90,one,0.013,0.5,2\n", design, 1,
                 "e.csv:3: element 2: \"invertGiven\" must be a whole number (got \"one\")"},
        BadInput{"CSV infinite", csvProject("e.csv"),
                 csvHeader + csvOutfall + "2,1,inf,300,0.005,90,1,0.013,0.5,2\n", design, 1,
                 "e.csv:3: element 2: \"groundElev\" must be a finite number"},
        BadInput{"CSV not a number", csvProject("e.csv"),
                 csvHeader + csvOutfall + "2,1,nan,300,0.005,90,1,0.013,0.5,2\n", design, 1,
                 "e.csv:3: element 2: \"groundElev\" must be a finite number"},
        BadInput{"CSV short row", csvProject("e.csv"),
                 csvHeader + csvOutfall + "2,1,96,300,0.005,90,1,0.013\n", design, 1,
                 "e.csv:3: 8 cells where the header has 10"},
        BadInput{"CSV duplicate id", csvProject("e.csv"),
                 csvHeader + csvOutfall + "1,1,96,300,0.005,90,1,0.013,0.5,2\n", design, 1,
                 "e.csv:3: element 1: duplicate id, also used by line 2"},
        // Plan data: names and coordinates beside the record's fields, project information.
        BadInput{"x without y", project({outfall, sewer(2, 1, {{"x", "10"}})}), "", design, 1,
                 "element 2 (entry 2 of \"elements\"): \"x\" without \"y\""},
        BadInput{"coordinates on some elements only",
                 project({R"({"id": 1, "groundElev": 92, "x": 0, "y": 0})", s2}), "", design, 1,
                 "p.json:8:5: element 2 (entry 2 of \"elements\"): has no \"x\" and \"y\", while "
                 "element 1 (entry 1 of \"elements\", line 7) has them"},
        BadInput{
            "name twice",
            project({outfall, sewer(2, 1, {{"name", "\"A\""}}), sewer(3, 2, {{"name", "\"A\""}})}),
            "", design, 1,
            "element 3 \"A\" (entry 3 of \"elements\"): the name \"A\" is also that of element 2"},
        BadInput{"blank name", project({outfall, sewer(2, 1, {{"name", "\"  \""}})}), "", design, 1,
                 "element 2 (entry 2 of \"elements\"): \"name\" is blank"},
        BadInput{"name as a number", project({outfall, sewer(2, 1, {{"name", "12"}})}), "", design,
                 1, "element 2 (entry 2 of \"elements\"): \"name\" must be text (got 12)"},
        BadInput{"named element in messages",
                 project({outfall, sewer(2, 1, {{"name", "\"MH 1-6\""}, {"slope", "true"}})}), "",
                 design, 1,
                 "element 2 \"MH 1-6\" (entry 2 of \"elements\"): \"slope\" must be a number"},
        BadInput{"CSV coordinates as words", csvProject("e.csv"),
                 "id,parent,groundElev,x,y\n1,,92,east,1\n", design, 1,
                 "e.csv:2: element 1: \"x\" must be a number (got \"east\")"},
        BadInput{"CRS not an EPSG code", "{\"crs\": \"NAD83\", " + project({outfall, s2}).substr(1),
                 "", design, 1,
                 "p.json:1:9: \"crs\" must be an EPSG code such as 2263 or \"EPSG:2263\" (got "
                 "\"NAD83\")"},
        BadInput{"unknown check",
                 "{\"checks\": {\"minCovr\": 3}, " + project({outfall, s2}).substr(1), "", design,
                 1,
                 "p.json:1:24: \"checks\": unknown limit \"minCovr\"; did you mean \"minCover\"?"},
        BadInput{"negative limit",
                 "{\"checks\": {\"maxVelocity\": -1}, " + project({outfall, s2}).substr(1), "",
                 design, 1, "\"maxVelocity\" must be a number of ft/s, 0 or more (got -1)"},
        // Results the library refuses: its code in words and the element where it stopped. The
        // effective runoff area caFactor1 x caFactor2 of element 3 is 2, so 1e-8 cfs is 5e-9 in/hr.
        BadInput{
            "given local flow too small",
            project({outfall, s2, sewer(3, 2, {{"givenLocalFlow", "1e-8"}, {"caFactor2", "4"}})}),
            "", design, 2,
            "element 3 (entry 3 of \"elements\"): the local contributions stopped here with result "
            "code 1105"},
        BadInput{
            "given design flow too small",
            project({outfall, s2, sewer(3, 2, {{"givenDesignFlow", "1e-8"}, {"caFactor2", "4"}})}),
            "", design, 2,
            "element 3 (entry 3 of \"elements\"): sewer sizing stopped here with result code 2205"},
        // Sizing walks 4 first, then 3, which has no flow at all.
        BadInput{"no flow to size for",
                 project({outfall, s2, sewer(3, 1, {{"caFactor1", "0"}}), sewer(4, 2)}), "", design,
                 2,
                 "element 3 (entry 3 of \"elements\"): sewer sizing stopped here with result code "
                 "2255: no sewer size "
                 "could be computed"},
        BadInput{"report without output",
                 project({outfall, s2}),
                 "",
                 {"report", "p.json"},
                 1,
                 "give --html FILE, --pdf FILE or both"},
        BadInput{"profile without output",
                 project({outfall, s2}),
                 "",
                 {"profile", "p.json"},
                 64,
                 "give --svg FILE, --png FILE or both"},
        BadInput{"profile from an unknown id",
                 project({outfall, s2}),
                 "",
                 {"profile", "p.json", "--from", "7", "--svg", "x.svg"},
                 1,
                 "--from 7: no element has this id"},
        BadInput{"unknown option",
                 project({outfall, s2}),
                 "",
                 {"design", "p.json", "--jsn", "x.json"},
                 64,
                 "--jsn"}),
    [](const ::testing::TestParamInfo<BadInput> &info) {
        std::string name;
        for (const char *c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

TEST(CommandTest, RefusesAProjectThatIsNotThere)
{
    ScratchFolder dir;
    const auto run = runZev({"design", "missing.json"}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("missing.json: no such file"));
}

}  // namespace
