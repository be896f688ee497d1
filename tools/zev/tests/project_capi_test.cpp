// The host library's C interface through libzevproject.so, as the Python package and the web page
// call it: opening from a file and from text, refusals with their message and parts, arguments
// refused with ZEV_PROJECT_USAGE, a design with its check storms, outputs in memory, and two
// handles designed from two threads at once.
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "zev_project.h"

namespace {

const std::string examples = ZEV_EXAMPLES;

std::string readText(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A handle closed at the end of the test.
struct Handle {
    ZevProject *p = nullptr;
    ~Handle() { zev_project_close(p); }
};

// Every record of every storm after a design, byte for byte.
std::vector<ManholeSewer> designedRecords(ZevProject *p)
{
    std::vector<ManholeSewer> records;
    int32_t count = 0, storms = 0;
    EXPECT_EQ(zev_project_element_count(p, &count), ZEV_PROJECT_OK);
    EXPECT_EQ(zev_project_storm_count(p, &storms), ZEV_PROJECT_OK);
    for (int32_t s = 0; s < std::max(storms, 1); ++s)
        for (int32_t i = 0; i < count; ++i) {
            ManholeSewer r;
            EXPECT_EQ(zev_project_result(p, s, i, &r), ZEV_PROJECT_OK);
            records.push_back(r);
        }
    return records;
}

bool sameBytes(const std::vector<ManholeSewer> &a, const std::vector<ManholeSewer> &b)
{
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(ManholeSewer)) == 0;
}

TEST(ProjectCapi, AShippedExampleFromFileAndFromTextDesignsAlike)
{
    const std::string file = examples + "/subdivision.json";
    Handle a, b;
    ASSERT_EQ(zev_project_open(file.c_str(), nullptr, &a.p), ZEV_PROJECT_OK)
        << zev_project_message(a.p);
    const std::string text = readText(file);
    ASSERT_EQ(zev_project_open_text(text.data(), text.size(), "upload.json", nullptr, 0, nullptr,
                                    &b.p),
              ZEV_PROJECT_OK)
        << zev_project_message(b.p);
    EXPECT_STREQ(zev_project_message(a.p), "");
    int32_t count = 0;
    EXPECT_EQ(zev_project_element_count(a.p, &count), ZEV_PROJECT_OK);
    EXPECT_GT(count, 1);
    EXPECT_EQ(zev_project_check(a.p), ZEV_PROJECT_OK);
    ASSERT_EQ(zev_project_design(a.p), ZEV_PROJECT_OK);
    ASSERT_EQ(zev_project_design(b.p), ZEV_PROJECT_OK);
    EXPECT_TRUE(sameBytes(designedRecords(a.p), designedRecords(b.p)));
    int32_t code = -1, stopped = 0;
    EXPECT_EQ(zev_project_outcome(a.p, 0, &code, &stopped), ZEV_PROJECT_OK);
    EXPECT_EQ(code, ZEV_OK);
    EXPECT_EQ(stopped, -1);
    EXPECT_EQ(zev_project_version(), std::string("1.0.0"));
}

TEST(ProjectCapi, ARefusalHasItsMessageAndParts)
{
    const std::string text = R"({"system": {"tailwaterElev": 1}, "elements": []})";
    Handle h;
    EXPECT_EQ(zev_project_open_text(text.data(), text.size(), "bad.json", nullptr, 0, nullptr, &h.p),
              ZEV_PROJECT_INPUT_REFUSED);
    ASSERT_NE(h.p, nullptr) << "a handle for the message";
    EXPECT_EQ(std::string(zev_project_message(h.p)).rfind("bad.json", 0), 0u)
        << zev_project_message(h.p);
    EXPECT_EQ(zev_project_message_number(h.p, ZEV_MESSAGE_CLASS), ZEV_PROJECT_INPUT_REFUSED);
    EXPECT_EQ(zev_project_design(h.p), ZEV_PROJECT_USAGE) << "no project to design";

    // A design the library refuses: the element, the analysis and the code.
    Handle r;
    const std::string refused = examples + "/refused/subdivision-first-layout.json";
    ASSERT_EQ(zev_project_open(refused.c_str(), nullptr, &r.p), ZEV_PROJECT_OK);
    EXPECT_EQ(zev_project_design(r.p), ZEV_PROJECT_DESIGN_REFUSED);
    EXPECT_NE(std::string(zev_project_message(r.p)).find("result code"), std::string::npos);
    EXPECT_EQ(zev_project_message_number(r.p, ZEV_MESSAGE_CLASS), ZEV_PROJECT_DESIGN_REFUSED);
    EXPECT_EQ(std::string(zev_project_message_part(r.p, ZEV_MESSAGE_CALL)).rfind("zev_", 0), 0u);
    EXPECT_NE(zev_project_message_number(r.p, ZEV_MESSAGE_CODE), 0);
    EXPECT_EQ(zev_project_message_number(r.p, ZEV_MESSAGE_HAS_ELEMENT), 1);
    int32_t code = 0, stopped = -1;
    EXPECT_EQ(zev_project_outcome(r.p, 0, &code, &stopped), ZEV_PROJECT_OK);
    EXPECT_EQ(code, zev_project_message_number(r.p, ZEV_MESSAGE_CODE));
    int32_t index = -1;
    EXPECT_EQ(zev_project_element_index(r.p, zev_project_message_number(r.p, ZEV_MESSAGE_ELEMENT_ID),
                                        &index),
              ZEV_PROJECT_OK);
    EXPECT_EQ(index, stopped);
}

TEST(ProjectCapi, BadArgumentsAreUsage)
{
    ZevProject *p = reinterpret_cast<ZevProject *>(1);
    EXPECT_EQ(zev_project_open(nullptr, nullptr, &p), ZEV_PROJECT_USAGE);
    EXPECT_EQ(p, nullptr) << "outputs are set before the checks";
    EXPECT_EQ(zev_project_open("x.json", nullptr, nullptr), ZEV_PROJECT_USAGE);
    EXPECT_EQ(zev_project_design(nullptr), ZEV_PROJECT_USAGE);
    EXPECT_STREQ(zev_project_message(nullptr), "");
    Handle h;
    const std::string file = examples + "/subdivision.json";
    ASSERT_EQ(zev_project_open(file.c_str(), nullptr, &h.p), ZEV_PROJECT_OK);
    ManholeSewer r;
    EXPECT_EQ(zev_project_result(h.p, 0, 0, &r), ZEV_PROJECT_USAGE) << "not designed yet";
    EXPECT_EQ(zev_project_add_output(h.p, 0, nullptr, nullptr), ZEV_PROJECT_USAGE);
    EXPECT_EQ(zev_project_add_output(h.p, ZEV_OUTPUT_LANDXML + 1, nullptr, nullptr),
              ZEV_PROJECT_USAGE);
    int32_t parent = 7;
    EXPECT_EQ(zev_project_element(h.p, 100000, &r, &parent), ZEV_PROJECT_USAGE);
    EXPECT_EQ(parent, 0);
    const char *bytes = "x";
    size_t size = 1;
    EXPECT_EQ(zev_project_output(h.p, 0, &bytes, &size), ZEV_PROJECT_USAGE);
    EXPECT_EQ(bytes, nullptr);
    // Two outputs naming one file.
    zev_project_add_output(h.p, ZEV_OUTPUT_JSON, "-", nullptr);
    zev_project_add_output(h.p, ZEV_OUTPUT_CSV, "-", nullptr);
    EXPECT_EQ(zev_project_write(h.p), ZEV_PROJECT_USAGE);
    EXPECT_NE(std::string(zev_project_message(h.p)).find("both name standard output"),
              std::string::npos);
}

TEST(ProjectCapi, CheckStormsAndOutputsInMemory)
{
    Handle h;
    const std::string file = examples + "/subdivision-storms.json";
    ASSERT_EQ(zev_project_open(file.c_str(), nullptr, &h.p), ZEV_PROJECT_OK);
    int32_t storms = 0, years = 0;
    EXPECT_EQ(zev_project_storm_count(h.p, &storms), ZEV_PROJECT_OK);
    ASSERT_EQ(storms, 3);
    EXPECT_STREQ(zev_project_storm_name(h.p, 2), "100-year");
    EXPECT_EQ(zev_project_storm_return_period(h.p, 2, &years), ZEV_PROJECT_OK);
    EXPECT_EQ(years, 100);
    ASSERT_EQ(zev_project_design(h.p), ZEV_PROJECT_OK) << zev_project_message(h.p);
    ManholeSewer design, check;
    ASSERT_EQ(zev_project_result(h.p, 0, 1, &design), ZEV_PROJECT_OK);
    ASSERT_EQ(zev_project_result(h.p, 2, 1, &check), ZEV_PROJECT_OK);
    // Fields of the packed records by value: gtest would bind references to them.
    EXPECT_EQ(double{check.rise}, double{design.rise})
        << "a check storm runs on the network as designed";
    EXPECT_GT(double{check.designFlow}, double{design.designFlow})
        << "the 100-year storm brings more water";
    SystemParam system;
    EXPECT_EQ(zev_project_result_system(h.p, 2, &system), ZEV_PROJECT_OK);
    EXPECT_EQ(zev_project_result(h.p, 3, 1, &check), ZEV_PROJECT_USAGE);

    ASSERT_EQ(zev_project_add_output(h.p, ZEV_OUTPUT_JSON, nullptr, nullptr), ZEV_PROJECT_OK);
    ASSERT_EQ(zev_project_add_output(h.p, ZEV_OUTPUT_PROFILE_CSV, nullptr, nullptr),
              ZEV_PROJECT_OK);
    ASSERT_EQ(zev_project_write(h.p), ZEV_PROJECT_OK) << zev_project_message(h.p);
    const char *bytes = nullptr;
    size_t size = 0;
    ASSERT_EQ(zev_project_output(h.p, 0, &bytes, &size), ZEV_PROJECT_OK);
    const std::string json(bytes, size);
    EXPECT_EQ(json.rfind("{\n  \"title\": ", 0), 0u);
    EXPECT_NE(json.find("\"checkStorms\""), std::string::npos);
    ASSERT_EQ(zev_project_output(h.p, 1, &bytes, &size), ZEV_PROJECT_OK);
    EXPECT_EQ(std::string(bytes, size).rfind("id,name,station_ft,", 0), 0u);
}

TEST(ProjectCapi, TwoHandlesDesignedAtOnceGiveTheRecordsOfOneAfterTheOther)
{
    const std::string files[2] = {examples + "/subdivision-storms.json",
                                  examples + "/harbor-point.json"};
    std::vector<ManholeSewer> alone[2], together[2];
    for (int k = 0; k < 2; ++k) {
        Handle h;
        ASSERT_EQ(zev_project_open(files[k].c_str(), nullptr, &h.p), ZEV_PROJECT_OK);
        ASSERT_EQ(zev_project_design(h.p), ZEV_PROJECT_OK);
        alone[k] = designedRecords(h.p);
    }
    int32_t codes[2] = {-1, -1};
    std::vector<std::thread> threads;
    for (int k = 0; k < 2; ++k)
        threads.emplace_back([&, k] {
            Handle h;
            if (zev_project_open(files[k].c_str(), nullptr, &h.p) != ZEV_PROJECT_OK)
                return;
            for (int round = 0; round < 5 && (codes[k] = zev_project_design(h.p)) == 0; ++round) {
                together[k] = designedRecords(h.p);
                zev_project_update(h.p, "{}", 2);  // forgets the runs: the next designs again
            }
        });
    for (std::thread &t : threads)
        t.join();
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(codes[k], ZEV_PROJECT_OK);
        EXPECT_TRUE(sameBytes(alone[k], together[k])) << files[k];
    }
}

}  // namespace
