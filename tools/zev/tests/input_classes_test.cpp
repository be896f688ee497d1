// Whatever a project, its CSV file or the command line holds, the command either designs or says
// where and why it refuses, with exit code 1, in one short line that no control character
// reaches; it never crashes, hangs or runs out of memory. A failed run writes no output and leaves
// an existing one as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "command_runner.hpp"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using zev::test::readText;
using zev::test::runZev;
using zev::test::ScratchFolder;
namespace fs = std::filesystem;

const std::string systemBlock =
    R"("system": {"useIdfTable": 0, "idfCoeff1": 70, "idfCoeff2": 1, "idfTimeOffset": 12,
  "idfExponent": 0.78, "urbanCoeffLimit": 0.4, "maxOverlandRural": 300, "maxOverlandUrban": 100,
  "useRegionalTc": 1, "minPipeSize": 15, "pressureVelocity": 3, "tailwaterElev": 88,
  "minTrenchWidth": 3, "trenchSideSlope": 1})";
const std::string outfall = R"({"id": 1, "groundElev": 92})";
const std::string sewer2 =
    R"({"id": 2, "parent": 1, "groundElev": 96, "length": 300, "slope": 0.005, "upInvert": 92,
  "invertGiven": 1, "manningN": 0.013, "caFactor1": 0.5, "caFactor2": 2, "overlandCoeff": 0.5,
  "overlandLength": 100, "overlandSlope": 0.02, "lossCoeff": 0.5})";

std::string projectWith(const std::string &before,
                        const std::string &elements = outfall + ", " + sewer2)
{
    return "{" + before + systemBlock + ",\n\"elements\": [" + elements + "]}\n";
}

std::string csvProject() { return "{" + systemBlock + ", \"elementsCsv\": \"e.csv\"}"; }
const std::string csvHeader = "id,parent,groundElev,length,slope,upInvert,invertGiven,manningN\n";

std::string repeated(const std::string &s, std::size_t n)
{
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

// sewer2 with `key` (a JSON key and value, or several) added first.
std::string sewer2With(const std::string &keys)
{
    return std::string(sewer2).insert(1, keys + ", ");
}

// sewer2 with the value of `key` replaced by `value`.
std::string sewer2Setting(const std::string &key, const std::string &value)
{
    std::string s = sewer2;
    const std::size_t at = s.find("\"" + key + "\": ") + key.size() + 4;
    return s.replace(at, s.find_first_of(",}", at) - at, value);
}

// The project with its element 2 named `name2` and the outfall `name1` (JSON string bodies).
std::string namedPair(const std::string &name1, const std::string &name2)
{
    return projectWith("", std::string(outfall).insert(1, "\"name\": \"" + name1 + "\", ") + ", " +
                               sewer2With("\"name\": \"" + name2 + "\""));
}

// A project of two storms named `first` and `second` (JSON string bodies), the first designing.
std::string stormPair(const std::string &first, const std::string &second)
{
    const std::string system =
        R"("system": {"urbanCoeffLimit": 0.4, "maxOverlandRural": 300, "maxOverlandUrban": 100,
  "useRegionalTc": 1, "minPipeSize": 15, "pressureVelocity": 3, "tailwaterElev": 88,
  "minTrenchWidth": 3, "trenchSideSlope": 1})";
    const std::string formula =
        R"("useIdfTable": 0, "idfCoeff1": 70, "idfCoeff2": 1, "idfTimeOffset": 12, "idfExponent": 0.78)";
    return "{" + system + ", \"storms\": [{\"name\": \"" + first + "\", \"returnPeriod\": 10, " +
           formula + "}, {\"name\": \"" + second + "\", \"returnPeriod\": 100, " + formula +
           "}], \"designStorm\": \"" + first + "\", \"elements\": [" + outfall + ", " + sewer2 +
           "]}";
}

// The longest line the command writes to standard error for one refusal.
constexpr std::size_t longestMessage = 1100;

