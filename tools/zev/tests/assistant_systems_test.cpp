// The assistant system by system, against its rounds on the whole network one refusal at a time:
// the same proposals in the same order, the same revised project, on one worker and on several.
// The network: one outfall collecting systems, some of them the refused first layout of the
// shipped example (its refusals met in each copy), the others the example as designed.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "assistant/suggestions.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace zev::cli;

json exampleJson(const std::string &name)
{
    std::ifstream in(fs::path(ZEV_EXAMPLES) / name);
    return json::parse(in);
}

// The outfall of the example and, for each of `layouts`, that project's sewers as a system of
// their own, ids and parents moved up by 100 per system.
Project systemsProject(const std::vector<std::string> &layouts)
{
    json project = exampleJson("subdivision.json");
    json elements = json::array({{{"id", 1}, {"groundElev", 92.0}}});
    for (std::size_t k = 0; k < layouts.size(); ++k) {
        const int offset = 100 * static_cast<int>(k + 1);
        const json layout = exampleJson(layouts[k]);
        for (json e : layout["elements"]) {
            if (!e.contains("parent"))
                continue;
            e["id"] = e["id"].get<int>() + offset;
            if (e["parent"].get<int>() != 1)
                e["parent"] = e["parent"].get<int>() + offset;
            elements.push_back(e);
        }
    }
    project["elements"] = elements;
    // Each case runs as a process of its own, at the same time as the others: a file of its own.
    const fs::path file = fs::temp_directory_path() /
                          ("zev-assistant-systems-" + std::to_string(::getpid()) + ".json");
    std::ofstream(file) << project.dump();
    Project p = loadProject(file);
    fs::remove(file);
    return p;
}

void expectSameRun(const assistant::SuggestionRun &got, const assistant::SuggestionRun &want)
{
    EXPECT_EQ(got.completes, want.completes);
    EXPECT_EQ(got.probeRuns, want.probeRuns);
    ASSERT_EQ(got.suggestions.size(), want.suggestions.size());
    for (std::size_t k = 0; k < want.suggestions.size(); ++k) {
        const assistant::Suggestion &a = got.suggestions[k];
        const assistant::Suggestion &b = want.suggestions[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(a.element, b.element);
        EXPECT_EQ(a.code, b.code);
        EXPECT_EQ(a.reason, b.reason);
        EXPECT_EQ(a.changeText, b.changeText);
        EXPECT_EQ(a.noChange, b.noChange);
        EXPECT_EQ(std::memcmp(&a.effect, &b.effect, sizeof a.effect), 0);
    }
    ASSERT_EQ(got.revised.elements.size(), want.revised.elements.size());
    for (std::size_t i = 0; i < want.revised.elements.size(); ++i)
        EXPECT_EQ(std::memcmp(&got.revised.elements[i].record, &want.revised.elements[i].record,
                              sizeof(ManholeSewer)),
                  0)
            << "element " << i;
    ASSERT_EQ(got.last.result.records.size(), want.last.result.records.size());
    EXPECT_EQ(std::memcmp(got.last.result.records.data(), want.last.result.records.data(),
                          want.last.result.records.size() * sizeof(ManholeSewer)),
              0);
}

struct Systems {
    const char *name;
    std::vector<std::string> layouts;
};

class AssistantSystemsTest : public ::testing::TestWithParam<Systems> {};

TEST_P(AssistantSystemsTest, GivesWhatTheRoundsOnTheWholeNetworkGive)
{
    const Project project = systemsProject(GetParam().layouts);
    const NetworkOrder order = checkNetwork(project.elements, "systems.json");
    const assistant::SuggestionRun reference =
        assistant::suggestChangesRoundByRound(project, order);
    ASSERT_FALSE(reference.suggestions.empty());
    for (std::size_t jobs : {1, 3}) {
        SCOPED_TRACE(jobs);
        expectSameRun(assistant::suggestChanges(project, order, jobs), reference);
    }
}

const std::string refused = "refused/subdivision-first-layout.json";
const std::string designed = "subdivision.json";

INSTANTIATE_TEST_SUITE_P(Layouts, AssistantSystemsTest,
                         ::testing::Values(Systems{"refused_between_designed",
                                                   {designed, refused, designed, refused}},
                                           Systems{"refused_only", {refused, refused, refused}},
                                           Systems{"refused_last", {designed, designed, refused}}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
