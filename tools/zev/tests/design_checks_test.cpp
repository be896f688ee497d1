// The design checks on small networks built here, one case per check, each through the host
// library (ZEV_OUTPUT_CHECKS_JSON) and through `zev design --json`, which must agree finding for
// finding.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "command_runner.hpp"
#include "zev_project.h"

namespace {

using nlohmann::json;

// A constant 5.0 in/hr: a flat seven-point table, so that every duration gives the same rain.
json flatRain()
{
    return {{"useIdfTable", 1},          {"idfTable", {5.0, 5.0, 5.0, 5.0, 5.0, 5.0, 5.0}},
            {"urbanCoeffLimit", 0.4},    {"maxOverlandRural", 300.0},
            {"maxOverlandUrban", 100.0}, {"useRegionalTc", 0},
            {"minPipeSize", 12.0},       {"pressureVelocity", 3.0},
            {"minTrenchWidth", 3.0},     {"trenchSideSlope", 1.0}};
}

// A sewer of `length` ft from invert `up` to invert `down`, the catchment C·A = c × acres at its
// upper manhole (rim `rim`), a given circle of `diameter` in (0: sized), n 0.013.
json sewer(int id, int parent, double rim, double up, double down, double length, double c,
           double acres, double diameter)
{
    json e = {{"id", id},
              {"parent", parent},
              {"groundElev", rim},
              {"length", length},
              {"upInvert", up},
              {"slope", (up - down) / length},
              {"invertGiven", 1},
              {"manningN", 0.013},
              {"overlandCoeff", c},
              {"caFactor1", c},
              {"caFactor2", acres},
              {"lossCoeff", 0.15},
              {"junctionCoeff", 1.0}};
    if (diameter > 0)
        e["givenRise"] = e["givenSpan"] = diameter;
    return e;
}

json project(double tailwater, double outfallRim, std::vector<json> sewers,
             json checks = json::object())
{
    json system = flatRain();
    system["tailwaterElev"] = tailwater;
    json elements = json::array({{{"id", 1}, {"groundElev", outfallRim}}});
    for (json &s : sewers)
        elements.push_back(std::move(s));
    json p = {{"title", "checks"}, {"system", system}, {"elements", elements}};
    if (!checks.empty())
        p["checks"] = checks;
    return p;
}

struct Expected {
    int id;
    std::string check, where;
    double value = NAN;  // checked to 0.01 where given
};

struct ChecksCase {
    const char *what;
    json project;
    std::vector<Expected> findings;  // every finding of the design, in any order
};

// The findings through the host library's C interface.
json libraryChecks(const std::string &text)
{
    ZevProject *p = nullptr;
    EXPECT_EQ(zev_project_open_text(text.data(), text.size(), "case.json", nullptr, 0, nullptr, &p),
              ZEV_PROJECT_OK)
        << zev_project_message(p);
    zev_project_add_output(p, ZEV_OUTPUT_CHECKS_JSON, nullptr, nullptr);
    EXPECT_EQ(zev_project_write(p), ZEV_PROJECT_OK) << zev_project_message(p);
    const char *bytes = nullptr;
    size_t size = 0;
    EXPECT_EQ(zev_project_output(p, 0, &bytes, &size), ZEV_PROJECT_OK);
    json found = json::parse(std::string(bytes, size)).at("checks");
    zev_project_close(p);
    return found;
}

std::set<std::tuple<int, std::string, std::string>> keys(const json &findings)
{
    std::set<std::tuple<int, std::string, std::string>> k;
    for (const json &f : findings)
        k.emplace(f.at("id").get<int>(), f.at("check").get<std::string>(),
                  f.at("where").get<std::string>());
    return k;
}

std::vector<ChecksCase> cases()
{
    return {
        {"two 24 in sewers, the lower at 0.3 % carrying 22.5 cfs, 1.8 times its capacity: full "
         "over its length, HGL 1.37 ft over its upper crown (friction 0.0098 ft/ft over 200 ft "
         "from the crown at its free outlet); the backwater drowns the upper sewer whole",
         project(97.4, 103.0,
                 {sewer(2, 1, 106.0, 98.0, 97.4, 200, 0.70, 3.0, 24),
                  sewer(3, 2, 108.0, 100.0, 98.0, 200, 0.60, 4.0, 24)}),
         {{2, "surcharge", "upper end", 1.37},
          {2, "givenSize", "sewer"},
          {3, "surcharge", "upper end"},
          {3, "surcharge", "lower end"}}},
        {"HGL within 1 ft of the rim at the upper manhole, the outfall's tailwater above its own "
         "rim not flagged: the tailwater is the boundary condition",
         project(101.0, 100.5, {sewer(2, 1, 101.8, 99.5, 99.0, 100, 0.5, 1.0, 18)}),
         {{2, "surcharge", "upper end"},
          {2, "surcharge", "lower end"},
          {2, "freeboard", "manhole"},
          {2, "cover", "upper end"},
          {2, "cover", "lower end"}}},
        {"a steep 18 in sewer at 5 % arriving supercritical (Froude number 3.2 at normal depth) at "
         "a manhole whose mild sewer leaves it subcritical: a jump at its outlet manhole; above "
         "10 ft/s at normal depth and flowing full",
         project(95.0, 110.0,
                 {sewer(2, 1, 110.0, 100.0, 99.6, 200, 0.6, 1.5, 24),
                  sewer(3, 2, 115.0, 106.0, 101.0, 100, 0.6, 1.5, 18)}),
         {{3, "jump", "outlet manhole"},
          {3, "velocity", "sewer",
           13.33 /* flowing full: (1.49 / 0.013) (0.375 ft)^(2/3) 0.05^(1/2) */},
          {3, "velocity", "sewer"}}},
        {"an 18 in sewer below a 24 in one",
         project(90.0, 110.0,
                 {sewer(2, 1, 110.0, 100.0, 98.0, 200, 0.6, 1.0, 18),
                  sewer(3, 2, 112.0, 103.0, 101.0, 200, 0.6, 1.0, 24)}),
         {{2, "size", "upper end", 18}}},
        {"a nearly flat 36 in sewer with little flow: slow at normal depth and flowing full, "
         "slope below the minimum",
         project(90.0, 110.0, {sewer(2, 1, 110.0, 100.0, 99.92, 200, 0.5, 0.4, 36)}),
         {{2, "velocity", "sewer"}, {2, "velocity", "sewer"}, {2, "slope", "sewer", 0.0004}}},
    };
}

TEST(DesignChecks, EachCheckOnItsOwnNetworkThroughTheLibraryAndTheCommand)
{
    const zev::test::ScratchFolder folder;
    for (const ChecksCase &c : cases()) {
        SCOPED_TRACE(c.what);
        const std::string text = c.project.dump(2);
        const json found = libraryChecks(text);
        std::multiset<std::tuple<int, std::string, std::string>> got, want;
        for (const json &f : found)
            got.emplace(f.at("id").get<int>(), f.at("check").get<std::string>(),
                        f.at("where").get<std::string>());
        for (const Expected &e : c.findings)
            want.emplace(e.id, e.check, e.where);
        EXPECT_EQ(got, want) << found.dump(2);
        for (const Expected &e : c.findings) {
            if (std::isnan(e.value))
                continue;
            // The value of one of the findings of that check and place (velocities come twice).
            bool seen = false;
            for (const json &f : found)
                seen = seen || (f.at("id") == e.id && f.at("check") == e.check &&
                                f.at("where") == e.where &&
                                std::fabs(f.at("value").get<double>() - e.value) < 0.01);
            EXPECT_TRUE(seen) << e.check << " " << e.value;
        }
        // The command writes the same findings under "checks".
        const auto file = folder.write("case.json", text);
        const zev::test::CommandRun run =
            zev::test::runZev({"design", "--json", "-", "case.json"}, folder.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(json::parse(run.out).at("checks"), found);
    }
}

TEST(DesignChecks, EveryFindingCarriesItsElementPlaceQuantityValueLimitAndUnit)
{
    const json found = libraryChecks(cases().front().project.dump());
    const auto at = std::find_if(found.begin(), found.end(), [](const json &f) {
        return f.at("id") == 2 && f.at("check") == "surcharge";
    });
    ASSERT_NE(at, found.end()) << found.dump(2);
    const json &surcharge = *at;
    EXPECT_EQ(surcharge.at("where"), "upper end");
    EXPECT_EQ(surcharge.at("quantity"), "HGL above the crown");
    EXPECT_EQ(surcharge.at("unit"), "ft");
    EXPECT_EQ(surcharge.at("limit"), 0.0);
    EXPECT_NE(surcharge.at("note").get<std::string>().find("Q/capacity 1.81"), std::string::npos)
        << surcharge.at("note");
}

TEST(DesignChecks, TheLimitsAreTheProjectsAndTheFreeboardLineItsChoice)
{
    // 18 in, 100 ft, the HGL and the EGL within a foot of the rim of the upper manhole.
    const auto freeboard = [](json checks) {
        json p = project(101.0, 100.5, {sewer(2, 1, 101.8, 99.5, 99.0, 100, 0.5, 1.0, 18)},
                         std::move(checks));
        std::vector<std::pair<std::string, bool>> lines;
        for (const json &f : libraryChecks(p.dump()))
            if (f.at("check") == "freeboard")
                lines.emplace_back(f.at("quantity"), f.at("governs"));
        return lines;
    };
    using Lines = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(freeboard(json::object()), (Lines{{"HGL freeboard", true}}));
    EXPECT_EQ(freeboard({{"freeboardOn", "egl"}, {"eglFreeboard", 1.0}}),
              (Lines{{"HGL freeboard", false}, {"EGL freeboard", true}}));
    EXPECT_EQ(freeboard({{"hglFreeboard", 0.0}}), Lines{});
    // Surcharge allowed up to 3 ft: none of the two-pipe case's sewers is flagged.
    json allowed = cases().front().project;
    allowed["checks"] = {{"maxSurcharge", 3.0}};
    EXPECT_EQ(keys(libraryChecks(allowed.dump())).count({2, "surcharge", "upper end"}), 0u);
}

TEST(DesignChecks, AFreeboardChoiceOtherThanHglOrEglIsRefusedWithTheValue)
{
    json p = cases().front().project;
    p["checks"] = {{"freeboardOn", "rim"}};
    const std::string text = p.dump();
    ZevProject *h = nullptr;
    EXPECT_EQ(zev_project_open_text(text.data(), text.size(), "case.json", nullptr, 0, nullptr, &h),
              ZEV_PROJECT_INPUT_REFUSED);
    EXPECT_NE(std::string(zev_project_message(h)).find("must be \"hgl\" or \"egl\""),
              std::string::npos)
        << zev_project_message(h);
    zev_project_close(h);
}

}  // namespace
