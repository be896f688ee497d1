#include "project/field_values.hpp"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "project/plan_data.hpp"
#include "base/printable.hpp"

namespace zev::cli {

namespace {

// Without these a sewer has no geometry or roughness; a silent zero would design nonsense.
constexpr std::array<std::string_view, 5> requiredForSewer{"length", "slope", "upInvert",
                                                           "invertGiven", "manningN"};

std::size_t fieldIndex(const FieldInfo &field)
{
    return static_cast<std::size_t>(&field - elementFields().data());
}

}  // namespace

double finiteReal(double value, std::string_view field, const std::string &label,
                  MessageParts parts)
{
    parts.field = std::string(field);
    if (!std::isfinite(value))
        throw InputError(fmt::format("{}: \"{}\" must be a finite number", label, field),
                         std::move(parts));
    return value;
}

ElementBuilder::ElementBuilder(SourcePlace place) : at_(place.at)
{
    static_assert(elementFieldCount <= 64, "the builder keeps one bit a field");
    element_.place = std::move(place);
}

std::string ElementBuilder::labelAt(TextPosition at) const
{
    const std::string place = placeText(*element_.place.file, at);
    const std::uint32_t entry = element_.place.entry;
    if (!hasId_)
        return entry != 0 ? fmt::format("{}: entry {} of \"elements\"", place, entry) : place;
    return fmt::format("{}: {}", place, element_.named());
}

std::string ElementBuilder::label() const { return labelAt(at_); }

MessageParts ElementBuilder::partsAt(TextPosition at, std::string_view field) const
{
    MessageParts parts = partsIn(*element_.place.file, at.line, at.column, std::string(field));
    parts.elementName = element_.name;
    if (hasId_)
        parts.elementId = element_.record.id;
    return parts;
}

MessageParts ElementBuilder::parts(std::string_view field) const { return partsAt(at_, field); }

void ElementBuilder::fail(std::string_view field, const std::string &what) const
{
    failAt(at_, field, what);
}

void ElementBuilder::failAt(TextPosition at, std::string_view field, const std::string &what) const
{
    throw InputError(fmt::format("{}: {}", labelAt(at), what), partsAt(at, field));
}

void ElementBuilder::markSet(const FieldInfo &field)
{
    if (set_.test(fieldIndex(field)))
        fail(field.name, fmt::format("\"{}\" is given twice", field.name));
    set_.set(fieldIndex(field));
}

bool ElementBuilder::isSet(std::string_view name) const
{
    return set_.test(fieldIndex(*findField(elementFields(), name)));
}

void ElementBuilder::setId(std::int32_t id)
{
    markSet(*findField(elementFields(), "id"));
    element_.record.id = id;
    hasId_ = true;
}

void ElementBuilder::setParent(std::int32_t parentId)
{
    if (element_.parent)
        fail(parentFieldName, fmt::format("\"{}\" is given twice", parentFieldName));
    element_.parent = parentId;
}

void ElementBuilder::setInteger(const FieldInfo &field, std::int32_t value)
{
    markSet(field);
    cli::setInteger(&element_.record, field.offset, value);
}

void ElementBuilder::setReal(const FieldInfo &field, double value)
{
    markSet(field);
    if (!std::isfinite(value))
        finiteReal(value, field.name, label(), parts());
    cli::setReal(&element_.record, field.offset, value);
}

void ElementBuilder::setName(std::string_view name)
{
    if (!element_.name.empty())
        fail(nameFieldName, fmt::format("\"{}\" is given twice", nameFieldName));
    element_.name = checkedElementName(name, label(), parts());
}

void ElementBuilder::setX(double x)
{
    if (x_)
        fail(xFieldName, fmt::format("\"{}\" is given twice", xFieldName));
    x_ = finiteReal(x, xFieldName, label(), parts());
}

void ElementBuilder::setY(double y)
{
    if (y_)
        fail(yFieldName, fmt::format("\"{}\" is given twice", yFieldName));
    y_ = finiteReal(y, yFieldName, label(), parts());
}

void ElementBuilder::setSoilGroup(std::string_view group)
{
    if (soilGroup_)
        fail(soilGroupFieldName, fmt::format("\"{}\" is given twice", soilGroupFieldName));
    if (group != "A" && group != "B" && group != "C" && group != "D")
        fail(soilGroupFieldName,
             fmt::format("\"{}\" must be the hydrologic soil group A, B, C or D (got {})",
                         soilGroupFieldName, quotedExcerpt(group)));
    soilGroup_ = std::string(group);
}

void ElementBuilder::setImperviousness(double percent)
{
    if (imperviousPercent_)
        fail(imperviousnessFieldName,
             fmt::format("\"{}\" is given twice", imperviousnessFieldName));
    percent = finiteReal(percent, imperviousnessFieldName, label(), parts());
    if (percent < 0 || percent > 100)
        fail(imperviousnessFieldName,
             fmt::format("\"{}\" must be a percentage from 0 to 100 (got {:g})",
                         imperviousnessFieldName, percent));
    imperviousPercent_ = percent;
}

void ElementBuilder::setTailwater(double elevationFt)
{
    if (tailwater_)
        fail(tailwaterFieldName, fmt::format("\"{}\" is given twice", tailwaterFieldName));
    tailwater_ = finiteReal(elevationFt, tailwaterFieldName, label(), parts());
}

ElementInput ElementBuilder::finish()
{
    // Messages about what is missing place the element where it starts.
    const TextPosition start = element_.place.at;
    if (!hasId_)
        failAt(start, "id", "no \"id\"; every element needs one");
    if (!isSet("groundElev"))
        failAt(start, "groundElev", "no \"groundElev\" (ft, ground at the manhole)");
    if (element_.parent)
        for (std::string_view name : requiredForSewer)
            if (!isSet(name))
                failAt(start, name,
                       fmt::format("no \"{}\"; every sewer needs length, slope, upInvert, "
                                   "invertGiven and manningN",
                                   name));
    if (x_.has_value() != y_.has_value())
        failAt(start, x_ ? yFieldName : xFieldName,
               fmt::format("\"{}\" without \"{}\": a manhole in plan needs both coordinates (ft)",
                           x_ ? xFieldName : yFieldName, x_ ? yFieldName : xFieldName));
    if (x_)
        element_.at = PlanPoint{*x_, *y_};
    if (soilGroup_.has_value() != imperviousPercent_.has_value())
        failAt(start, soilGroup_ ? imperviousnessFieldName : soilGroupFieldName,
               fmt::format("\"{}\" without \"{}\": a catchment given by its soil needs both",
                           soilGroup_ ? soilGroupFieldName : imperviousnessFieldName,
                           soilGroup_ ? imperviousnessFieldName : soilGroupFieldName));
    if (soilGroup_ && isSet("caFactor1"))
        failAt(start, "caFactor1",
               fmt::format("both \"caFactor1\" and \"{}\" with \"{}\": give the runoff "
                           "coefficient or the soil it follows from, not both",
                           soilGroupFieldName, imperviousnessFieldName));
    if (soilGroup_)
        element_.soil = SoilRunoff{*soilGroup_, *imperviousPercent_};
    // The receiving water's level belongs to an outfall; a sewer's outlet water comes from the
    // manhole it drains to.
    if (tailwater_ && element_.parent)
        failAt(start, tailwaterFieldName,
               fmt::format("\"{}\" on a sewer: only an outfall (an element without \"{}\") "
                           "has a tailwater of its own",
                           tailwaterFieldName, parentFieldName));
    element_.tailwaterElev = tailwater_;
    return std::move(element_);
}

}  // namespace zev::cli
