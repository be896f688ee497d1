#include "session/project_editing.hpp"

#include <algorithm>
#include <array>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/errors.hpp"
#include "base/input_file.hpp"
#include "project/plan_data.hpp"
#include "session/project_text.hpp"

namespace zev::cli {

namespace {

using nlohmann::ordered_json;

constexpr std::array<std::string_view, 9> topLevelKeys{
    "title", "system", "storms", "designStorm", "checks", "project", "engineer", "date", "crs"};

// `text` as a JSON object; `what` names it in the message.
ordered_json objectOf(const ProjectSession &session, std::string_view text, const char *what)
{
    ordered_json value = ordered_json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object())
        throw InputError(fmt::format("{}: {} must be one JSON object", session.source(), what));
    return value;
}

// The rules of the elements taken together, as reading a project file applies them.
void checkElementsTogether(const Project &project)
{
    checkElementPlanData(project);
    if (project.storms.empty())
        for (const ElementInput &e : project.elements)
            if (e.soil)
                throw InputError(fmt::format(
                    "{}: gives its soil group and imperviousness, whose runoff coefficient "
                    "follows a storm's return period: give the project \"storms\", or caFactor1",
                    e.label()));
}

ElementInput readEntry(const ProjectSession &session, const std::string &text, std::size_t entry)
{
    TextSource source(text, session.source());
    return parseElementEntry(source, static_cast<std::uint32_t>(entry));
}

}  // namespace

std::size_t addElement(ProjectSession &session, std::string_view entry)
{
    ElementInput e = readEntry(session, std::string(entry), session.project().elements.size() + 1);
    Project &p = session.editable();
    p.elements.push_back(std::move(e));
    try {
        checkElementsTogether(p);
    } catch (...) {
        p.elements.pop_back();
        throw;
    }
    return p.elements.size() - 1;
}

void setElement(ProjectSession &session, std::size_t index, std::string_view fields)
{
    const Project &current = session.project();
    ordered_json entry = elementJson(current.elements[index]);
    const ordered_json changes = objectOf(session, fields, "the fields");
    for (const auto &[key, value] : changes.items()) {
        if (value.is_null())
            entry.erase(key);
        else
            entry[key] = value;
    }
    ElementInput e = readEntry(session, entry.dump(), index + 1);
    Project &p = session.editable();
    std::swap(p.elements[index], e);
    try {
        checkElementsTogether(p);
    } catch (...) {
        std::swap(p.elements[index], e);
        throw;
    }
}

void removeElement(ProjectSession &session, std::size_t index)
{
    Project &p = session.editable();
    p.elements.erase(p.elements.begin() + static_cast<std::ptrdiff_t>(index));
}

void updateProject(ProjectSession &session, std::string_view fields)
{
    const Project &current = session.project();
    Project withoutElements;
    withoutElements.title = current.title;
    withoutElements.info = current.info;
    withoutElements.checks = current.checks;
    withoutElements.system = current.system;
    withoutElements.storms = current.storms;
    ordered_json root = projectJson(withoutElements, "");
    const ordered_json changes = objectOf(session, fields, "the keys");
    for (const auto &[key, value] : changes.items()) {
        if (std::find(topLevelKeys.begin(), topLevelKeys.end(), key) == topLevelKeys.end())
            throw InputError(fmt::format("{}: \"{}\" is not a key zev_project_update changes "
                                         "(title, system, storms, designStorm, checks, project, "
                                         "engineer, date, crs)",
                                         session.source(), key),
                             MessageParts{session.source(), 0, 0, std::nullopt, "", key});
        if (key == "system" && value.is_object()) {
            for (const auto &[field, v] : value.items()) {
                if (v.is_null())
                    root["system"].erase(field);
                else
                    root["system"][field] = v;
            }
            continue;
        }
        if (key == "storms" && !value.is_null()) {
            // The storms give the intensity relation: "system" then holds none of its fields.
            for (const char *f : {"useIdfTable", "idfTable", "idfCoeff1", "idfCoeff2",
                                  "idfTimeOffset", "idfExponent"})
                root["system"].erase(f);
        }
        if (value.is_null())
            root.erase(key);
        else
            root[key] = value;
    }
    // New storms without "designStorm": the design storm stays where they still name it.
    if (root.contains("designStorm") && root.contains("storms") && root["storms"].is_array()) {
        bool named = false;
        for (const ordered_json &storm : root["storms"])
            named = named || (storm.is_object() && storm.value("name", ordered_json()) ==
                                                       root["designStorm"]);
        if (!named && !changes.contains("designStorm"))
            root.erase("designStorm");
    }
    root["elements"] = ordered_json::array();
    const std::string text = root.dump(2);
    TextSource source(text, session.source());
    const CsvOpener none;
    Project read = parseProject(source, nullptr, none);
    read.elements = current.elements;
    read.files = current.files;
    checkElementsTogether(read);
    session.editable() = std::move(read);
}

}  // namespace zev::cli
