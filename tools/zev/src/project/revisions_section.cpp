// "revisions": the issues of the drawings and report that the cover lists, each
// { "number": text, "date": text, "description": text }, every text under the rule of "engineer".
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "base/name_suggestion.hpp"
#include "base/printable.hpp"
#include "project/plan_data.hpp"
#include "project/project_sections.hpp"

namespace zev::cli {

namespace {

constexpr std::array<std::string_view, 3> revisionKeys{"number", "date", "description"};
constexpr std::string_view revisionsKey = "revisions";

std::string &revisionText(Revision &r, std::size_t key)
{
    return key == 0 ? r.number : key == 1 ? r.date : r.description;
}

}  // namespace

void RevisionsSection::begin()
{
    revisions_.clear();
    inEntry_ = false;
}

std::string RevisionsSection::entryLabel(TextPosition at) const
{
    return fmt::format("{}: \"revisions\" entry {}", placeText(*json_.file, at), revisions_.size());
}

void RevisionsSection::key(std::string &k)
{
    const TextPosition at = json_.text.valueStart();
    const auto known = std::find(revisionKeys.begin(), revisionKeys.end(), k);
    if (known == revisionKeys.end()) {
        const std::string hint = nearestName(k, revisionKeys);
        json_.fail(at, revisionsKey,
                   fmt::format("\"revisions\" entry {}: unknown key {}{}", revisions_.size(),
                               quotedExcerpt(k),
                               hint.empty() ? "" : fmt::format("; did you mean \"{}\"?", hint)));
    }
    const auto index = static_cast<std::size_t>(known - revisionKeys.begin());
    if (seen_.test(index))
        json_.fail(
            at, revisionsKey,
            fmt::format("\"revisions\" entry {}: \"{}\" is given twice", revisions_.size(), k));
    seen_.set(index);
    key_ = std::move(k);
}

void RevisionsSection::value(Scalar &v)
{
    if (!inEntry_)
        json_.fail(v.at, revisionsKey, fmt::format("{} (got {})", revisionsRule, shown(v)));
    if (v.kind != Scalar::Kind::text)
        json_.fail(v.at, revisionsKey,
                   fmt::format("\"revisions\" entry {}: \"{}\" must be text (got {})",
                               revisions_.size(), key_, shown(v)));
    const auto index = static_cast<std::size_t>(
        std::find(revisionKeys.begin(), revisionKeys.end(), key_) - revisionKeys.begin());
    revisionText(revisions_.back(), index) =
        checkedProjectText(key_, std::move(v.text), entryLabel(v.at), json_.partsAt(v.at));
}

Section &RevisionsSection::open(char opening, TextPosition at)
{
    if (inEntry_)
        json_.fail(at, revisionsKey,
                   fmt::format("\"revisions\" entry {}: \"{}\" must be text (got {})",
                               revisions_.size(), key_, opening == '{' ? "an object" : "an array"));
    if (opening != '{')
        json_.fail(at, revisionsKey, fmt::format("{} (got an array)", revisionsRule));
    revisions_.emplace_back();
    inEntry_ = true;
    entryAt_ = at;
    seen_.reset();
    return *this;
}

void RevisionsSection::close()
{
    if (!inEntry_)  // the array itself
        return;
    if (!seen_.all())
        for (std::size_t k = 0; k < revisionKeys.size(); ++k)
            if (!seen_.test(k))
                json_.fail(entryAt_, revisionsKey,
                           fmt::format("\"revisions\" entry {}: no \"{}\"", revisions_.size(),
                                       revisionKeys[k]));
    inEntry_ = false;
}

}  // namespace zev::cli
