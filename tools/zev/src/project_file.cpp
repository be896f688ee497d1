// Project files: JSON read with nlohmann-json.
//
//   { "title": "...", "system": { SystemParam fields }, "elements": [ { ManholeSewer inputs,
//     "parent": id }, ... ] }      or "elementsCsv": "file.csv" in place of "elements".
// Plan data (names, coordinates, the cover's project information, check limits): plan_data.hpp.
#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "elements_csv.hpp"
#include "field_tables.hpp"
#include "field_values.hpp"
#include "file_text.hpp"
#include "errors.hpp"
#include "name_suggestion.hpp"
#include "plan_data.hpp"
#include "project.hpp"

namespace zev::cli {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 4 + planProjectKeys.size()> projectKeys{"title",
                                                                               "system",
                                                                               "elements",
                                                                               "elementsCsv",
                                                                               planProjectKeys[0],
                                                                               planProjectKeys[1],
                                                                               planProjectKeys[2],
                                                                               planProjectKeys[3],
                                                                               planProjectKeys[4]};

// A short rendering of a JSON value for messages.
std::string shown(const json &v)
{
    std::string s = v.dump();
    constexpr std::size_t longest = 40;
    if (s.size() > longest)
        s = s.substr(0, longest) + "...";
    return s;
}

// nlohmann-json keeps the last of two equal keys in one object; a project that says a field twice
// is more likely a slip than an intent, so parsing refuses it.
json parseRefusingDuplicateKeys(const std::string &text, const std::string &file)
{
    std::vector<std::vector<std::string>> keysOfOpenObjects;
    const json::parser_callback_t check = [&](int, json::parse_event_t event, json &parsed) {
        switch (event) {
        case json::parse_event_t::object_start: keysOfOpenObjects.emplace_back(); break;
        case json::parse_event_t::object_end: keysOfOpenObjects.pop_back(); break;
        case json::parse_event_t::key: {
            auto &keys = keysOfOpenObjects.back();
            const std::string key = parsed.get<std::string>();
            if (std::find(keys.begin(), keys.end(), key) != keys.end())
                throw InputError(
                    fmt::format("{}: the key \"{}\" appears twice in one object", file, key));
            keys.push_back(key);
            break;
        }
        default: break;
        }
        return true;
    };
    try {
        return json::parse(text, check);
    } catch (const json::out_of_range &e) {
        // Raised while parsing only for a number beyond the range of a double, such as 1e999.
        std::string what = e.what();
        if (const auto end = what.find("] "); end != std::string::npos)
            what.erase(0, end + 2);
        throw InputError(fmt::format("{}: {}: numbers must be finite", file, what));
    } catch (const json::parse_error &e) {
        // e.what() reads "[json.exception.parse_error.101] parse error at line L, column C: ..."
        std::string what = e.what();
        if (const auto end = what.find("] "); end != std::string::npos)
            what.erase(0, end + 2);
        throw InputError(fmt::format("{}: malformed JSON: {}", file, what));
    }
}

std::int32_t integerValue(const json &v, std::string_view field, const std::string &label)
{
    const auto wrong = [&](const char *why) {
        return InputError(fmt::format("{}: \"{}\" must be a whole number, {} (got {})", label,
                                      field, why, shown(v)));
    };
    if (!v.is_number_integer())
        throw wrong(v.is_number() ? "without a fraction" : "not text or another kind of value");
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    if (v.is_number_unsigned() ? v.get<std::uint64_t>() > std::uint64_t{highest}
                               : v.get<std::int64_t>() < lowest || v.get<std::int64_t>() > highest)
        throw wrong("within the 32-bit range");
    return static_cast<std::int32_t>(v.get<std::int64_t>());
}

double realValue(const json &v, std::string_view field, const std::string &label)
{
    if (!v.is_number())
        throw InputError(
            fmt::format("{}: \"{}\" must be a number (got {})", label, field, shown(v)));
    return finiteReal(v.get<double>(), field, label);
}

ElementInput elementFromJson(const json &entry, std::size_t index, const std::string &file)
{
    ElementBuilder builder(file, fmt::format("entry {} of \"elements\"", index + 1));
    if (!entry.is_object())
        builder.fail(fmt::format("an element must be a JSON object (got {})", shown(entry)));
    if (const auto id = entry.find("id"); id != entry.end())
        builder.setId(integerValue(*id, "id", builder.label()));
    // The name next, so that every later message shows it too.
    if (const auto name = entry.find(nameFieldName); name != entry.end()) {
        if (!name->is_string())
            builder.fail(fmt::format("\"{}\" must be text (got {})", nameFieldName, shown(*name)));
        builder.setName(name->get<std::string>());
    }
    for (const auto &[key, value] : entry.items()) {
        if (key == "id" || key == nameFieldName)
            continue;
        if (key == parentFieldName) {
            builder.setParent(integerValue(value, key, builder.label()));
            continue;
        }
        if (key == xFieldName) {
            builder.setX(realValue(value, key, builder.label()));
            continue;
        }
        if (key == yFieldName) {
            builder.setY(realValue(value, key, builder.label()));
            continue;
        }
        const FieldInfo *field = findField(elementFields(), key);
        if (field == nullptr || !isInput(*field))
            builder.fail(unknownFieldMessage(key, elementFields(), elementExtraNames));
        if (field->type == FieldType::integer)
            builder.setInteger(*field, integerValue(value, key, builder.label()));
        else
            builder.setReal(*field, realValue(value, key, builder.label()));
    }
    return builder.finish();
}

// Of the two intensity relations, the fields of the one not in use may be left out.
bool requiredSystemField(std::string_view name, bool tableInUse)
{
    if (name == "idfTable")
        return tableInUse;
    if (name == "idfCoeff1" || name == "idfCoeff2" || name == "idfTimeOffset" ||
        name == "idfExponent")
        return !tableInUse;
    return true;
}

SystemParam systemFromJson(const json &system, const std::string &file)
{
    const std::string label = fmt::format("{}: \"system\"", file);
    if (!system.is_object())
        throw InputError(fmt::format("{} must be a JSON object (got {})", label, shown(system)));
    SystemParam param{};
    for (const auto &[key, value] : system.items()) {
        const FieldInfo *field = findField(systemFields(), key);
        if (field == nullptr || !isInput(*field))
            throw InputError(
                fmt::format("{}: {}", label, unknownFieldMessage(key, systemFields())));
        switch (field->type) {
        case FieldType::integer:
            setInteger(&param, field->offset, integerValue(value, key, label));
            break;
        case FieldType::real: setReal(&param, field->offset, realValue(value, key, label)); break;
        case FieldType::realTable7: {
            constexpr std::size_t points = 7;
            if (!value.is_array() || value.size() != points)
                throw InputError(fmt::format(
                    "{}: \"{}\" must be an array of exactly 7 intensities (in/hr at 5, 10, 20, 30, "
                    "40, 60 and 120 min), got {}",
                    label, key,
                    value.is_array() ? fmt::format("{} values", value.size()) : shown(value)));
            for (std::size_t i = 0; i < points; ++i)
                setReal(&param, field->offset + i * sizeof(double),
                        realValue(value[i], fmt::format("{}[{}]", key, i), label));
            break;
        }
        case FieldType::flowState: break;  // the block holds none
        }
    }
    const auto useTable = system.find("useIdfTable");
    const bool tableInUse = useTable != system.end() && param.useIdfTable != 0;
    for (const FieldInfo &f : systemFields())
        if (isInput(f) && requiredSystemField(f.name, tableInUse) && !system.contains(f.name))
            throw InputError(fmt::format("{}: no \"{}\"", label, f.name));
    return param;
}

// The CSV file a project names, which must lie in the project's own folder or below it: a project
// received from elsewhere cannot make the program read files outside it.
fs::path referencedCsv(const json &name, const fs::path &projectFile)
{
    const std::string file = projectFile.string();
    if (!name.is_string())
        throw InputError(
            fmt::format("{}: \"elementsCsv\" must be a file name (got {})", file, shown(name)));
    const fs::path relative(name.get<std::string>());
    if (relative.empty() || relative.has_root_path())
        throw InputError(fmt::format("{}: \"elementsCsv\" must be a path relative to the project "
                                     "file's folder (got {})",
                                     file, shown(name)));
    for (const fs::path &part : relative)
        if (part == "..")
            throw InputError(fmt::format("{}: \"elementsCsv\" may not leave the project file's "
                                         "folder (got {})",
                                         file, shown(name)));
    return projectFile.parent_path() / relative;
}

}  // namespace

