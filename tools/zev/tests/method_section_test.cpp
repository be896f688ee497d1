// The report's Method section: docs/method.md as the library was built with it, read into the
// report's own blocks.
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "report/method_section.hpp"

namespace {

using namespace zev::cli::reporting;

TEST(MethodSection, TheMarkdownSubsetBecomesTheReportsBlocks)
{
    const Section s = markdownSection("# The method\n"
                                      "\n"
                                      "A rule in `code` and **bold**, see [the header](../zev.h),\n"
                                      "over two lines.\n"
                                      "\n"
                                      "## 1. Sizing\n"
                                      "\n"
                                      "| Symbol | Unit |\n"
                                      "|---|---|\n"
                                      "| D | in |\n"
                                      "- an item\n"
                                      "  continued\n"
                                      "- another\n"
                                      "```text\n"
                                      "D = 12 * (k * n * Q / sqrt(S))^0.375     in\n"
                                      "\n"
                                      "```\n",
                                      "method", "Method");
    ASSERT_EQ(s.blocks.size(), 6u);
    EXPECT_EQ(std::get<Paragraph>(s.blocks[0]).text,
              "A rule in code and bold, see the header, over two lines.");
    EXPECT_EQ(std::get<Heading>(s.blocks[1]).text, "1. Sizing");
    EXPECT_EQ(std::get<Heading>(s.blocks[1]).level, 1);
    const Table &t = std::get<Table>(s.blocks[2]);
    ASSERT_EQ(t.columns.size(), 2u);
    EXPECT_EQ(t.columns[1].heading, "Unit");
    EXPECT_EQ(t.rows, (std::vector<std::vector<std::string>>{{"D", "in"}}));
    EXPECT_EQ(std::get<Paragraph>(s.blocks[3]).text, "• an item continued");
    EXPECT_EQ(std::get<Paragraph>(s.blocks[4]).text, "• another");
    EXPECT_EQ(std::get<CodeBlock>(s.blocks[5]).text,
              "D = 12 * (k * n * Q / sqrt(S))^0.375     in\n\n");
}

// The embedded text is the page in the source tree: a build that did not pick up an edit fails.
TEST(MethodSection, IsDocsMethodMdAsItStands)
{
    std::ifstream in(ZEV_METHOD_MD, std::ios::binary);
    std::ostringstream page;
    page << in.rdbuf();
    EXPECT_EQ(methodText(), page.str());
    const Section s = methodSection();
    int headings = 0;
    for (const Block &b : s.blocks)
        headings += std::holds_alternative<Heading>(b);
    EXPECT_GE(headings, 10) << "the numbered sections of the method";
}

}  // namespace
