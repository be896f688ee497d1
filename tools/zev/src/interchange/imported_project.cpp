#include "interchange/imported_project.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/output_file.hpp"
#include "project/field_tables.hpp"
#include "project/field_values.hpp"

namespace zev::cli {

SystemParam placeholderSystem()
{
    SystemParam s{};
    s.useIdfTable = 0;
    s.idfCoeff1 = 70.0;
    s.idfCoeff2 = 1.0;
    s.idfTimeOffset = 12.0;  // min
    s.idfExponent = 0.78;
    s.urbanCoeffLimit = 0.4;
    s.maxOverlandRural = 300.0;  // ft
    s.maxOverlandUrban = 100.0;  // ft
    s.useRegionalTc = 1;
    s.minPipeSize = 12.0;      // in
    s.pressureVelocity = 3.0;  // ft/s
    s.minTrenchWidth = 3.0;    // ft
    s.trenchSideSlope = 1.0;   // ft/ft
    return s;
}

std::string placeholderSystemText()
{
    return "system: the rainfall formula (idfCoeff1 70, idfCoeff2 1, idfTimeOffset 12 min, "
           "idfExponent 0.78), urbanCoeffLimit 0.4, maxOverlandRural 300 ft, maxOverlandUrban "
           "100 ft, useRegionalTc 1, minPipeSize 12 in, pressureVelocity 3 ft/s, minTrenchWidth "
           "3 ft, trenchSideSlope 1: the project's own storm and settings";
}

namespace {

using nlohmann::ordered_json;

// The fields of a manhole (a ground) an outfall element keeps; the rest describe the sewer that
// leaves a manhole, and an outfall has none.
bool outfallField(std::string_view name) { return name == "groundElev"; }

ordered_json elementEntry(const ElementInput &e, std::span<const std::string_view> fields)
{
    ordered_json j;
    j["id"] = e.record.id;
    if (e.parent)
        j["parent"] = *e.parent;
    if (!e.name.empty())
        j["name"] = e.name;
    if (e.at) {
        j["x"] = e.at->x;
        j["y"] = e.at->y;
    }
    if (!e.material.empty())
        j[std::string(materialFieldName)] = e.material;
    if (e.tailwaterElev)
        j["tailwaterElev"] = *e.tailwaterElev;
    for (const FieldInfo &f : elementFields()) {
        if (std::find(fields.begin(), fields.end(), f.name) == fields.end() ||
            (!e.parent && !outfallField(f.name)))
            continue;
        if (f.type == FieldType::integer)
            j[f.name] = integerAt(&e.record, f.offset);
        else
            j[f.name] = realAt(&e.record, f.offset);
    }
    return j;
}

}  // namespace

std::string importedTitle(std::string_view title, bool &cut)
{
    cut = title.size() > longestImportedTitle;
    if (!cut)
        return std::string(title);
    std::size_t end = longestImportedTitle;
    while (end > 0 && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80)
        --end;  // back to the start of the character the limit falls in
    return std::string(title.substr(0, end));
}

std::string projectFileText(const Project &p, std::span<const std::string_view> fields)
{
    ordered_json root;
    root["title"] = p.title;
    if (!p.info.project.empty())
        root["project"] = p.info.project;
    if (p.info.crs)
        root["crs"] = *p.info.crs;
    ordered_json system = ordered_json::object();
    for (const FieldInfo &f : systemFields()) {
        if (!isInput(f) || f.type == FieldType::realTable7)
            continue;
        if (f.type == FieldType::integer)
            system[f.name] = integerAt(&p.system, f.offset);
        else
            system[f.name] = realAt(&p.system, f.offset);
    }
    root["system"] = system;
    ordered_json elements = ordered_json::array();
    for (const ElementInput &e : p.elements)
        elements.push_back(elementEntry(e, fields));
    root["elements"] = std::move(elements);
    return root.dump(2) + "\n";
}

void writeProjectFile(const std::filesystem::path &file, const Project &p,
                      std::span<const std::string_view> fields)
{
    OutputFile out = OutputFile::create(file.string(), "-o");
    out.write(projectFileText(p, fields));
    out.commit();
}

}  // namespace zev::cli
