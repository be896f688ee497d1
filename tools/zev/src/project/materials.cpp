// The shipped table of pipe materials, a project's own, and an element's material.
//
// The n of each shipped material is the usual design value for a clean pipe flowing full, picked
// within the range the cited table gives (docs/project-files.md shows the ranges and the choice).
#include "project/materials.hpp"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "base/name_suggestion.hpp"
#include "base/printable.hpp"
#include "project/name_rules.hpp"

namespace zev::cli {

namespace {

constexpr const char *hec22 = "FHWA HEC-22 (3rd ed., 2009), Table 6-1";
// Neither pipe is in HEC-22's table; their ranges are those of the closed-conduit tables of the
// sewer manuals, the MOP 77 table itself not checked against its text.
constexpr const char *closedConduits = "ASCE MOP 77 (1992), closed conduits (table unverified)";

const std::array<Material, 7> &shipped()
{
    static const std::array<Material, 7> table{{
        {"RCP", 0.013, fmt::format("{}: concrete pipe 0.011-0.013", hec22)},
        {"HDPE smooth", 0.012,
         fmt::format("{}: corrugated polyethylene, smooth interior "
                     "0.009-0.015",
                     hec22)},
        {"HDPE corrugated", 0.024,
         fmt::format("{}: corrugated polyethylene, corrugated "
                     "interior 0.018-0.025",
                     hec22)},
        {"PVC", 0.011, fmt::format("{}: polyvinyl chloride 0.009-0.011", hec22)},
        {"CMP", 0.024,
         fmt::format("{}: corrugated metal, annular 2 2/3 x 1/2 in 0.022-0.027", hec22)},
        {"DIP", 0.013, fmt::format("{}: cast iron, cement-lined 0.011-0.015", closedConduits)},
        {"VCP", 0.013, fmt::format("{}: vitrified clay 0.011-0.015", closedConduits)},
    }};
    return table;
}

// Roughness beyond this is no pipe: the roughest corrugated conduits stay near 0.035.
constexpr double roughestManningN = 0.1;

std::string textEntry(const nlohmann::json &entry, std::string_view key, const std::string &at,
                      const MessageParts &parts)
{
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_string() || it->get_ref<const std::string &>().empty()) {
        MessageParts p = parts;
        p.field = std::string(key);
        throw InputError(fmt::format("{}: each material needs \"{}\" as text", at, key),
                         std::move(p));
    }
    return it->get<std::string>();
}

Material materialEntry(const nlohmann::json &entry, const std::string &at,
                       const MessageParts &parts)
{
    if (!entry.is_object())
        throw InputError(fmt::format("{}: each material must be a JSON object of \"name\", "
                                     "\"manningN\" and \"source\"",
                                     at),
                         parts);
    for (const auto &[key, value] : entry.items())
        if (key != "name" && key != "manningN" && key != "source") {
            MessageParts p = parts;
            p.field = key;
            throw InputError(fmt::format("{}: unknown key {} of a material (name, manningN, "
                                         "source)",
                                         at, quotedExcerpt(key)),
                             std::move(p));
        }
    Material m;
    m.name = textEntry(entry, "name", at, parts);
    if (const std::string fault = nameFault(m.name); !fault.empty())
        throw InputError(
            fmt::format("{}: the material name {} {}", at, quotedExcerpt(m.name), fault), parts);
    m.source = textEntry(entry, "source", at, parts);
    const auto n = entry.find("manningN");
    if (n == entry.end() || !n->is_number() || !(n->get<double>() > 0) ||
        !(n->get<double>() < roughestManningN)) {
        MessageParts p = parts;
        p.field = "manningN";
        throw InputError(fmt::format("{}: material {}: \"manningN\" must be a number above 0 "
                                     "and below {:g}",
                                     at, quotedExcerpt(m.name), roughestManningN),
                         std::move(p));
    }
    m.manningN = n->get<double>();
    return m;
}

}  // namespace

std::span<const Material> shippedMaterials() { return shipped(); }

const Material *findMaterial(std::span<const Material> table, std::string_view name)
{
    if (!nameFault(name).empty())
        return nullptr;
    const std::string wanted = comparedName(name);
    for (const Material &m : table)
        if (comparedName(m.name) == wanted)
            return &m;
    return nullptr;
}

std::vector<Material> projectMaterials(const nlohmann::json &materials, const std::string &label,
                                       const MessageParts &parts)
{
    const auto refuse = [&](const std::string &what) {
        throw InputError(fmt::format("{}: \"{}\" {}", label, materialsKeyName, what), parts);
    };
    if (!materials.is_object() || materials.size() != 1)
        refuse("must be an object of one key, \"extend\" or \"replace\", holding an array of "
               "materials");
    const std::string &how = materials.begin().key();
    const nlohmann::json &entries = materials.begin().value();
    if (how != "extend" && how != "replace")
        refuse(fmt::format("takes \"extend\" or \"replace\" (got {})", quotedExcerpt(how)));
    if (!entries.is_array() || entries.empty())
        refuse(fmt::format("\"{}\" must be an array of one material or more", how));
    std::vector<Material> table;
    if (how == "extend")
        table.assign(shipped().begin(), shipped().end());
    const std::size_t shippedCount = table.size();
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const std::string at = fmt::format("{}: entry {} of \"{}\"", label, k + 1, how);
        Material m = materialEntry(entries[k], at, parts);
        Material *same = nullptr;
        for (std::size_t j = 0; j < table.size(); ++j)
            if (comparedName(table[j].name) == comparedName(m.name))
                same = &table[j];
        if (same != nullptr && same >= table.data() + shippedCount)
            throw InputError(
                fmt::format("{}: the material {} is given twice", at, quotedExcerpt(m.name)),
                parts);
        if (same != nullptr)
            *same = std::move(m);
        else
            table.push_back(std::move(m));
    }
    return table;
}

void applyMaterial(ElementInput &element, std::span<const Material> table)
{
    if (element.material.empty())
        return;
    if (table.empty())
        table = shippedMaterials();
    const std::string at = fmt::format(
        "{}: {}",
        element.place.file ? placeText(*element.place.file, element.materialAt) : "(no file)",
        element.named());
    MessageParts parts = element.parts(materialFieldName);
    parts.line = element.materialAt.line;
    parts.column = element.materialAt.column;
    const Material *m = findMaterial(table, element.material);
    if (m == nullptr) {
        std::vector<std::string_view> names;
        for (const Material &t : table)
            names.push_back(t.name);
        const std::string hint = nearestName(element.material, names);
        throw InputError(
            fmt::format("{}: unknown material {}{}", at, quotedExcerpt(element.material),
                        hint.empty() ? "" : fmt::format("; did you mean \"{}\"?", hint)),
            std::move(parts));
    }
    const double given = element.record.manningN;
    if (element.manningNGiven && given != m->manningN)
        throw InputError(fmt::format("{}: \"manningN\" {:g} disagrees with the material {}, "
                                     "whose n is {:g}: give one or the other",
                                     at, given, quotedExcerpt(m->name), m->manningN),
                         std::move(parts));
    element.material = m->name;
    element.record.manningN = m->manningN;
}

bool anyMaterial(const Project &project)
{
    for (const ElementInput &e : project.elements)
        if (!e.material.empty())
            return true;
    return false;
}

}  // namespace zev::cli
