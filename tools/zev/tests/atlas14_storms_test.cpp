// Storms read from a NOAA Atlas 14 estimate beside the project: the example designs with its
// storms in either form, zev storms writes exactly the storms the project key reads, the report
// says where the rainfall came from, and what cannot be read is refused with the storm named.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "command_runner.hpp"

namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using zev::test::readText;
using zev::test::runZev;
using zev::test::ScratchFolder;

const std::filesystem::path examples = ZEV_EXAMPLES;
const char *const rainfallFile = "irving-tx-depth-pds.csv";

// The example and its rainfall file in `dir`, the project changed by `change`.
void placeExample(const ScratchFolder &dir, const std::function<void(json &)> &change = {})
{
    json project = json::parse(readText(examples / "subdivision-atlas14.json"));
    if (change)
        change(project);
    dir.write("p.json", project.dump());
    dir.write(rainfallFile, readText(examples / rainfallFile));
}

json designed(const ScratchFolder &dir)
{
    const auto run = runZev({"design", "p.json", "--json", "r.json"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.exitCode == 0 ? json::parse(readText(dir.path() / "r.json")) : json();
}

void setRelations(json &project, const char *relation)
{
    for (json &storm : project["storms"])
        storm["relation"] = relation;
}

TEST(Atlas14StormsTest, ExampleDesignsWithTheTableAndWithTheFittedFormula)
{
    ScratchFolder table, formula;
    placeExample(table, [](json &p) { setRelations(p, "table"); });
    placeExample(formula, [](json &p) { setRelations(p, "formula"); });
    const json a = designed(table), b = designed(formula);
    ASSERT_TRUE(a.is_object() && b.is_object());
    ASSERT_EQ(a.at("checkStorms").size(), 2u);
    EXPECT_EQ(a.at("designStorm"), "10-year");
    // Both forms follow one curve: the formula fitted to the file strays from it by about 1 %
    // (0.8 % at most for the 10-year storm), and the library joins the seven points of the table
    // with straight lines, chords of a convex curve that lie above it by up to 3 % between them
    // (at 15 min); so each sewer's design intensity agrees within 4 %, where a storm read with
    // the wrong return period or a formula set from the wrong figures is off by 10 % or more.
    std::size_t sewers = 0;
    for (std::size_t e = 0; e < a.at("elements").size(); ++e) {
        const json &x = a.at("elements")[e], &y = b.at("elements")[e];
        if (!x.contains("parent") || x.at("designIntensity").get<double>() >= 29.9)
            continue;  // the outfall; sewers whose flow is given
        const double ix = x.at("designIntensity").get<double>();
        EXPECT_NEAR(y.at("designIntensity").get<double>() / ix, 1.0, 0.04) << "element " << x["id"];
        ++sewers;
    }
    EXPECT_GT(sewers, 10u);
}

TEST(Atlas14StormsTest, CommandWritesTheStormsTheProjectKeyReads)
{
    ScratchFolder dir;
    placeExample(dir);
    const json fromKeys = designed(dir);

    // The same storms as figures, from zev storms, designed in place of the "atlas14" keys.
    const auto table =
        runZev({"storms", rainfallFile, "--return-periods", "10,100", "-o", "t.json"}, dir.path());
    ASSERT_EQ(table.exitCode, 0) << table.err;
    EXPECT_THAT(table.out, HasSubstr("NOAA Atlas 14 Volume 11 Version 2, Irving, Texas, USA"));
    const auto formula = runZev(
        {"storms", rainfallFile, "--return-periods", "25", "--relation", "formula", "-o", "f.json"},
        dir.path());
    ASSERT_EQ(formula.exitCode, 0) << formula.err;
    EXPECT_THAT(formula.out, HasSubstr("25-year: i = "));
    EXPECT_THAT(formula.out, HasSubstr("largest relative error"));
    const json t = json::parse(readText(dir.path() / "t.json"));
    const json f = json::parse(readText(dir.path() / "f.json"));
    ASSERT_EQ(t.at("storms").size(), 2u);
    ASSERT_EQ(f.at("storms").size(), 1u);
    json project = json::parse(readText(examples / "subdivision-atlas14.json"));
    project["storms"] = {t["storms"][0], f["storms"][0], t["storms"][1]};
    dir.write("p.json", project.dump());
    const json fromFigures = designed(dir);
    EXPECT_EQ(fromKeys.at("elements"), fromFigures.at("elements"));
    EXPECT_EQ(fromKeys.at("checkStorms"), fromFigures.at("checkStorms"));
}

TEST(Atlas14StormsTest, ReportNamesTheSourceAndTheMethod)
{
    ScratchFolder dir;
    placeExample(dir);
    const auto run = runZev({"report", "p.json", "--html", "r.html"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string html = readText(dir.path() / "r.html");
    EXPECT_THAT(html, HasSubstr("NOAA Atlas 14 Volume 11 Version 2, Irving, Texas, USA (32.8687° "
                                "N, 96.9737° W), partial-duration series of depths in inches"));
    EXPECT_THAT(html, HasSubstr("seven-point table by log-log interpolation between Atlas 14"));
    EXPECT_THAT(html, HasSubstr("fitted by least squares in log intensity"));
}

TEST(Atlas14StormsTest, StormsThatCannotBeReadAreRefused)
{
    struct Case {
        const char *what;
        std::function<void(json &storm)> change;
        const char *message;
    };
    const Case cases[] = {
        {"file missing", [](json &s) { s["atlas14"] = "elsewhere.csv"; },
         "p.json: \"atlas14\" \"elsewhere.csv\": no such file in the project file's folder"},
        {"file outside the folder", [](json &s) { s["atlas14"] = "../irving.csv"; },
         "may not leave the project file's folder"},
        {"return period absent", [](json &s) { s["returnPeriod"] = 3; },
         "irving-tx-depth-pds.csv:14: no 3-year return period: the file gives 1, 2, 5, 10, 25, "
         "50, 100, 200, 500, 1000 years"},
        {"relation unknown", [](json &s) { s["relation"] = "tabel"; },
         "storm \"10-year\": \"relation\" must be \"table\" or \"formula\" (got \"tabel\"); did "
         "you mean \"table\"?"},
        {"relation missing", [](json &s) { s.erase("relation"); },
         "storm \"10-year\": no \"relation\""},
        {"file and figures", [](json &s) { s["idfCoeff1"] = 70.0; },
         "storm \"10-year\": gives \"atlas14\" and \"idfCoeff1\""},
    };
    for (const Case &c : cases) {
        ScratchFolder dir;
        placeExample(dir, [&](json &p) { c.change(p["storms"][0]); });
        const auto run = runZev({"check", "p.json"}, dir.path());
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_THAT(run.err, HasSubstr(c.message)) << c.what;
    }
}

TEST(Atlas14StormsTest, CommandRefusesWhatItCannotRead)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char *message;
    };
    const Case cases[] = {
        {{"--return-periods", "10,x"}, 64, "\"x\" is not a return period"},
        {{"--return-periods", "10,10"}, 64, "10 years is given twice"},
        {{"--relation", "curve"}, 64, "relation: must be \"table\" or \"formula\""},
        {{"--fit-range", "5"}, 64, "\"5\" is not two durations in min"},
        {{"--return-periods", "3"}, 1, "no 3-year return period"},
    };
    for (const Case &c : cases) {
        ScratchFolder dir;
        dir.write(rainfallFile, readText(examples / rainfallFile));
        std::vector<std::string> args{"storms", rainfallFile, "-o", "s.json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = runZev(args, dir.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.message;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "s.json")) << c.message;
    }
}

}  // namespace
