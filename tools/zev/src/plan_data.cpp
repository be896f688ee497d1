#include "plan_data.hpp"

#include <cmath>
#include <limits>
#include <unordered_map>

#include <fmt/format.h>

#include "errors.hpp"
#include "name_suggestion.hpp"

namespace zev::cli {

using nlohmann::json;

namespace {

constexpr std::size_t longestName = 40;  // characters: fits a table cell and a plan label

// A short rendering of a JSON value for messages.
std::string shown(const json &v)
{
    std::string s = v.dump();
    constexpr std::size_t longest = 40;
    if (s.size() > longest)
        s = s.substr(0, longest) + "...";
    return s;
}

std::string textValue(const json &root, std::string_view key, const std::string &file)
{
    const auto v = root.find(key);
    if (v == root.end())
        return {};
    if (!v->is_string())
        throw InputError(fmt::format("{}: \"{}\" must be text (got {})", file, key, shown(*v)));
    const std::string text = v->get<std::string>();
    for (const unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            throw InputError(fmt::format("{}: \"{}\" holds a control character", file, key));
    return text;
}

// EPSG codes are positive whole numbers; "EPSG:2263" is read as 2263.
std::optional<std::int32_t> crsValue(const json &root, const std::string &file)
{
    const auto v = root.find("crs");
    if (v == root.end())
        return std::nullopt;
    const auto wrong = [&] {
        return InputError(
            fmt::format("{}: \"crs\" must be an EPSG code such as 2263 or \"EPSG:2263\" (got {})",
                        file, shown(*v)));
    };
    std::int64_t code = 0;
    if (v->is_number_integer()) {
        code = v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t{INT32_MAX}
                   ? -1
                   : v->get<std::int64_t>();
    } else if (v->is_string()) {
        const std::string s = v->get<std::string>();
        constexpr std::string_view prefix = "EPSG:";
        if (s.size() <= prefix.size() || s.size() > prefix.size() + 9 ||
            s.compare(0, prefix.size(), prefix) != 0)
            throw wrong();
        for (std::size_t i = prefix.size(); i < s.size(); ++i)
            if (s[i] < '0' || s[i] > '9')
                throw wrong();
        code = std::stoll(s.substr(prefix.size()));
    } else {
        throw wrong();
    }
    if (code < 1 || code > std::numeric_limits<std::int32_t>::max())
        throw wrong();
    return static_cast<std::int32_t>(code);
}

struct LimitKey {
    std::string_view name;
    double CheckLimits::*field;
    std::string_view unit;
};

constexpr std::array<LimitKey, 4> limitKeys{{
    {"minCover", &CheckLimits::minCover, "ft"},
    {"hglFreeboard", &CheckLimits::hglFreeboard, "ft"},
    {"minVelocity", &CheckLimits::minVelocity, "ft/s"},
    {"maxVelocity", &CheckLimits::maxVelocity, "ft/s"},
}};

CheckLimits checkLimits(const json &root, const std::string &file)
{
    CheckLimits limits;
    const auto checks = root.find("checks");
    if (checks == root.end())
        return limits;
    if (!checks->is_object())
        throw InputError(fmt::format("{}: \"checks\" must be a JSON object of limits (got {})",
                                     file, shown(*checks)));
    std::array<std::string_view, limitKeys.size()> names{};
    for (std::size_t i = 0; i < limitKeys.size(); ++i)
        names[i] = limitKeys[i].name;
    for (const auto &[key, value] : checks->items()) {
        const LimitKey *limit = nullptr;
        for (const LimitKey &k : limitKeys)
            if (k.name == key)
                limit = &k;
        if (limit == nullptr) {
            const std::string hint = nearestName(key, names);
            throw InputError(
                fmt::format("{}: \"checks\": unknown limit \"{}\"{}", file, key,
                            hint.empty() ? "" : fmt::format("; did you mean \"{}\"?", hint)));
        }
        if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0)
            throw InputError(
                fmt::format("{}: \"checks\": \"{}\" must be a number of {}, 0 or more (got {})",
                            file, key, limit->unit, shown(value)));
        limits.*(limit->field) = value.get<double>();
    }
    if (limits.minVelocity > limits.maxVelocity)
        throw InputError(fmt::format(
            "{}: \"checks\": \"minVelocity\" ({:g} ft/s) is above \"maxVelocity\" ({:g} ft/s)",
            file, limits.minVelocity, limits.maxVelocity));
    return limits;
}

}  // namespace

void readProjectPlanData(const json &root, const std::string &file, Project &project)
{
    project.info.project = textValue(root, "project", file);
    project.info.engineer = textValue(root, "engineer", file);
    project.info.date = textValue(root, "date", file);
    project.info.crs = crsValue(root, file);
    project.checks = checkLimits(root, file);
}

std::string checkedElementName(std::string_view name, const std::string &label)
{
    const auto first = name.find_first_not_of(' ');
    if (first == name.npos)
        throw InputError(fmt::format(
            "{}: \"name\" is blank; leave it out or give a label such as \"MH 1-6\"", label));
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    std::size_t characters = 0;
    for (const unsigned char c : name) {
        if (c < 0x20 || c == 0x7f)
            throw InputError(fmt::format("{}: \"name\" holds a control character", label));
        characters += (c & 0xC0) != 0x80;  // UTF-8: count lead bytes only
    }
    if (characters > longestName)
        throw InputError(
            fmt::format("{}: \"name\" has {} characters; at most {} fit the tables and the plan",
                        label, characters, longestName));
    return std::string(name);
}

void checkElementPlanData(const Project &project)
{
    std::unordered_map<std::string_view, const ElementInput *> named;
    const ElementInput *withAt = nullptr;
    const ElementInput *withoutAt = nullptr;
    for (const ElementInput &e : project.elements) {
        if (!e.name.empty()) {
            const auto [it, added] = named.emplace(e.name, &e);
            if (!added)
                throw InputError(fmt::format("{}: the name \"{}\" is also that of element {} ({})",
                                             e.label, e.name, std::int32_t{it->second->record.id},
                                             it->second->where));
        }
        const ElementInput *&firstOfKind = e.at ? withAt : withoutAt;
        if (firstOfKind == nullptr)
            firstOfKind = &e;
    }
    if (withAt != nullptr && withoutAt != nullptr)
        throw InputError(fmt::format(
            "{}: has no \"x\" and \"y\", while element {} ({}) has them: give coordinates "
            "for every element or for none (a schematic plan is then drawn)",
            withoutAt->label, std::int32_t{withAt->record.id}, withAt->where));
}

bool hasPlanCoordinates(const Project &project)
{
    return !project.elements.empty() && project.elements.front().at.has_value();
}

std::string elementName(const ElementInput &e)
{
    return e.name.empty() ? fmt::format("MH {}", std::int32_t{e.record.id}) : e.name;
}

std::string elementTag(const ElementInput &e)
{
    return e.name.empty() ? fmt::format("{}", std::int32_t{e.record.id}) : e.name;
}

}  // namespace zev::cli
