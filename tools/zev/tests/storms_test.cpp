// Design storm and check storms as an engineer uses them: one sizing, every storm's grade lines on
// it, the manholes that flood named, runoff coefficients by soil group and return period from the
// library's relation, and the project files that cannot mean anything refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <nlohmann/json.hpp>

#include "command_runner.hpp"
#include "zev.h"

namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;
using zev::test::readText;
using zev::test::runZev;
using zev::test::ScratchFolder;

const std::filesystem::path examples = ZEV_EXAMPLES;

json designed(const ScratchFolder &dir, const json &project)
{
    dir.write("p.json", project.dump());
    const auto run = runZev({"design", "p.json", "--json", "r.json"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return json::parse(readText(dir.path() / "r.json"));
}

TEST(StormsTest, CheckStormsRunOnTheDesignAndRaiseTheGradeLines)
{
    ScratchFolder dir;
    const json project = json::parse(readText(examples / "subdivision-storms.json"));
    const json r = designed(dir, project);
    ASSERT_EQ(r.at("designStorm"), "10-year");
    const json &checks = r.at("checkStorms");
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0].at("name"), "25-year");
    EXPECT_EQ(checks[1].at("name"), "100-year");

    // The design storm sizes exactly as the project without storms does.
    json plain = json::parse(readText(examples / "subdivision.json"));
    const json plainResult = designed(dir, plain);
    EXPECT_EQ(r.at("elements"), plainResult.at("elements"));

    const json *runs[] = {&r, &checks[0], &checks[1]};
    const auto outfallFlow = [](const json &run) {
        return run.at("elements")[1].at("designFlow").get<double>();
    };
    EXPECT_LT(outfallFlow(r), outfallFlow(checks[0]));
    EXPECT_LT(outfallFlow(checks[0]), outfallFlow(checks[1]));
    for (std::size_t e = 0; e < r.at("elements").size(); ++e) {
        const json &design = r.at("elements")[e];
        if (!design.contains("parent"))
            continue;
        for (std::size_t k = 1; k < 3; ++k) {
            const json &now = runs[k]->at("elements")[e];
            const json &before = runs[k - 1]->at("elements")[e];
            const std::string where = "element " + std::to_string(design.at("id").get<int>());
            for (const char *kept : {"rise", "span", "upInvert"})
                EXPECT_EQ(now.at(kept), design.at(kept)) << where << " " << kept;
            // Flows given in the project (elements 30, 31 and 40) are the same in every storm.
            EXPECT_GE(now.at("designFlow").get<double>(), before.at("designFlow").get<double>())
                << where;
            EXPECT_GE(now.at("upHgl").get<double>(), before.at("upHgl").get<double>()) << where;
        }
    }
}

TEST(StormsTest, NamesTheManholesACheckStormFloods)
{
    ScratchFolder dir;
    const auto run =
        runZev({"design", (examples / "subdivision-storms.json").string()}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Design storm: 10-year (10-year return period)"));
    EXPECT_THAT(run.out, HasSubstr("Check storm 100-year (100-year return period)"));
    EXPECT_THAT(run.out, HasSubstr("Manholes whose water reaches the rim: 4 (water at 100.20 ft, "
                                   "rim 99.50 ft)"));
}

// Soil group and imperviousness give each storm the coefficient of its return period.
TEST(StormsTest, RunoffCoefficientsFollowEachStormsReturnPeriod)
{
    ScratchFolder dir;
    json project = json::parse(readText(examples / "subdivision-storms.json"));
    json &element = project.at("elements")[1];
    element.erase("caFactor1");
    element["soilGroup"] = "C";
    element["imperviousness"] = 65.0;
    const json r = designed(dir, project);
    const auto caFactor1 = [&](const json &run) {
        return run.at("elements")[1].at("caFactor1").get<double>();
    };
    EXPECT_EQ(caFactor1(r), zev_runoffCoeff("C", 10, 65.0));
    EXPECT_EQ(caFactor1(r.at("checkStorms")[0]), zev_runoffCoeff("C", 25, 65.0));
    EXPECT_EQ(caFactor1(r.at("checkStorms")[1]), zev_runoffCoeff("C", 100, 65.0));

    const std::string used = fmt::format("{:.3f} ({:+.3f})", zev_runoffCoeff("C", 100, 65.0),
                                         zev_runoffCoeffCorr("C", 100, 65.0));
    const auto table = runZev({"design", "p.json"}, dir.path());
    EXPECT_THAT(table.out, HasSubstr(used));
    const auto report = runZev({"report", "-q", "p.json", "--html", "r.html"}, dir.path());
    ASSERT_EQ(report.exitCode, 0) << report.err;
    const std::string html = readText(dir.path() / "r.html");
    EXPECT_THAT(html, HasSubstr("Runoff coefficients by storm"));
    EXPECT_THAT(html, HasSubstr(used));
}

// An intensity table of 1e300 in/hr carries the frozen network through every analysis to
// infinite flows and NaN grade lines, which would read as a storm whose water reaches no rim.
// Every output refuses such a storm by its name, as the library refuses a design storm like it.
TEST(StormsTest, ACheckStormWhoseResultsAreNotNumbersIsRefusedByName)
{
    ScratchFolder dir;
    json project = json::parse(readText(examples / "subdivision-storms.json"));
    json &storm = project["storms"][2];
    for (const char *key : {"idfCoeff1", "idfCoeff2", "idfTimeOffset", "idfExponent"})
        storm.erase(key);
    storm["useIdfTable"] = 1;
    storm["idfTable"] = json::array({1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300});
    dir.write("p.json", project.dump());
    const std::vector<std::vector<std::string>> runs{
        {"design", "p.json"},
        {"design", "p.json", "--json", "out"},
        {"design", "p.json", "--csv", "out"},
        {"report", "p.json", "--html", "out"},
        {"profile", "p.json", "--svg", "out"},
    };
    for (const auto &args : runs) {
        SCOPED_TRACE(fmt::format("{}", fmt::join(args, " ")));
        const auto run = runZev(args, dir.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.err, HasSubstr("check storm \"100-year\" gives"));
        EXPECT_THAT(run.out, Not(HasSubstr("reaches the rim: none")));
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "out"));
    }
}

