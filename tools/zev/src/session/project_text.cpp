#include "session/project_text.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "project/field_tables.hpp"
#include "project/field_values.hpp"
#include "project/plan_data.hpp"

namespace zev::cli {

namespace {

using nlohmann::ordered_json;

constexpr std::array<std::string_view, 6> alwaysForSewer{"length",      "slope",    "upInvert",
                                                         "invertGiven", "manningN", "groundElev"};

bool intensityField(std::string_view name)
{
    return name == "useIdfTable" || name == "idfTable" || name == "idfCoeff1" ||
           name == "idfCoeff2" || name == "idfTimeOffset" || name == "idfExponent";
}

ordered_json fieldValue(const FieldInfo &f, const void *record)
{
    switch (f.type) {
    case FieldType::integer: return integerAt(record, f.offset);
    case FieldType::realTable7: {
        ordered_json table = ordered_json::array();
        for (std::size_t k = 0; k < 7; ++k)
            table.push_back(realAt(record, f.offset + k * sizeof(double)));
        return table;
    }
    default: return realAt(record, f.offset);
    }
}

}  // namespace

ordered_json stormJson(const Storm &s)
{
    ordered_json storm;
    storm["name"] = s.name;
    storm["returnPeriod"] = s.returnPeriod;
    storm["useIdfTable"] = s.useIdfTable;
    if (s.useIdfTable != 0) {
        storm["idfTable"] = ordered_json::array();
        for (const double v : s.idfTable)
            storm["idfTable"].push_back(v);
    } else {
        storm["idfCoeff1"] = s.idfCoeff1;
        storm["idfCoeff2"] = s.idfCoeff2;
        storm["idfTimeOffset"] = s.idfTimeOffset;
        storm["idfExponent"] = s.idfExponent;
    }
    if (s.tailwaterElev)
        storm["tailwaterElev"] = *s.tailwaterElev;
    return storm;
}

ordered_json elementJson(const ElementInput &e)
{
    ordered_json entry = ordered_json::object();
    entry["id"] = e.record.id;
    if (e.parent)
        entry[std::string(parentFieldName)] = *e.parent;
    for (const FieldInfo &f : elementFields()) {
        if (!isInput(f) || f.name == "id" || (e.soil && f.name == "caFactor1"))
            continue;
        const bool needed =
            (e.parent || f.name == "groundElev") &&
            std::find(alwaysForSewer.begin(), alwaysForSewer.end(), f.name) != alwaysForSewer.end();
        const bool given = f.type == FieldType::integer ? integerAt(&e.record, f.offset) != 0
                                                        : realAt(&e.record, f.offset) != 0;
        if (needed || given)
            entry[std::string(f.name)] = fieldValue(f, &e.record);
    }
    if (!e.name.empty())
        entry[std::string(nameFieldName)] = e.name;
    if (e.at) {
        entry[std::string(xFieldName)] = e.at->x;
        entry[std::string(yFieldName)] = e.at->y;
    }
    if (e.soil) {
        entry[std::string(soilGroupFieldName)] = e.soil->soilGroup;
        entry[std::string(imperviousnessFieldName)] = e.soil->imperviousPercent;
    }
    if (e.tailwaterElev)
        entry[std::string(tailwaterFieldName)] = *e.tailwaterElev;
    return entry;
}

ordered_json projectJson(const Project &project, const std::string &text)
{
    if (!text.empty())
        return ordered_json::parse(text);
    ordered_json root;
    if (!project.title.empty())
        root["title"] = project.title;
    if (!project.info.project.empty())
        root["project"] = project.info.project;
    if (!project.info.engineer.empty())
        root["engineer"] = project.info.engineer;
    if (!project.info.license.empty())
        root["license"] = project.info.license;
    if (!project.info.firm.empty())
        root["firm"] = project.info.firm;
    if (!project.info.date.empty())
        root["date"] = project.info.date;
    if (!project.info.revisions.empty()) {
        ordered_json revisions = ordered_json::array();
        for (const Revision &r : project.info.revisions)
            revisions.push_back(
                {{"number", r.number}, {"date", r.date}, {"description", r.description}});
        root["revisions"] = std::move(revisions);
    }
    if (project.info.crs)
        root["crs"] = *project.info.crs;
    const CheckLimits defaults;
    const CheckLimits &c = project.checks;
    const std::pair<const char *, double CheckLimits::*> limits[] = {
        {"minCover", &CheckLimits::minCover},
        {"hglFreeboard", &CheckLimits::hglFreeboard},
        {"eglFreeboard", &CheckLimits::eglFreeboard},
        {"maxSurcharge", &CheckLimits::maxSurcharge},
        {"minVelocity", &CheckLimits::minVelocity},
        {"maxVelocity", &CheckLimits::maxVelocity},
        {"minFullVelocity", &CheckLimits::minFullVelocity},
        {"maxFullVelocity", &CheckLimits::maxFullVelocity},
        {"minSlope", &CheckLimits::minSlope}};
    // A limit the project gives is written back; the defaults are left to the reader.
    ordered_json checks = ordered_json::object();
    for (const auto &[name, field] : limits)
        if (c.*field != defaults.*field)
            checks[name] = c.*field;
    if (c.freeboardOn != defaults.freeboardOn)
        checks["freeboardOn"] = c.freeboardOn == FreeboardLine::hgl ? "hgl" : "egl";
    if (!checks.empty())
        root["checks"] = std::move(checks);
    ordered_json system = ordered_json::object();
    const bool table = project.system.useIdfTable != 0;
    for (const FieldInfo &f : systemFields()) {
        if (!isInput(f))
            continue;
        if (intensityField(f.name)) {
            if (!project.storms.empty())
                continue;
            if (f.name == "idfTable" && !table)
                continue;
            if (f.name != "idfTable" && f.name != "useIdfTable" && table)
                continue;
        }
        system[std::string(f.name)] = fieldValue(f, &project.system);
    }
    root["system"] = std::move(system);
    if (!project.storms.empty()) {
        root["storms"] = ordered_json::array();
        for (const Storm &s : project.storms)
            root["storms"].push_back(stormJson(s));
        root["designStorm"] = project.storms.front().name;
    }
    ordered_json elements = ordered_json::array();
    for (const ElementInput &e : project.elements)
        elements.push_back(elementJson(e));
    root["elements"] = std::move(elements);
    return root;
}

}  // namespace zev::cli