Project loadProject(const fs::path &file, const std::optional<fs::path> &elementsCsv)
{
    const std::string name = file.string();
    const json root = parseRefusingDuplicateKeys(readFileText(file), name);
    if (!root.is_object())
        throw InputError(fmt::format("{}: a project must be a JSON object with \"system\" and "
                                     "\"elements\"",
                                     name));
    for (const auto &[key, value] : root.items())
        if (std::find(projectKeys.begin(), projectKeys.end(), key) == projectKeys.end()) {
            const std::string hint = nearestName(key, projectKeys);
            throw InputError(
                fmt::format("{}: unknown key \"{}\"{}", name, key,
                            hint.empty() ? "" : fmt::format("; did you mean \"{}\"?", hint)));
        }

    Project project;
    if (const auto title = root.find("title"); title != root.end()) {
        if (!title->is_string())
            throw InputError(
                fmt::format("{}: \"title\" must be text (got {})", name, shown(*title)));
        project.title = title->get<std::string>();
    }
    const auto system = root.find("system");
    if (system == root.end())
        throw InputError(fmt::format("{}: no \"system\" parameters", name));
    project.system = systemFromJson(*system, name);
    readProjectPlanData(root, name, project);

    const auto elements = root.find("elements");
    const auto csv = root.find("elementsCsv");
    const int sources = (elements != root.end()) + (csv != root.end()) + elementsCsv.has_value();
    if (sources == 0)
        throw InputError(fmt::format("{}: no \"elements\" and no \"elementsCsv\"", name));
    if (sources > 1)
        throw InputError(fmt::format("{}: the elements are given more than once (\"elements\", "
                                     "\"elementsCsv\" or --elements): give them in one place",
                                     name));
    if (elements != root.end()) {
        if (!elements->is_array())
            throw InputError(
                fmt::format("{}: \"elements\" must be an array of element objects", name));
        for (std::size_t i = 0; i < elements->size(); ++i)
            project.elements.push_back(elementFromJson((*elements)[i], i, name));
    } else {
        project.elements = readElementsCsv(elementsCsv ? *elementsCsv : referencedCsv(*csv, file));
    }
    checkElementPlanData(project);
    return project;
}

}  // namespace zev::cli
