// "storms": the storms array, built into a document tree as it is read.
#include <fmt/format.h>

#include "project/project_sections.hpp"
#include "project/storm_file.hpp"

namespace zev::cli {

using nlohmann::json;

void StormsSection::begin(TextPosition at)
{
    at_ = at;
    value_ = json();
    open_.clear();
    open_.push_back(&add(json::array()));
}

nlohmann::json &StormsSection::add(json value)
{
    if (open_.empty()) {
        value_ = std::move(value);
        return value_;
    }
    json &container = *open_.back();
    if (container.is_array()) {
        container.push_back(std::move(value));
        return container.back();
    }
    // A key given twice keeps its last value, as a document parsed whole does.
    json &slot = container[key_];
    slot = std::move(value);
    return slot;
}

void StormsSection::value(Scalar &v)
{
    switch (v.kind) {
    case Scalar::Kind::null: add(nullptr); break;
    case Scalar::Kind::boolean: add(v.boolean); break;
    case Scalar::Kind::integer: add(v.integer); break;
    case Scalar::Kind::unsignedInteger: add(v.unsignedInteger); break;
    case Scalar::Kind::real: add(v.real); break;
    case Scalar::Kind::text: add(std::move(v.text)); break;
    }
}

Section &StormsSection::open(char opening, TextPosition at)
{
    if (open_.size() + 1 > storms::stormsDepth)
        json_.fail(at, "storms", "\"storms\" nests deeper than a storm's intensity table");
    open_.push_back(&add(opening == '{' ? json::object() : json::array()));
    return *this;
}

std::vector<Storm> StormsSection::storms(const std::optional<std::string> &designStorm,
                                         const RainfallOpener &openRainfall) const
{
    return storms::stormsFromJson(value_, designStorm, placeText(*json_.file, at_),
                                  json_.partsAt(at_), openRainfall);
}

}  // namespace zev::cli
