// The design assistant as an engineer uses it: for each network that the library refuses, the
// reason, the change proposed, and a revised project (--apply) that designs without a refusal and
// differs from the original only where the changes are; where no change helps, it says so.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command_runner.hpp"

namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using zev::test::readText;
using zev::test::runZev;
using zev::test::ScratchFolder;

const std::filesystem::path examples = ZEV_EXAMPLES;
const std::filesystem::path fixtures = ZEV_ASSISTANT_FIXTURES;

struct RefusedNetwork {
    const char *name;
    std::filesystem::path project;
    std::vector<std::string> expected;  // phrases of the session, in order
    std::set<int> changedIds;           // elements whose inputs the revised project changes
};

// The input fields of each element, by id.
std::map<int, json> elementsById(const json &project)
{
    std::map<int, json> found;
    for (const json &e : project.at("elements"))
        found[e.at("id").get<int>()] = e;
    return found;
}

class RefusedNetworkTest : public ::testing::TestWithParam<RefusedNetwork> {};

TEST_P(RefusedNetworkTest, GetsAChangeEachAndTheRevisedProjectDesigns)
{
    const RefusedNetwork &n = GetParam();
    ScratchFolder dir;
    const auto before = runZev({"design", n.project.string()}, dir.path());
    ASSERT_EQ(before.exitCode, 2) << "the network must be refused as it is: " << before.err;

    const auto session =
        runZev({"design", n.project.string(), "--suggest", "--apply", "revised.json"}, dir.path());
    ASSERT_EQ(session.exitCode, 0) << session.out << session.err;
    std::size_t at = 0;
    for (const std::string &phrase : n.expected) {
        const std::size_t found = session.out.find(phrase, at);
        ASSERT_NE(found, std::string::npos) << "\"" << phrase << "\" after offset " << at << " in\n"
                                            << session.out;
        at = found + phrase.size();
    }
    EXPECT_THAT(session.out, HasSubstr("With these changes the design completes"));

    const auto after = runZev({"design", "revised.json"}, dir.path());
    EXPECT_EQ(after.exitCode, 0) << after.err;

    // Inputs only, and only those of the changed elements.
    const json original = json::parse(readText(n.project));
    const json revised = json::parse(readText(dir.path() / "revised.json"));
    EXPECT_EQ(original.at("system"), revised.at("system"));
    const auto a = elementsById(original);
    const auto b = elementsById(revised);
    ASSERT_EQ(a.size(), b.size());
    std::set<int> changed;
    for (const auto &[id, element] : a)
        if (element != b.at(id))
            changed.insert(id);
    EXPECT_EQ(changed, n.changedIds);
}

INSTANTIATE_TEST_SUITE_P(
    Networks, RefusedNetworkTest,
    ::testing::Values(
        // A slow branch held at the water level of a manhole whose outflow is fast: a drop, which
        // raises the line above it too.
        RefusedNetwork{"SlowBranch",
                       fixtures / "slow-branch.json",
                       {"MH 3 (id 3), the backwater analysis refused it with result code 3355",
                        "the sewer from MH 3 arrives 0.24 ft below the energy grade in MH 2",
                        "whose outflow runs at", "Change: a drop of 0.15 ft into MH 2",
                        "upper invert 98.60 -> 98.75 ft", "1 sewer upstream raised alike"},
                       {3, 4}},
        // A mild sewer too near critical for a water surface upstream: laid flatter.
        RefusedNetwork{
            "NearCritical",
            fixtures / "near-critical.json",
            {"result code 3455", "so near critical (Froude number 0.86", "Change: lay it flatter"},
            {5929}},
        // The shipped subdivision as a first layout: the steep sewer from MH 21 laid at half its
        // slope arrives slower than MH 20's outflow runs; a drop into MH 20, which raises the two
        // sewers above it alike.
        RefusedNetwork{"SubdivisionFirstLayout",
                       examples / "refused" / "subdivision-first-layout.json",
                       {"Design assistant: 1 refusal met, 1 change proposed.",
                        "element 21 (id 21)", "result code 3355",
                        "Change: a drop of 0.25 ft into element 20",
                        "2 sewers upstream raised alike"},
                       {21, 22, 23}}),
    [](const auto &info) { return std::string(info.param.name); });

