#include "interchange_projects.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace zev::test {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path examples = ZEV_EXAMPLES;
constexpr const char *madeProject = "with-plan-data";

// Cedar Hollow placed on the New York Long Island state plane (ftUS) with a name for each manhole,
// and its pond branch (MH 30) led straight to the creek, so that two sewers discharge into the
// outfall: SWMM then needs an outfall node for each.
json projectWithPlanData()
{
    json p = json::parse(readText(examples / "subdivision.json"));
    p["crs"] = 2263;
    for (json &e : p["elements"]) {
        const int id = e["id"];
        if (id == 30)
            e["parent"] = 1;
        e["name"] = fmt::format("MH {}", id);
        e["x"] = 981000.0 + 37.5 * id;
        e["y"] = 201000.25 + 113.0 * (id % 7);
    }
    return p;
}

}  // namespace

std::vector<std::string> interchangeProjects()
{
    std::vector<std::string> out;
    for (const fs::directory_entry &f : fs::directory_iterator(examples))
        if (f.is_regular_file() && f.path().extension() == ".json")
            out.push_back(f.path().filename().string());
    std::sort(out.begin(), out.end());
    out.push_back(madeProject);
    return out;
}

std::vector<std::string> plannedProjects()
{
    std::vector<std::string> out;
    for (const std::string &p : interchangeProjects()) {
        const json project = projectJson(p);
        const json &elements = project.value("elements", json::array());
        if (project.contains("crs") && !elements.empty() && elements[0].contains("x"))
            out.push_back(p);
    }
    return out;
}

json projectJson(const std::string &param)
{
    return param == madeProject ? projectWithPlanData() : json::parse(readText(examples / param));
}

fs::path projectFile(const std::string &param, const ScratchFolder &dir)
{
    if (param == madeProject)
        return dir.write("planned.json", projectWithPlanData().dump());
    return examples / param;
}

std::string projectTestName(const std::string &param)
{
    std::string n = param.substr(0, param.find('.'));
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
}

}  // namespace zev::test
