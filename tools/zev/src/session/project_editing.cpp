#include "session/project_editing.hpp"

#include <algorithm>
#include <array>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/errors.hpp"
#include "base/input_file.hpp"
#include "project/materials.hpp"
#include "project/plan_data.hpp"
#include "session/project_text.hpp"

namespace zev::cli {

namespace {

using nlohmann::ordered_json;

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
    ElementInput e = readElementEntry(source, static_cast<std::uint32_t>(entry));
    applyMaterial(e, session.project().materials);
    return e;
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
    Project &p = session.editable();
    const Project before{p.title, p.info, p.checks, p.system, {}, {}, p.storms, p.materials, p.costs};
    TextSource source(fields, session.source());
    applyProjectKeys(p, source);
    try {
        checkElementsTogether(p);
    } catch (...) {
        p.title = before.title;
        p.info = before.info;
        p.checks = before.checks;
        p.system = before.system;
        p.storms = before.storms;
        throw;
    }
}

}  // namespace zev::cli
