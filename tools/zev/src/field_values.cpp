#include "field_values.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "errors.hpp"
#include "plan_data.hpp"

namespace zev::cli {

namespace {

// Without these a sewer has no geometry or roughness; a silent zero would design nonsense.
constexpr std::array<std::string_view, 5> requiredForSewer{"length", "slope", "upInvert",
                                                           "invertGiven", "manningN"};

}  // namespace

double finiteReal(double value, std::string_view field, const std::string &label)
{
    if (!std::isfinite(value))
        throw InputError(fmt::format("{}: \"{}\" must be a finite number", label, field));
    return value;
}

ElementBuilder::ElementBuilder(std::string file, std::string where)
    : file_(std::move(file)), where_(std::move(where))
{
}

std::string ElementBuilder::label() const
{
    if (hasId_ && !name_.empty())
        return fmt::format("{}: element {} \"{}\" ({})", file_, record_.id, name_, where_);
    if (hasId_)
        return fmt::format("{}: element {} ({})", file_, record_.id, where_);
    return fmt::format("{}: {}", file_, where_);
}

void ElementBuilder::fail(const std::string &what) const
{
    throw InputError(fmt::format("{}: {}", label(), what));
}

void ElementBuilder::markSet(const FieldInfo &field)
{
    if (std::find(set_.begin(), set_.end(), field.name) != set_.end())
        fail(fmt::format("\"{}\" is given twice", field.name));
    set_.push_back(field.name);
}

void ElementBuilder::setId(std::int32_t id)
{
    markSet(*findField(elementFields(), "id"));
    record_.id = id;
    hasId_ = true;
}

void ElementBuilder::setParent(std::int32_t parentId)
{
    if (parent_)
        fail(fmt::format("\"{}\" is given twice", parentFieldName));
    parent_ = parentId;
}

void ElementBuilder::setInteger(const FieldInfo &field, std::int32_t value)
{
    markSet(field);
    cli::setInteger(&record_, field.offset, value);
}

void ElementBuilder::setReal(const FieldInfo &field, double value)
{
    markSet(field);
    cli::setReal(&record_, field.offset, finiteReal(value, field.name, label()));
}

void ElementBuilder::setName(std::string_view name)
{
    if (!name_.empty())
        fail(fmt::format("\"{}\" is given twice", nameFieldName));
    name_ = checkedElementName(name, label());
}

void ElementBuilder::setX(double x)
{
    if (x_)
        fail(fmt::format("\"{}\" is given twice", xFieldName));
    x_ = finiteReal(x, xFieldName, label());
}

void ElementBuilder::setY(double y)
{
    if (y_)
        fail(fmt::format("\"{}\" is given twice", yFieldName));
    y_ = finiteReal(y, yFieldName, label());
}

ElementInput ElementBuilder::finish() const
{
    if (!hasId_)
        fail("no \"id\"; every element needs one");
    const auto missing = [&](std::string_view name) {
        return std::find(set_.begin(), set_.end(), name) == set_.end();
    };
    if (missing("groundElev"))
        fail("no \"groundElev\" (ft, ground at the manhole)");
    if (parent_)
        for (std::string_view name : requiredForSewer)
            if (missing(name))
                fail(fmt::format("no \"{}\"; every sewer needs length, slope, upInvert, "
                                 "invertGiven and manningN",
                                 name));
    if (x_.has_value() != y_.has_value())
        fail(fmt::format("\"{}\" without \"{}\": a manhole in plan needs both coordinates (ft)",
                         x_ ? xFieldName : yFieldName, x_ ? yFieldName : xFieldName));
    std::optional<PlanPoint> at;
    if (x_)
        at = PlanPoint{*x_, *y_};
    return ElementInput{record_, parent_, label(), where_, name_, at};
}

}  // namespace zev::cli