// The shipped harbor-point with one upper catchment left out: sizing refuses the sewer no flow
// reaches, and no drop, slope or size helps.
// The assistant's outputs beside a design's: --json and --csv, which would write the design of the
// project as given, are refused before anything is written; --quiet leaves the account out and
// still writes the revised project.
TEST(AssistantTest, OutputsBesideTheAccountAreWrittenOrRefusedNeverDropped)
{
    ScratchFolder dir;
    const std::string first = (examples / "refused" / "subdivision-first-layout.json").string();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        bool revisedWritten;
        const char *said;
    };
    const Case cases[] = {
        {{"--json", "r.json"}, 64, false, "--json: not written with the assistant's outputs"},
        {{"--csv", "r.csv"}, 64, false, "with --apply FILE"},
        {{"--json", "revised.json"}, 64, false, "--apply and --json name the same file"},
        {{"--quiet"}, 0, true, ""},
    };
    for (const Case &c : cases) {
        std::filesystem::remove(dir.path() / "revised.json");
        std::vector<std::string> args{"design", first, "--suggest", "--apply", "revised.json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = runZev(args, dir.path());
        const std::string at = c.args.front();
        EXPECT_EQ(run.exitCode, c.exitCode) << at << ": " << run.err;
        EXPECT_EQ(std::filesystem::exists(dir.path() / "revised.json"), c.revisedWritten) << at;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "r.json")) << at;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "r.csv")) << at;
        if (c.exitCode == 0)
            EXPECT_EQ(run.out + run.err, "") << at;
        else
            EXPECT_THAT(run.err, HasSubstr(c.said)) << at;
    }
}

TEST(AssistantTest, SaysWhenNoChangeHelps)
{
    ScratchFolder dir;
    dir.write("harbor-point.json", readText(examples / "harbor-point.json"));
    std::istringstream rows(readText(examples / "harbor-point-elements.csv"));
    std::string csv, row;
    while (std::getline(rows, row)) {
        // The last two cells of element 120's row are its caFactor1 and caFactor2.
        if (row.rfind("120,", 0) == 0)
            row = row.substr(0, row.rfind(',', row.rfind(',') - 1)) + ",,";
        csv += row + "\n";
    }
    dir.write("harbor-point-elements.csv", csv);
    const auto session =
        runZev({"design", "harbor-point.json", "--suggest", "--apply", "revised.json"}, dir.path());
    EXPECT_EQ(session.exitCode, 2);
    EXPECT_THAT(session.out, HasSubstr("result code 2255"));
    EXPECT_THAT(session.out, HasSubstr("no flow reaches the sewer from"));
    EXPECT_THAT(session.out, HasSubstr("No change helps: no drop, slope or size changes what the "
                                       "library refuses here"));
    EXPECT_THAT(session.err, HasSubstr("no change the assistant knows lets the design complete"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "revised.json"));
}

// Where nothing is refused, --suggest says so and prints the table plain design prints.
TEST(AssistantTest, LeavesADesignThatCompletesAlone)
{
    ScratchFolder dir;
    const std::string project = (examples / "subdivision.json").string();
    const auto plain = runZev({"design", project}, dir.path());
    const auto session = runZev({"design", project, "--suggest"}, dir.path());
    ASSERT_EQ(session.exitCode, 0);
    EXPECT_EQ(session.out,
              "The design completes as it is; the assistant has nothing to suggest.\n\n" +
                  plain.out);
}

}  // namespace

namespace {

// A project with storms is sized, and so revised, for its design storm.
TEST(AssistantTest, WorksOnTheDesignStormOfAProjectWithStorms)
{
    ScratchFolder dir;
    json project = json::parse(readText(examples / "refused" / "subdivision-first-layout.json"));
    json storm = {{"name", "10-year"}, {"returnPeriod", 10}};
    for (const char *field :
         {"useIdfTable", "idfCoeff1", "idfCoeff2", "idfTimeOffset", "idfExponent"}) {
        storm[field] = project.at("system").at(field);
        project.at("system").erase(field);
    }
    project["storms"] = json::array({storm});
    dir.write("storms.json", project.dump());
    const auto plain = runZev(
        {"design", "--suggest", (examples / "refused" / "subdivision-first-layout.json").string()},
        dir.path());
    const auto session = runZev({"design", "--suggest", "storms.json"}, dir.path());
    ASSERT_EQ(session.exitCode, 0) << session.out << session.err;
    const auto changes = [](const std::string &out) {
        std::string lines;
        for (std::size_t at = out.find("Change:"); at != std::string::npos;
             at = out.find("Change:", at + 1))
            lines += out.substr(at, out.find('\n', at) - at) + "\n";
        return lines;
    };
    EXPECT_EQ(changes(session.out), changes(plain.out));
    EXPECT_NE(changes(session.out), "");
}

}  // namespace
