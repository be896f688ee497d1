// A small section read into a document tree, for the project's "materials" and "costs".
#include <fmt/format.h>

#include "project/project_sections.hpp"

namespace zev::cli {

using nlohmann::json;

void DocumentSection::begin(char opening, TextPosition at)
{
    at_ = at;
    value_ = json();
    open_.clear();
    open_.push_back(&add(opening == '{' ? json::object() : json::array()));
}

nlohmann::json &DocumentSection::add(json value)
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
    if (container.contains(member_))
        json_.fail(json_.text.valueStart(), member_,
                   fmt::format("\"{}\": the key \"{}\" appears twice", key_, member_));
    json &slot = container[member_];
    slot = std::move(value);
    return slot;
}

void DocumentSection::value(Scalar &v)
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

Section &DocumentSection::open(char opening, TextPosition at)
{
    if (open_.size() + 1 > depth_)
        json_.fail(at, key_, fmt::format("\"{}\" nests deeper than it may", key_));
    open_.push_back(&add(opening == '{' ? json::object() : json::array()));
    return *this;
}

}  // namespace zev::cli
