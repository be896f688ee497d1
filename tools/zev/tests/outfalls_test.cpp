// Projects of several outfalls: each tree designed exactly as the tree alone would be (its own
// tailwater, its own storms' runs), the same on one worker or many, a refused tree stopping only
// itself, and every output taking the trees together.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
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

json exampleJson(const std::string &name) { return json::parse(readText(examples / name)); }

// `tree`'s elements with ids and parents moved up by `offset`, its outfall given `tailwater`
// (ft) when that is not null.
json movedTree(const json &tree, int offset, const json &tailwater)
{
    json elements = json::array();
    for (json e : tree["elements"]) {
        e["id"] = e["id"].get<int>() + offset;
        if (e.contains("parent"))
            e["parent"] = e["parent"].get<int>() + offset;
        else if (!tailwater.is_null())
            e["tailwaterElev"] = tailwater;
        elements.push_back(e);
    }
    return elements;
}

// The trees' elements interleaved, one from each in turn, so that project order mixes them.
json interleaved(const json &a, const json &b)
{
    json out = json::array();
    for (std::size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
        if (k < a.size())
            out.push_back(a[k]);
        if (k < b.size())
            out.push_back(b[k]);
    }
    return out;
}

// The records of a --json output by id, with the check storms' records under "<storm>/<id>".
std::map<std::string, json> recordsById(const json &results)
{
    std::map<std::string, json> byId;
    for (const json &r : results["elements"])
        byId[std::to_string(r["id"].get<int>())] = r;
    if (results.contains("checkStorms"))
        for (const json &storm : results["checkStorms"])
            for (const json &r : storm["elements"])
                byId[storm["name"].get<std::string>() + "/" + std::to_string(r["id"].get<int>())] =
                    r;
    return byId;
}

struct DesignRun {
    int exitCode;
    std::string err;
    json results;  // null when no --json was written
};

DesignRun design(const ScratchFolder &dir, const json &project, std::vector<std::string> extra = {})
{
    dir.write("p.json", project.dump());
    std::filesystem::remove(dir.path() / "r.json");
    std::vector<std::string> args{"design", "p.json", "--json", "r.json", "-q"};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto run = runZev(args, dir.path());
    const bool written = std::filesystem::exists(dir.path() / "r.json");
    return {run.exitCode, run.err, written ? json::parse(readText(dir.path() / "r.json")) : json()};
}

struct TwoTrees {
    const char *name;
    const char *example;  // the tree, twice: once as it is and once moved up by 100
    json tailwater;       // the second outfall's own, ft; null: the project's
};

class TwoTreesTest : public ::testing::TestWithParam<TwoTrees> {};