struct InputClass {
    const char *what;
    std::string project;  // p.json
    std::string csv;      // e.csv, when not empty
    int exitCode;
    std::string message;  // a part of what standard error says
};

void PrintTo(const InputClass &c, std::ostream *os) { *os << c.what; }

class InputClassTest : public ::testing::TestWithParam<InputClass> {};

TEST_P(InputClassTest, IsDesignedOrRefusedWithAShortPlacedMessage)
{
    const InputClass &c = GetParam();
    ScratchFolder dir;
    dir.write("p.json", c.project);
    if (!c.csv.empty())
        dir.write("e.csv", c.csv);
    const auto start = std::chrono::steady_clock::now();
    const auto run = runZev({"design", "p.json", "--json", "r.json"}, dir.path());
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.message));
    EXPECT_LT(run.err.size(), longestMessage);
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "an escape sequence reached the terminal";
    EXPECT_LT(seconds, 20.0);
    if (c.exitCode != 0) {
        EXPECT_FALSE(fs::exists(dir.path() / "r.json")) << "a refused run writes no output";
    }
}

const std::string longText(2'000'000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Classes, InputClassTest,
    ::testing::Values(
        InputClass{"designs", projectWith(""), "", 0, ""},
        InputClass{"byte order mark and CRLF line ends",
                   "\xEF\xBB\xBF" +
                       [] {
                           std::string s = projectWith("");
                           std::string out;
                           for (char ch : s)
                               out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
                           return out;
                       }(),
                   "", 0, ""},
        InputClass{"empty file", "", "", 1, "p.json: malformed JSON"},
        InputClass{"binary data with NUL bytes", std::string("\x00\x01\xff{", 4), "", 1,
                   "p.json:1:1: malformed JSON: a NUL byte outside a string"},
        InputClass{"text that is not UTF-8", projectWith("\"title\": \"caf\xe9\", "), "", 1,
                   "p.json: malformed JSON"},
        InputClass{"nesting 100,000 levels deep",
                   "{\"system\": " + repeated("[", 100'000) + repeated("]", 100'000) + "}", "", 1,
                   "p.json:1:12: \"system\" must be a JSON object (got an array)"},
        InputClass{"a very long string quoted in part",
                   projectWith("\"crs\": \"" + longText + "\", "), "", 1,
                   "a text longer than 65536 bytes"},
        InputClass{
            "a long bad value quoted in part",
            projectWith("", outfall + R"(, {"id": 2, "parent": 1, "slope": ")" +
                                std::string(5000, 'y') + "\"}"),
            "", 1,
            "\"slope\" must be a number (got \"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy...\")"},
        InputClass{"an integer beyond 64 bits",
                   projectWith("", R"({"id": 123456789012345678901234567890, "groundElev": 1})"),
                   "", 1, "\"id\" must be a whole number, within the 32-bit range"},
        InputClass{"an integer beyond 32 bits",
                   projectWith("", R"({"id": 4294967296, "groundElev": 1})"), "", 1,
                   "\"id\" must be a whole number, within the 32-bit range"},
        InputClass{"a key repeated in the system block",
                   "{" +
                       std::string(systemBlock)
                           .insert(systemBlock.find('{') + 1, "\"minPipeSize\": 12, ") +
                       ", \"elements\": [" + outfall + "]}",
                   "", 1, "\"system\": \"minPipeSize\" is given twice"},
        InputClass{"a key repeated at the top", projectWith("\"title\": \"a\", \"title\": \"b\", "),
                   "", 1, "the key \"title\" appears twice in the project"},
        InputClass{"100,000 keys in one element",
                   projectWith(
                       "", outfall + ", {" +
                               [] {
                                   std::string keys;
                                   for (int i = 0; i < 100'000; ++i)
                                       keys += fmt::format("{}\"k{}\": 1", i == 0 ? "" : ", ", i);
                                   return keys;
                               }() +
                               "}"),
                   "", 1,
                   "entry 2 of \"elements\": more than 110 keys, more than an element has fields"},
        InputClass{"escape sequences in a key", projectWith("\"\\u001b]52;c;aGk=\\u0007\": 1, "),
                   "", 1, "unknown key \"\\x1b]52;c;aGk=\\x07\""},
        InputClass{"a C1 control in a name",
                   projectWith("", outfall + ", " +
                                       std::string(sewer2).insert(1, R"("name": "MH\u009b2J", )")),
                   "", 1, "\"name\" holds a control character"},
        InputClass{"fifty thousand outfalls, each a tree alone (every record written)",
                   projectWith("",
                               [] {
                                   std::string list;
                                   for (int i = 1; i <= 50'000; ++i)
                                       list += fmt::format("{}{{\"id\": {}, \"groundElev\": 1}}",
                                                           i == 1 ? "" : ",", i);
                                   return list;
                               }()),
                   "", 0, ""},
        InputClass{"CSV row of commas", csvProject(),
                   csvHeader + std::string(5'000'000, ',') + "\n", 1,
                   "e.csv:2: more cells than the header's 8"},
        InputClass{"CSV header of commas", csvProject(), std::string(1'000'000, ',') + "\n", 1,
                   "e.csv:1: more than 56 columns in the header"},
        InputClass{"CSV cell of a million bytes", csvProject(),
                   csvHeader + std::string(1'000'000, '7') + "\n", 1,
                   "e.csv:2: a cell longer than 256 bytes"},
        InputClass{"CSV with NUL bytes and bytes that are not UTF-8", csvProject(),
                   csvHeader + std::string("1,,9\x00\xff", 6) + "2,,,,,\n", 1,
                   "e.csv:2: element 1: \"groundElev\" must be a number (got \"9\\x00\\xff2\")"},
        InputClass{"CSV header with an escape sequence", csvProject(), "id,\x1b[2Jx\n1\n", 1,
                   "unknown field \"\\x1b[2Jx\""},
        // ---- names of elements and storms: one rule, names compared in normal form C
        InputClass{"two storms", stormPair("10-year", "100-year"), "", 0, ""},
        InputClass{"a storm name with escape sequences", stormPair("10-year", "\\u001b]0;x\\u0007\\u001b[2J"),
                   "", 1, "\"storms\" entry 2: \"name\" holds a control character"},
        InputClass{"storm names alike in NFC and NFD", stormPair("Caf\\u00e9", "Cafe\\u0301"), "", 1,
                   "two storms are named \"Cafe\xcc\x81\", written with other code points"},
        InputClass{"a storm name ending in a space", stormPair("10-year", "10-year "), "", 1,
                   "\"name\" begins or ends with a space (got \"10-year \")"},
        InputClass{"the design storm named in NFD", [] {
                       std::string p = stormPair("Caf\\u00e9", "100-year");
                       return p.replace(p.rfind("Caf\\u00e9"), 9, "Cafe\\u0301");
                   }(), "", 0, ""},
        InputClass{"element names alike in NFC and NFD", namedPair("Caf\\u00e9", "Cafe\\u0301"), "", 1,
                   "the name \"Cafe\xcc\x81\" is also that of element 1 (entry 1 of \"elements\", line 5), "
                   "written with other code points"},
        InputClass{"a name with a line separator", namedPair("A", "MH\\u20281"), "", 1,
                   "\"name\" holds a line or paragraph separator (U+2028)"},
        InputClass{"a name with a no-break space", namedPair("MH 1", "MH\\u00a01"), "", 1,
                   "\"name\" holds U+00A0, a space other than U+0020"},
        InputClass{"a name with a zero-width space", namedPair("MH1", "MH\\u200b1"), "", 1,
                   "\"name\" holds U+200B"},
        InputClass{"a name beginning with a space", namedPair("A", " MH 2"), "", 1,
                   "\"name\" begins or ends with a space"},
        // ---- values no design can mean
        InputClass{"a negative sewer length", projectWith("", outfall + ", " + sewer2Setting("length", "-200")),
                   "", 1, "p.json:5:94: element 2 (entry 2 of \"elements\"): \"length\" must be above 0 ft "
                   "(got -200)"},
        InputClass{"a sewer of no length", projectWith("", outfall + ", " + sewer2Setting("length", "0")),
                   "", 1, "\"length\" must be above 0 ft (got 0)"},
        InputClass{"Manning n of 0", projectWith("", outfall + ", " + sewer2Setting("manningN", "0")),
                   "", 1, "\"manningN\" must be above 0 (got 0)"},
        InputClass{"a negative channel velocity", projectWith("", outfall + ", " +
                                                                   sewer2With("\"channelLength\": 300, \"channelVelocity\": -2")),
                   "", 1, "\"channelVelocity\" must be 0 or more (got -2)"},
        InputClass{"a ground 1e7 ft up", projectWith("", outfall + ", " + sewer2Setting("groundElev", "1e7")),
                   "", 1, "\"groundElev\" must be an elevation from -1000000 to 1000000 ft (got 1e+07)"},
        InputClass{"an invert 1e16 ft down", projectWith("", outfall + ", " + sewer2Setting("upInvert", "-1e16")),
                   "", 1, "\"upInvert\" must be an elevation from -1000000 to 1000000 ft"},
        InputClass{"a tailwater 2e6 ft up", [] {
                       std::string p = projectWith("");
                       return p.replace(p.find("\"tailwaterElev\": 88"), 19, "\"tailwaterElev\": 2e6");
                   }(), "", 1, "\"system\": \"tailwaterElev\" must be an elevation from -1000000"},
        InputClass{"a storm's tailwater 1e16 ft up", [] {
                       std::string p = stormPair("10-year", "100-year");
                       return p.insert(p.rfind("\"returnPeriod\": 100,"), "\"tailwaterElev\": 1e16, ");
                   }(), "", 1, "\"storms\" entry 2: \"tailwaterElev\" must be an elevation"},
        // ---- inputs that say what they mean
        InputClass{"a circle given by its rise alone", projectWith("", outfall + ", " + sewer2With("\"givenRise\": 36")),
                   "", 1, "\"givenRise\" without \"givenSpan\": a circle is given by both"},
        InputClass{"a circle given by its span alone", projectWith("", outfall + ", " + sewer2With("\"givenSpan\": 36")),
                   "", 1, "\"givenSpan\" without \"givenRise\""},
        InputClass{"a box given by its rise alone",
                   projectWith("", outfall + ", " + sewer2With("\"shape\": 1, \"givenRise\": 36")), "", 1,
                   "\"givenRise\" without \"givenSpan\": a box is given by its rise and its span"},
        InputClass{"a circle given by both", projectWith("", outfall + ", " + sewer2With("\"givenRise\": 36, \"givenSpan\": 36")),
                   "", 0, ""},
        InputClass{"inletTime with a channel",
                   projectWith("", outfall + ", " + sewer2With("\"inletTime\": 12, \"channelLength\": 300")), "", 1,
                   "both \"inletTime\" and \"overlandLength\": a known inlet time stands for the overland and channel flow"},
        InputClass{"a negative inletTime", projectWith("", outfall + ", " + R"({"id": 2, "parent": 1, "groundElev": 96, "length": 300, "slope": 0.005, "upInvert": 92, "invertGiven": 1, "manningN": 0.013, "caFactor1": 0.5, "caFactor2": 2, "inletTime": -3})"),
                   "", 1, "\"inletTime\" must be a time of 0 min or more (got -3)"},
        InputClass{"runoffCoeff beside caFactor1", projectWith("", outfall + ", " + sewer2With("\"runoffCoeff\": 0.5")),
                   "", 1, "both \"runoffCoeff\" and \"caFactor1\", two names of one field"},
        InputClass{"CSV of runoffCoeff, areaAcres and inletTime", csvProject(),
                   csvHeader.substr(0, csvHeader.size() - 1) + ",runoffCoeff,areaAcres,inletTime\n1,,92,,,,,,,,\n"
                   "2,1,96,300,0.005,92,1,0.013,0.5,2,12\n", 0, ""},
        InputClass{"CSV of areaAcres beside caFactor2", csvProject(),
                   csvHeader.substr(0, csvHeader.size() - 1) + ",caFactor2,areaAcres\n", 1,
                   "e.csv:1: column 10 of the header: both \"caFactor2\" and \"areaAcres\", two names of one field"},
        // ---- the text of the file
        InputClass{"a NUL after the JSON", projectWith("") + std::string(1, '\0'), "", 1,
                   "p.json:8:1: malformed JSON: a NUL byte outside a string"},
        InputClass{"a title of exactly 64 KiB", projectWith("\"title\": \"" + std::string(65536, 'T') + "\", "),
                   "", 0, ""},
        InputClass{"a title one byte over 64 KiB", projectWith("\"title\": \"" + std::string(65537, 'T') + "\", "),
                   "", 1, "a text longer than 65536 bytes (64 KiB, counted as written between the quotes)"},
        InputClass{"a title with control characters", projectWith("\"title\": \"A\\u001b[2J\\u0007B\", "),
                   "", 0, ""},
        // ---- the cover's signing and revisions: the text rule of "engineer", placed messages
        InputClass{"license, firm and two revisions",
                   projectWith(R"("license": "PE 081234 NY", "firm": "A & B", "revisions": [)"
                               R"({"number": "0", "date": "2026-11-20", "description": "Review"},)"
                               R"({"number": "1", "date": "2026-12-18", "description": "Permit"}], )"),
                   "", 0, ""},
        InputClass{"a license with an escape sequence", projectWith(R"("license": "PE\u001b[2J1", )"),
                   "", 1, "p.json:1:13: \"license\" holds a control character"},
        InputClass{"a firm with a bidirectional override", projectWith(R"("firm": "A\u202eB", )"),
                   "", 1, "p.json:1:10: \"firm\" holds a control character"},
        InputClass{"a firm as a number", projectWith(R"("firm": 7, )"),
                   "", 1, "p.json:1:10: \"firm\" must be text (got 7)"},
        InputClass{"revisions as an object", projectWith(R"("revisions": {"number": "1"}, )"),
                   "", 1, "p.json:1:15: \"revisions\" must be an array of revisions"},
        InputClass{"a revision as text", projectWith(R"("revisions": ["1"], )"),
                   "", 1, "p.json:1:16: \"revisions\" must be an array of revisions"},
        InputClass{"a revision of an unknown key",
                   projectWith(R"("revisions": [{"number": "1", "date": "d", "descripton": "x"}], )"),
                   "", 1, "\"revisions\" entry 1: unknown key \"descripton\"; did you mean \"description\"?"},
        InputClass{"a revision's description with a control character",
                   projectWith(R"("revisions": [{"number": "1", "date": "d", "description": "a\u0007"}], )"),
                   "", 1, "p.json:1:60: \"revisions\" entry 1: \"description\" holds a control character"},
        InputClass{"a revision's number as a number",
                   projectWith(R"("revisions": [{"number": 1, "date": "d", "description": "x"}], )"),
                   "", 1, "\"revisions\" entry 1: \"number\" must be text (got 1)"},
        InputClass{"a revision without its date",
                   projectWith(R"("revisions": [{"number": "1", "description": "x"}], )"),
                   "", 1, "p.json:1:16: \"revisions\" entry 1: no \"date\""},
        InputClass{"infinite results refused by JSON",
                   "{" +
                       std::string(systemBlock)
                           .replace(systemBlock.find("\"minTrenchWidth\": 3"), 19,
                                    "\"minTrenchWidth\": 1e308") +
                       ", \"elements\": [" + outfall + ", " + sewer2 + "]}",
                   "", 3, "which JSON cannot hold"}),
    [](const ::testing::TestParamInfo<InputClass> &info) {
        std::string name;
        for (const char *c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

// The records of element 2 after `zev design --json` of `project`.
nlohmann::json designedSewer2(const std::string &project)
{
    ScratchFolder dir;
    dir.write("p.json", project);
    const auto run = runZev({"design", "p.json", "--json", "r.json", "--quiet"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json records = nlohmann::json::parse(readText(dir.path() / "r.json"));
    for (const nlohmann::json &e : records["elements"])
        if (e["id"] == 2)
            return e;
    return {};
}

// A known inlet time reaches the time of concentration exactly as given, raised to the minimum
// (5 min: the catchment is urban) and never lowered by the regional cap (on in systemBlock).
TEST(InletTimeTest, IsTheCatchmentsTimeToTheLastBit)
{
    const std::string sewer = R"({"id": 2, "parent": 1, "groundElev": 96, "length": 300,
  "slope": 0.005, "upInvert": 92, "invertGiven": 1, "manningN": 0.013, "caFactor1": 0.5,
  "caFactor2": 2, "overlandCoeff": 0.5, "inletTime": )";
    struct Row {
        double inletTime, localTc;  // min
    };
    for (const Row row : {Row{3, 5}, Row{7.3, 7.3}, Row{17.3, 17.3}, Row{40.1, 40.1}}) {
        const nlohmann::json e = designedSewer2(
            projectWith("", outfall + ", " + sewer + fmt::format("{}}}", row.inletTime)));
        EXPECT_EQ(e["initialTime"].get<double>(), 0) << row.inletTime;
        EXPECT_EQ(e["travelTime"].get<double>(), row.inletTime);
        EXPECT_EQ(e["localTc"].get<double>(), row.localTc);
    }
}

// runoffCoeff and areaAcres are caFactor1 and caFactor2 by their plain names: the same design.
TEST(InletTimeTest, PlainNamesOfTheCatchmentDesignAsTheRecordsNames)
{
    std::string plain = sewer2;
    plain.replace(plain.find("caFactor1"), 9, "runoffCoeff")
        .replace(plain.find("caFactor2"), 9, "areaAcres");
    EXPECT_EQ(designedSewer2(projectWith("", outfall + ", " + plain)),
              designedSewer2(projectWith("", outfall + ", " + sewer2)));
}

TEST(InputFileTest, OnlyRegularFilesAreRead)
{
    ScratchFolder dir;
    fs::create_directory(dir.path() / "folder.json");
    ASSERT_EQ(::mkfifo((dir.path() / "fifo.json").c_str(), 0600), 0);
    const struct {
        const char *file;
        const char *message;
    } cases[] = {{"folder.json", "folder.json: a folder, not a regular file"},
                 {"fifo.json", "fifo.json: a FIFO, not a regular file"},
                 {"/dev/zero", "/dev/zero: a device, not a regular file"},
                 {"missing.json", "missing.json: no such file"}};
    for (const auto &c : cases) {
        const auto run = runZev({"design", c.file}, dir.path());
        EXPECT_EQ(run.exitCode, 1) << c.file;
        EXPECT_THAT(run.err, HasSubstr(c.message));
    }
}

TEST(InputFileTest, TheProjectsCsvStaysInsideItsFolder)
{
    ScratchFolder dir;
    const std::string secret = "secret-first-line\n";
    dir.write("outside.csv", secret);
    fs::create_directory(dir.path() / "project");
    fs::create_directory(dir.path() / "project" / "data");
    fs::create_directory_symlink(dir.path(), dir.path() / "project" / "linked");
    fs::create_symlink(dir.path() / "outside.csv", dir.path() / "project" / "out.csv");
    fs::create_symlink("/proc/self/environ", dir.path() / "project" / "environ.csv");
    dir.write("project/data/e.csv",
              "id,parent,groundElev,length,slope,upInvert,invertGiven,manningN,"
              "caFactor1,caFactor2\n1,,92,,,,,,,\n2,1,96,300,0.005,92,1,0.013,0.5,2\n");
    fs::create_symlink("data/e.csv", dir.path() / "project" / "inside.csv");
    for (const char *name : {"out.csv", "linked/outside.csv", "environ.csv"}) {
        dir.write("project/p.json", "{" + systemBlock + ", \"elementsCsv\": \"" + name + "\"}");
        const auto run = runZev({"design", "project/p.json"}, dir.path());
        EXPECT_EQ(run.exitCode, 1) << name;
        EXPECT_THAT(run.err,
                    HasSubstr("leads out of the project file's folder through a symbolic link"));
        EXPECT_THAT(run.err, Not(HasSubstr("secret"))) << "the target's content is never echoed";
    }
    dir.write("project/p.json", "{" + systemBlock + ", \"elementsCsv\": \"inside.csv\"}");
    const auto inside = runZev({"design", "project/p.json"}, dir.path());
    EXPECT_EQ(inside.exitCode, 0) << "a link that stays inside the folder is followed: "
                                  << inside.err;
}

TEST(OutputFileTest, AnOutputNamingAnInputOrAnotherOutputIsRefused)
{
    ScratchFolder dir;
    const std::string project = projectWith("");
    dir.write("p.json", project);
    const std::vector<std::vector<std::string>> cases{
        {"design", "p.json", "--json", "p.json"},
        {"design", "p.json", "--csv", "./p.json"},
        {"design", "p.json", "--json", "x.json", "--csv", "./x.json"},
        {"design", "p.json", "--json", "-", "--csv", "-"},
    };
    for (const auto &args : cases) {
        const auto run = runZev(args, dir.path());
        EXPECT_EQ(run.exitCode, 64) << args.back() << ": " << run.err;
        EXPECT_EQ(readText(dir.path() / "p.json"), project) << "the input is left as it was";
        EXPECT_FALSE(fs::exists(dir.path() / "x.json"));
    }
}

// Runs `zev args` in `folder` under a shell line: `before` sets limits, `redirect` names where
// standard output goes.
int runInShell(const std::string &before, const std::string &args, const std::string &redirect,
               const fs::path &folder)
{
    const std::string line = fmt::format("cd '{}' && {} '{}' {} {} 2>err.txt", folder.string(),
                                         before, ZEV_COMMAND, args, redirect);
    const int status = std::system(fmt::format("sh -c \"{}\"", line).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(OutputFileTest, AWriteThatFailsLeavesTheExistingFileAsItWas)
{
    ScratchFolder dir;
    dir.write("p.json", projectWith(""));
    dir.write("r.json", "the results of yesterday\n");
    // A file-size limit of 8 blocks: the records of the run do not fit.
    const int code =
        runInShell("ulimit -f 8;", "design p.json --json r.json", ">/dev/null", dir.path());
    EXPECT_EQ(code, 3);
    EXPECT_EQ(readText(dir.path() / "r.json"), "the results of yesterday\n");
    EXPECT_THAT(readText(dir.path() / "err.txt"),
                HasSubstr("r.json: cannot be written (File too large)"));
    for (const auto &entry : fs::directory_iterator(dir.path()))
        EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr(".zev-")))
            << "no temporary file is left";
}

TEST(OutputFileTest, AFailedStandardOutputIsAnErrorAfterTheFilesAreWritten)
{
    ScratchFolder dir;
    dir.write("p.json", projectWith(""));
    for (const char *redirect : {">/dev/full", ">&-"}) {
        fs::remove(dir.path() / "r.json");
        EXPECT_EQ(runInShell("", "design p.json --json r.json", redirect, dir.path()), 3)
            << redirect;
        EXPECT_THAT(readText(dir.path() / "err.txt"),
                    HasSubstr("standard output: cannot be written"));
        EXPECT_TRUE(fs::exists(dir.path() / "r.json")) << redirect;
    }
    // A reader that goes away early: no signal ends the command before its files are written.
    EXPECT_EQ(
        runInShell("", "design p.json --json - --csv r.csv", "| head -c 1 >/dev/null", dir.path()),
        0);
}

// Runs `zev args` in `folder` with standard output and standard error one pipe whose reader has
// already gone (as `2>&1 | head -1` once head has its line); returns the exit code, or 128 plus the
// signal that ended the command.
int runIntoClosedPipe(const std::vector<std::string> &args, const fs::path &folder)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return -1;
    ::close(ends[0]);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        ::signal(SIGPIPE, SIG_DFL);
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        std::vector<char *> argv{const_cast<char *>(ZEV_COMMAND)};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(ZEV_COMMAND, argv.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(OutputFileTest, AClosedPipeSharedByBothStreamsIsAnOutputError)
{
    ScratchFolder dir;
    dir.write("p.json", projectWith(""));
    fs::copy_file(fs::path(ZEV_EXAMPLES) / "refused" / "subdivision-first-layout.json",
                  dir.path() / "first.json");
    // A design refused says so with 2 whether or not its message reaches anyone; every other
    // run that cannot write its output ends with 3.
    const std::vector<std::pair<std::vector<std::string>, int>> cases{
        {{"design", "p.json"}, 3},
        {{"design", "p.json", "--json", "-"}, 3},
        {{"report", "p.json", "--html", "-"}, 3},
        {{"check", "p.json"}, 3},
        {{"design", "first.json", "--suggest", "--apply", "x.json"}, 3},
        {{"design", "first.json"}, 2},
    };
    for (const auto &[args, expected] : cases)
        EXPECT_EQ(runIntoClosedPipe(args, dir.path()), expected)
            << fmt::format("{}", fmt::join(args, " "));
}

TEST(ProgressTest, AManholeWithThousandsOfInflowsIsWarnedOf)
{
    ScratchFolder dir;
    std::string elements = outfall;
    for (int id = 2; id <= 5001; ++id)
        elements += fmt::format(
            R"(, {{"id": {}, "parent": 1, "groundElev": 96, "length": 300, "slope": 0.005,
          "upInvert": 92, "invertGiven": 1, "manningN": 0.013}})",
            id);
    dir.write("p.json", projectWith("", elements));
    const auto run = runZev({"check", "p.json"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("zev: warning: p.json:5:14: "));
    EXPECT_THAT(
        run.err,
        HasSubstr("element 1 (entry 1 of \"elements\"): 5000 sewers drain into this manhole"));
    const auto quiet = runZev({"check", "--quiet", "p.json"}, dir.path());
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, "");
}

TEST(ConventionsTest, VersionHelpCheckAndStandardOutput)
{
    ScratchFolder dir;
    dir.write("p.json", projectWith(""));
    dir.write("bad.json", "{}");
    const auto version = runZev({"--version"}, dir.path());
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_THAT(version.out,
                ::testing::MatchesRegex(
                    "zev [0-9]+\\.[0-9]+\\.[0-9]+ \\(libzev [0-9]+\\.[0-9]+\\.[0-9]+\\)\n"));
    const auto help = runZev({"--help"}, dir.path());
    EXPECT_THAT(help.out, HasSubstr("Exit codes:"));
    EXPECT_THAT(help.out, HasSubstr("64  a malformed command line"));
    const auto usage = runZev({"design", "--jsno", "x"}, dir.path());
    EXPECT_EQ(usage.exitCode, 64);
    EXPECT_EQ(usage.out, "") << "usage errors go to standard error";
    const auto escaped = runZev({"design", "--\x1b]52;c;aGk=\x07"}, dir.path());
    EXPECT_EQ(escaped.exitCode, 64);
    EXPECT_THAT(escaped.err, HasSubstr("--\\x1b]52;c;aGk=\\x07"));
    EXPECT_EQ(runZev({"check", "p.json"}, dir.path()).exitCode, 0);
    EXPECT_EQ(runZev({"check", "bad.json"}, dir.path()).exitCode, 1);
    const auto json = runZev({"design", "p.json", "--json", "-"}, dir.path());
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.out.substr(0, 14), "{\n  \"title\": \"")
        << "standard output holds the JSON alone";
}

}  // namespace
