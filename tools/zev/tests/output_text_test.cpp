// Text from the project as it reaches the files other programs open: the title escaped in the
// report's HTML and PDF, names a spreadsheet would run as formulas kept as text in every CSV, and
// every paragraph of a report long enough to break its pages shown on the page it goes to.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "command_runner.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;
using zev::test::readText;
using zev::test::runZev;
using zev::test::ScratchFolder;

const fs::path examples = ZEV_EXAMPLES;

// What a poppler tool prints for `file`, or nothing when the tool is not installed.
std::string poppler(const std::string &tool, const fs::path &file)
{
    const std::string command =
        fmt::format("command -v {} >/dev/null && {} '{}' {} 2>/dev/null", tool, tool, file.string(),
                    tool == "pdftotext" ? "-" : "");
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

bool havePoppler()
{
    return std::system("command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null") == 0;
}

// Runs of white space as one space: pdftotext breaks the lines where the page does.
std::string oneLine(const std::string &text)
{
    return std::regex_replace(text, std::regex(R"(\s+)"), " ");
}

TEST(ReportTitleTest, ControlCharactersAndOverridesArriveEscaped)
{
    using namespace std::string_literals;
    ScratchFolder dir;
    json p = json::parse(readText(examples / "cedar-hollow-plan.json"));
    // A right-to-left override would show the rest of the heading reversed; ESC and NUL are
    // terminal controls and a C string's end.
    p["title"] = "Cedar \u202eHollow\x1b[2J\0end"s;
    dir.write("p.json", p.dump());
    const auto run =
        runZev({"report", "-q", "p.json", "--html", "r.html", "--pdf", "r.pdf"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string shown = R"(Cedar \u202eHollow\x1b[2J\x00end)";
    const std::string html = readText(dir.path() / "r.html");
    EXPECT_THAT(html, HasSubstr(fmt::format("<h1>{}</h1>", shown)));
    EXPECT_THAT(html, HasSubstr(fmt::format("<title>{}", shown)));
    for (const std::string &raw : {"\u202e"s, "\x1b"s, "\0"s})
        EXPECT_EQ(html.find(raw), std::string::npos) << "a raw control in the HTML";

    if (!havePoppler())
        GTEST_SKIP() << "no pdftotext and pdfinfo (poppler-utils) to read the PDF";
    const std::string info = poppler("pdfinfo", dir.path() / "r.pdf");
    EXPECT_THAT(info, HasSubstr("Title:           " + shown + "\n"));
    const std::string text = poppler("pdftotext", dir.path() / "r.pdf");
    EXPECT_THAT(oneLine(text), HasSubstr(shown + " · page 2")) << "the footers";
    for (const std::string &raw : {"\u202e"s, "\x1b"s})
        EXPECT_EQ(text.find(raw), std::string::npos) << "a raw control in the PDF's text";
}

// OWASP's advice for CSV files opened in spreadsheets: a cell that starts a formula gets a
// leading quote. A negative number stays a number. (A name cannot hold the tab or the carriage
// return that the same rule covers: the project reader refuses control characters in names.)
TEST(CsvCellTest, NamesThatWouldRunAsFormulasStayText)
{
    const struct {
        const char *name;
        const char *cell;
    } cases[] = {
        {R"x(=HYPERLINK("http://x","y"))x", R"x("'=HYPERLINK(""http://x"",""y"")")x"},
        {R"x(@SUM(1+1)*cmd|" /C calc"!A0)x", R"x("'@SUM(1+1)*cmd|"" /C calc""!A0")x"},
        {"+1+1", "'+1+1"},
        {"-1+1", "'-1+1"},
        {"-12.5", "-12.5"},
        {"MH =5", "MH =5"},
    };
    ScratchFolder dir;
    json p = json::parse(readText(examples / "cedar-hollow-plan.json"));
    std::vector<int> ids;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        p["elements"][k + 1]["name"] = cases[k].name;
        ids.push_back(p["elements"][k + 1]["id"]);
    }
    dir.write("p.json", p.dump());
    const auto design = runZev({"design", "-q", "p.json", "--csv", "r.csv"}, dir.path());
    ASSERT_EQ(design.exitCode, 0) << design.err;
    // Cedar Hollow's first seven sewers are one line, MH 1-8 down to MH 1-2: the profile from the
    // last of the names passes every one of them.
    const auto profile = runZev(
        {"profile", "-q", "p.json", "--from", std::to_string(ids.back()), "--csv", "path.csv"},
        dir.path());
    ASSERT_EQ(profile.exitCode, 0) << profile.err;
    const std::string results = readText(dir.path() / "r.csv");
    const std::string path = readText(dir.path() / "path.csv");
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        EXPECT_THAT(results, HasSubstr(fmt::format(",{},", cases[k].cell)));
        EXPECT_THAT(path, HasSubstr(fmt::format("{},", cases[k].cell)));
    }
}

// The HTML's text with its five entities read back.
std::string unescaped(std::string s)
{
    for (const auto &[entity, c] :
         {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
          std::pair{"&#39;", "'"}, std::pair{"&amp;", "&"}})
        for (std::size_t at; (at = s.find(entity)) != std::string::npos;)
            s.replace(at, std::string(entity).size(), c);
    return s;
}

// A page break before a paragraph or a contents line draws the footer through the layout the
// text was measured in: the text must be laid out again, or the footer shows in its place. A
// title long enough to fill the cover pushes the subject, the contents heading and its lines
// over the page's end, each of the lengths below at another of them.
TEST(ReportPagesTest, EveryParagraphAndContentsLineIsShownAfterAPageBreak)
{
    if (!havePoppler())
        GTEST_SKIP() << "no pdftotext and pdfinfo (poppler-utils) to read the PDF";
    for (const int words : {60, 75, 90, 105, 120, 135}) {
        SCOPED_TRACE(fmt::format("a title of {} words", words));
        ScratchFolder dir;
        json p = json::parse(readText(examples / "cedar-hollow-plan.json"));
        std::string title = "Cedar Hollow";
        for (int k = 2; k < words; ++k)
            title += k % 7 == 0 ? " drainage" : " phase";
        p["title"] = title;
        dir.write("p.json", p.dump());
        const auto run =
            runZev({"report", "-q", "p.json", "--html", "r.html", "--pdf", "r.pdf"}, dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string html = readText(dir.path() / "r.html");
        // pdftotext joins a word broken after its hyphen at a line end ("re-" "read": "reread"),
        // so hyphens are left out of both sides.
        const auto unhyphenated = [](std::string s) {
            s.erase(std::remove(s.begin(), s.end(), '-'), s.end());
            return s;
        };
        const std::string text =
            oneLine(unhyphenated(poppler("pdftotext", dir.path() / "r.pdf")));
        const std::regex paragraph(R"(<p>([^<]*)</p>)"), section(R"(<h2>([^<]*)</h2>)");
        std::size_t paragraphs = 0;
        for (std::sregex_iterator m(html.begin(), html.end(), paragraph), end; m != end; ++m) {
            ++paragraphs;
            EXPECT_THAT(text, HasSubstr(oneLine(unhyphenated(unescaped((*m)[1])))));
        }
        EXPECT_GE(paragraphs, 4u);
        int k = 0;
        for (std::sregex_iterator m(html.begin(), html.end(), section), end; m != end; ++m)
            EXPECT_THAT(text, HasSubstr(oneLine(unhyphenated(fmt::format("{}. {}", ++k, unescaped((*m)[1]))))))
                << "its contents line";
        EXPECT_GT(k, 5);
        EXPECT_THAT(text, HasSubstr("Contents"));
    }
}

}  // namespace
