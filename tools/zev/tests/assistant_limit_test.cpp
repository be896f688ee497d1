// The design assistant's bound: past its limit of whole-network design runs it stops, hands back
// what it found so far and says how to go on; and it reports each refusal it meets as it goes.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "assistant/suggest_command.hpp"
#include "assistant/suggestions.hpp"
#include "design/storms.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zev::cli;

struct Progress final : assistant::AssistantProgress {
    std::vector<std::pair<std::size_t, std::size_t>> heard;  // refusals met, changes proposed
    void met(std::size_t refusals, std::size_t changes) override
    {
        heard.emplace_back(refusals, changes);
    }
};

TEST(AssistantLimit, StopsAtItsDesignRunsAndSaysHowToGoOn)
{
    const Project project = storms::designStormProject(
        loadProject(fs::path(ZEV_EXAMPLES) / "refused" / "subdivision-first-layout.json"));
    const NetworkOrder order = checkNetwork(project.elements, "first-layout.json");

    // Unbounded enough, the first layout gets through, each refusal heard as it is met.
    Progress progress;
    const assistant::SuggestionRun whole = assistant::suggestChanges(project, order, 1, &progress);
    ASSERT_TRUE(whole.completes);
    EXPECT_FALSE(whole.stoppedAtLimit);
    ASSERT_FALSE(progress.heard.empty());
    EXPECT_EQ(progress.heard.front(), (std::pair<std::size_t, std::size_t>{1, 0}));

    // One design run allowed: the refused first run is all there is; nothing is changed, and the
    // message says what was done and how to go on.
    const assistant::SuggestionRun stopped =
        assistant::suggestChanges(project, order, 1, nullptr, 1);
    EXPECT_TRUE(stopped.stoppedAtLimit);
    EXPECT_FALSE(stopped.completes);
    EXPECT_EQ(stopped.designRuns, 1);
    EXPECT_TRUE(stopped.suggestions.empty());
    const std::string said = assistant::stoppedText(stopped);
    EXPECT_NE(said.find("--apply"), std::string::npos) << said;
    EXPECT_NE(said.find(std::to_string(assistant::maxAssistantDesignRuns)), std::string::npos)
        << said;
}

}  // namespace
