#include "project/plan_data.hpp"

#include <cmath>
#include <limits>
#include <tuple>
#include <unordered_map>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "base/name_suggestion.hpp"
#include "base/printable.hpp"
#include "project/name_rules.hpp"

namespace zev::cli {

namespace {

constexpr std::size_t longestName = 40;  // characters: fits a table cell and a plan label

struct LimitKey {
    std::string_view name;
    double CheckLimits::*field;
    std::string_view unit;
};

constexpr std::array<LimitKey, 9> limitKeys{{
    {"minCover", &CheckLimits::minCover, "ft"},
    {"hglFreeboard", &CheckLimits::hglFreeboard, "ft"},
    {"eglFreeboard", &CheckLimits::eglFreeboard, "ft"},
    {"maxSurcharge", &CheckLimits::maxSurcharge, "ft"},
    {"minVelocity", &CheckLimits::minVelocity, "ft/s"},
    {"maxVelocity", &CheckLimits::maxVelocity, "ft/s"},
    {"minFullVelocity", &CheckLimits::minFullVelocity, "ft/s"},
    {"maxFullVelocity", &CheckLimits::maxFullVelocity, "ft/s"},
    {"minSlope", &CheckLimits::minSlope, "ft/ft"},
}};

// The one limit that is a word: which grade line's freeboard governs.
constexpr std::string_view freeboardOnKey = "freeboardOn";

}  // namespace

std::string checkedProjectText(std::string_view key, std::string text, const std::string &label,
                               MessageParts parts)
{
    parts.field = std::string(key);
    if (holdsUnprintable(text))
        throw InputError(fmt::format("{}: \"{}\" holds a control character", label, key),
                         std::move(parts));
    return text;
}

std::string crsRule() { return "\"crs\" must be an EPSG code such as 2263 or \"EPSG:2263\""; }

std::optional<std::int32_t> crsFromNumber(std::int64_t code)
{
    if (code < 1 || code > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(code);
}

std::optional<std::int32_t> crsFromText(std::string_view s)
{
    constexpr std::string_view prefix = "EPSG:";
    constexpr std::size_t mostDigits = 9;
    if (s.size() <= prefix.size() || s.size() > prefix.size() + mostDigits ||
        !s.starts_with(prefix))
        return std::nullopt;
    std::int64_t code = 0;
    for (const char c : s.substr(prefix.size())) {
        if (c < '0' || c > '9')
            return std::nullopt;
        code = code * 10 + (c - '0');
    }
    return crsFromNumber(code);
}

std::size_t checkLimitCount() { return limitKeys.size() + 1; }

void setCheckLimit(CheckLimits &limits, std::string_view key, std::optional<double> value,
                   std::optional<std::string_view> word, std::string_view shownValue,
                   const std::string &label, MessageParts parts)
{
    parts.field = std::string(key);
    if (key == freeboardOnKey) {
        if (word == "hgl" || word == "egl") {
            limits.freeboardOn = *word == "hgl" ? FreeboardLine::hgl : FreeboardLine::egl;
            return;
        }
        throw InputError(fmt::format("{}: \"checks\": \"{}\" must be \"hgl\" or \"egl\", the "
                                     "grade line whose freeboard governs (got {})",
                                     label, key, shownValue),
                         std::move(parts));
    }
    const LimitKey *limit = nullptr;
    for (const LimitKey &k : limitKeys)
        if (k.name == key)
            limit = &k;
    if (limit == nullptr) {
        std::array<std::string_view, limitKeys.size() + 1> names{};
        for (std::size_t i = 0; i < limitKeys.size(); ++i)
            names[i] = limitKeys[i].name;
        names.back() = freeboardOnKey;
        const std::string hint = nearestName(key, names);
        throw InputError(
            fmt::format("{}: \"checks\": unknown limit {}{}", label, quotedExcerpt(key),
                        hint.empty() ? "" : fmt::format("; did you mean \"{}\"?", hint)),
            std::move(parts));
    }
    if (!value || !std::isfinite(*value) || *value < 0)
        throw InputError(
            fmt::format("{}: \"checks\": \"{}\" must be a number of {}, 0 or more (got {})", label,
                        key, limit->unit, shownValue),
            std::move(parts));
    limits.*(limit->field) = *value;
}

void checkLimitsConsistent(const CheckLimits &limits, const std::string &file)
{
    for (const auto &[low, high, lowName, highName] :
         {std::tuple{limits.minVelocity, limits.maxVelocity, "minVelocity", "maxVelocity"},
          std::tuple{limits.minFullVelocity, limits.maxFullVelocity, "minFullVelocity",
                     "maxFullVelocity"}})
        if (low > high)
            throw InputError(fmt::format("{}: \"checks\": \"{}\" ({:g} ft/s) is above \"{}\" "
                                         "({:g} ft/s)",
                                         file, lowName, low, highName, high),
                             partsIn(file, 0, 0, lowName));
}

std::string checkedElementName(std::string_view name, const std::string &label, MessageParts parts)
{
    parts.field = std::string(nameFieldName);
    if (name.find_first_not_of(' ') == name.npos)
        throw InputError(
            fmt::format("{}: \"name\" is blank; leave it out or give a label such as \"MH 1-6\"",
                        label),
            std::move(parts));
    if (const std::string fault = nameFault(name); !fault.empty())
        throw InputError(fmt::format("{}: \"name\" {}", label, fault), std::move(parts));
    std::size_t characters = 0;
    for (const unsigned char c : name)
        characters += (c & 0xC0) != 0x80;  // UTF-8: count lead bytes only
    if (characters > longestName)
        throw InputError(
            fmt::format("{}: \"name\" has {} characters; at most {} fit the tables and the plan",
                        label, characters, longestName),
            std::move(parts));
    return std::string(name);
}

void checkElementPlanData(const Project &project)
{
    // By the name's normal form: two names that read the same are one name.
    std::unordered_map<std::string, const ElementInput *> named;
    const ElementInput *withAt = nullptr;
    const ElementInput *withoutAt = nullptr;
    for (const ElementInput &e : project.elements) {
        if (!e.name.empty()) {
            const auto [it, added] = named.emplace(comparedName(e.name), &e);
            if (!added)
                throw InputError(
                    fmt::format("{}: the name {} is also that of element {} ({}){}", e.label(),
                                quotedExcerpt(e.name), std::int32_t{it->second->record.id},
                                it->second->where(),
                                it->second->name == e.name ? ""
                                                           : ", written with other code points"),
                    e.parts(nameFieldName));
        }
        const ElementInput *&firstOfKind = e.at ? withAt : withoutAt;
        if (firstOfKind == nullptr)
            firstOfKind = &e;
    }
    if (withAt != nullptr && withoutAt != nullptr)
        throw InputError(
            fmt::format(
                "{}: has no \"x\" and \"y\", while element {} ({}) has them: give coordinates "
                "for every element or for none (a schematic plan is then drawn)",
                withoutAt->label(), std::int32_t{withAt->record.id}, withAt->where()),
            withoutAt->parts(xFieldName));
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