TEST_P(TwoTreesTest, EachTreeIsDesignedAsItWouldBeAloneOnOneWorkerOrMany)
{
    const TwoTrees &c = GetParam();
    ScratchFolder dir;
    const json example = exampleJson(c.example);
    json alone = example;
    alone["elements"] = movedTree(example, 100, nullptr);
    if (!c.tailwater.is_null())
        alone["system"]["tailwaterElev"] = c.tailwater;
    json both = example;
    both["elements"] = interleaved(example["elements"], movedTree(example, 100, c.tailwater));

    const DesignRun first = design(dir, example);
    const DesignRun second = design(dir, alone);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    std::map<std::string, json> expected = recordsById(first.results);
    for (const auto &[id, r] : recordsById(second.results))
        expected[id] = r;
    for (const char *jobs : {"1", "3"}) {
        const DesignRun together = design(dir, both, {"--jobs", jobs});
        ASSERT_EQ(together.exitCode, 0) << together.err;
        EXPECT_EQ(recordsById(together.results), expected) << "--jobs " << jobs;
        // Records in project order, the excavation the sum over the trees.
        for (std::size_t k = 0; k < both["elements"].size(); ++k)
            EXPECT_EQ(together.results["elements"][k]["id"], both["elements"][k]["id"]);
        EXPECT_EQ(together.results["system"]["totalExcavation"].get<double>(),
                  first.results["system"]["totalExcavation"].get<double>() +
                      second.results["system"]["totalExcavation"].get<double>());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, TwoTreesTest,
    ::testing::Values(TwoTrees{"own_tailwater", "subdivision.json", 90.5},
                      TwoTrees{"projects_tailwater", "subdivision.json", nullptr},
                      TwoTrees{"check_storms", "subdivision-storms.json", 91.75}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(OutfallsTest, ARefusedTreeStopsOnlyItselfAndIsNamed)
{
    ScratchFolder dir;
    const json good = exampleJson("subdivision.json");
    const json refused = exampleJson("refused/subdivision-first-layout.json");
    json project = good;
    project["elements"] = interleaved(good["elements"], movedTree(refused, 100, nullptr));
    dir.write("p.json", project.dump());
    dir.write("good.json", good.dump());
    for (const char *jobs : {"1", "2"}) {
        const auto run = runZev({"design", "p.json", "--csv", "r.csv", "--jobs", jobs}, dir.path());
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_THAT(run.err, HasSubstr("1 of 2 trees refused, the others designed: the tree of "
                                       "outfall 101: "));
        EXPECT_THAT(run.err, HasSubstr("the backwater analysis stopped here"));
        // The tree that passed is shown as it would be alone.
        runZev({"design", "good.json", "--csv", "alone.csv", "-q"}, dir.path());
        EXPECT_EQ(readText(dir.path() / "r.csv"), readText(dir.path() / "alone.csv"));
        EXPECT_THAT(run.out, HasSubstr("Outfall 1: tailwater 91.25 ft"));
        EXPECT_THAT(run.out, ::testing::Not(HasSubstr("Outfall 101")));
    }
}

TEST(OutfallsTest, EveryOutputTakesSeveralTrees)
{
    ScratchFolder dir;
    const json plan = exampleJson("cedar-hollow-plan.json");
    json project = plan;
    json second = movedTree(plan, 100, 90.0);
    for (json &e : second) {
        if (e.contains("x"))
            e["x"] = e["x"].get<double>() + 2000.0;  // beside the first, in plan
        if (e.contains("name"))
            e["name"] = e["name"].get<std::string>() + " east";  // names are unique in a model
    }
    project["elements"].insert(project["elements"].end(), second.begin(), second.end());
    dir.write("p.json", project.dump());
    const std::vector<std::vector<std::string>> runs{
        {"check", "p.json"},
        {"design", "p.json", "--csv", "r.csv"},
        {"profile", "p.json", "--svg", "a.svg", "--csv", "a.csv"},
        {"profile", "p.json", "--from", "108", "--csv", "b.csv"},
        {"report", "p.json", "--html", "r.html"},
        {"export", "p.json", "--swmm", "r.inp", "--gpkg", "r.gpkg"},
    };
    for (const auto &args : runs) {
        const auto run = runZev(args, dir.path());
        EXPECT_EQ(run.exitCode, 0) << args[0] << ": " << run.err;
    }
    EXPECT_THAT(readText(dir.path() / "b.csv"), HasSubstr("\r\n101,"))
        << "the profile of the second tree ends at its own outfall";
    const std::string inp = readText(dir.path() / "r.inp");
    EXPECT_NE(inp.find("OF_1_east        86.5000    FIXED      90.0000"), std::string::npos)
        << "each outfall with its own tailwater";
    EXPECT_NE(inp.find("OF_1             86.5000    FIXED      91.2500"), std::string::npos);
}

}  // namespace

namespace {

// The worker processes change nothing a user sees: the files are the same bytes for one job and
// for several, of a project with check storms (shared storm by storm) and of one with several
// trees (shared tree by tree), and so is a refusal's message.
TEST(OutfallsTest, TheOutputsAreTheSameBytesOnOneWorkerOrMany)
{
    ScratchFolder dir;
    const json storms = exampleJson("subdivision-storms.json");
    json trees = storms;
    trees["elements"] = interleaved(storms["elements"], movedTree(storms, 100, 90.0));
    json refused = trees;
    refused["elements"] =
        interleaved(storms["elements"],
                    movedTree(exampleJson("refused/subdivision-first-layout.json"), 100, nullptr));
    for (const json &project : {storms, trees, refused}) {
        dir.write("p.json", project.dump());
        std::vector<zev::test::CommandRun> runs;
        std::vector<std::string> files;
        for (const char *jobs : {"1", "4"}) {
            runs.push_back(
                runZev({"design", "p.json", "--json", "r.json", "--csv", "r.csv", "--jobs", jobs},
                       dir.path()));
            files.push_back(std::filesystem::exists(dir.path() / "r.json")
                                ? readText(dir.path() / "r.json") + readText(dir.path() / "r.csv")
                                : "");
            std::filesystem::remove(dir.path() / "r.json");
            std::filesystem::remove(dir.path() / "r.csv");
        }
        EXPECT_EQ(runs[0].exitCode, runs[1].exitCode);
        EXPECT_EQ(runs[0].out, runs[1].out);
        EXPECT_EQ(runs[0].err, runs[1].err);
        EXPECT_EQ(files[0], files[1]);
    }
}

}  // namespace
