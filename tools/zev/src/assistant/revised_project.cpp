#include "assistant/revised_project.hpp"

#include <fstream>
#include <sstream>
#include <unordered_map>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "project/field_tables.hpp"
#include "project/field_values.hpp"

namespace zev::cli::assistant {

namespace {

using nlohmann::ordered_json;

void setField(ordered_json &entry, const FieldInfo &f, const ManholeSewer &r)
{
    if (f.type == FieldType::integer)
        entry[std::string(f.name)] = integerAt(&r, f.offset);
    else
        entry[std::string(f.name)] = realAt(&r, f.offset);
}

bool differs(const FieldInfo &f, const ManholeSewer &a, const ManholeSewer &b)
{
    return f.type == FieldType::integer ? integerAt(&a, f.offset) != integerAt(&b, f.offset)
                                        : realAt(&a, f.offset) != realAt(&b, f.offset);
}

// An element of a project that listed its elements in a CSV file, as an entry of "elements": the
// fields it gives (every input field that is not zero) and its place in the tree.
ordered_json elementEntry(const ElementInput &e)
{
    ordered_json entry = ordered_json::object();
    entry["id"] = e.record.id;
    if (e.parent)
        entry[std::string(parentFieldName)] = *e.parent;
    for (const FieldInfo &f : elementFields())
        if (isInput(f) && f.name != "id" &&
            (f.type == FieldType::integer ? integerAt(&e.record, f.offset) != 0
                                          : realAt(&e.record, f.offset) != 0))
            setField(entry, f, e.record);
    return entry;
}

ordered_json readProjectJson(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return ordered_json::parse(text.str());
    } catch (const ordered_json::exception &) {
        throw InputError(
            fmt::format("{}: cannot be read again to write the revised project", file.string()));
    }
}

}  // namespace

ordered_json revisedProjectJson(const std::filesystem::path &projectFile, const Project &original,
                                const Project &revised)
{
    return revisedProjectJson(readProjectJson(projectFile), original, revised);
}

ordered_json revisedProjectJson(ordered_json project, const Project &original,
                                const Project &revised)
{
    if (!project.contains("elements") || !project["elements"].is_array()) {
        project.erase("elementsCsv");
        ordered_json elements = ordered_json::array();
        for (const ElementInput &e : revised.elements)
            elements.push_back(elementEntry(e));
        project["elements"] = std::move(elements);
        return project;
    }
    std::unordered_map<std::int32_t, std::size_t> indexOfId;
    for (std::size_t i = 0; i < original.elements.size(); ++i)
        indexOfId.emplace(original.elements[i].record.id, i);
    for (ordered_json &entry : project["elements"]) {
        const auto id = entry.find("id");
        if (id == entry.end() || !id->is_number_integer())
            continue;
        const auto found = indexOfId.find(id->get<std::int32_t>());
        if (found == indexOfId.end())
            continue;
        const ManholeSewer &before = original.elements[found->second].record;
        const ManholeSewer &after = revised.elements[found->second].record;
        for (const FieldInfo &f : elementFields())
            if (isInput(f) && differs(f, before, after))
                setField(entry, f, after);
    }
    return project;
}

}  // namespace zev::cli::assistant