struct BadStorms {
    const char *name;
    std::function<void(json &)> change;
    const char *message;
};

class BadStormsTest : public ::testing::TestWithParam<BadStorms> {};

TEST_P(BadStormsTest, IsRefusedWithItsMessage)
{
    ScratchFolder dir;
    json project = json::parse(readText(examples / "subdivision-storms.json"));
    GetParam().change(project);
    dir.write("p.json", project.dump());
    const auto run = runZev({"design", "p.json"}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Storms, BadStormsTest,
    ::testing::Values(
        BadStorms{"BothCoefficientAndSoil",
                  [](json &p) {
                      p["elements"][1]["soilGroup"] = "B";
                      p["elements"][1]["imperviousness"] = 40;
                  },
                  "give the runoff coefficient or the soil it follows from, not both"},
        BadStorms{"SoilWithoutStorms",
                  [](json &p) {
                      p["elements"][1].erase("caFactor1");
                      p["elements"][1]["soilGroup"] = "B";
                      p["elements"][1]["imperviousness"] = 40;
                      p.erase("storms");
                      p.erase("designStorm");
                      p["system"]["useIdfTable"] = 0;
                      p["system"]["idfCoeff1"] = 70.0;
                      p["system"]["idfCoeff2"] = 1.0;
                      p["system"]["idfTimeOffset"] = 12.0;
                      p["system"]["idfExponent"] = 0.78;
                  },
                  "whose runoff coefficient follows a storm's return period"},
        BadStorms{"UnknownDesignStorm", [](json &p) { p["designStorm"] = "5-year"; },
                  "\"designStorm\" names \"5-year\", which is not among the storms"},
        BadStorms{"TwoStormsOneName", [](json &p) { p["storms"][2]["name"] = "25-year"; },
                  "two storms are named \"25-year\""},
        BadStorms{"IntensityInBoth", [](json &p) { p["system"]["idfCoeff1"] = 70.0; },
                  "the storms give the intensity relations"},
        BadStorms{"StormWithoutFormula", [](json &p) { p["storms"][1].erase("idfExponent"); },
                  "\"storms\" entry 2: no \"idfExponent\""},
        BadStorms{"SoilGroupE",
                  [](json &p) {
                      p["elements"][1].erase("caFactor1");
                      p["elements"][1]["soilGroup"] = "E";
                      p["elements"][1]["imperviousness"] = 40;
                  },
                  "must be the hydrologic soil group A, B, C or D"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST(CompareTest, AProjectWithItselfShowsNoDifference)
{
    ScratchFolder dir;
    const std::string p = (examples / "subdivision.json").string();
    const auto run = runZev({"compare", "-q", p, p}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("The two designs agree"));
}

// The what-if study: one catchment grows, and the sewers below it are resized and their grade
// lines move; the storms of one project differ in flows and grades but not in sizes.
TEST(CompareTest, ShowsWhatAChangedCatchmentOrALargerStormChanges)
{
    ScratchFolder dir;
    json project = json::parse(readText(examples / "subdivision.json"));
    for (json &e : project.at("elements"))
        if (e.at("id") == 21)
            e["caFactor2"] = e.at("caFactor2").get<double>() * 2.5;
    dir.write("developed.json", project.dump());
    const auto developed = runZev(
        {"compare", "-q", (examples / "subdivision.json").string(), "developed.json"}, dir.path());
    EXPECT_EQ(developed.exitCode, 0) << developed.err;
    EXPECT_THAT(developed.out, HasSubstr("18 -> 21"));
    EXPECT_THAT(developed.out, HasSubstr("4 changed size"));

    const auto storms = runZev({"compare", "-q", (examples / "subdivision-storms.json").string(),
                                "--storms", "10-year", "100-year"},
                               dir.path());
    EXPECT_EQ(storms.exitCode, 0) << storms.err;
    EXPECT_THAT(storms.out, HasSubstr("B: "));
    EXPECT_THAT(storms.out, HasSubstr("check storm \"100-year\""));
    EXPECT_THAT(storms.out, HasSubstr("0 changed size"));
}

}  // namespace
