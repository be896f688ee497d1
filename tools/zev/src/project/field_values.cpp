#include "project/field_values.hpp"

#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "project/materials.hpp"
#include "project/name_rules.hpp"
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

// The record's elevation fields (ft); the system's and the storms' tailwaterElev are checked
// where they are read.
constexpr std::array<std::string_view, 2> elevationFields{"groundElev", "upInvert"};

// The fields a known inlet time stands in for.
constexpr std::array<std::string_view, 4> inletFlowFields{"overlandLength", "overlandSlope",
                                                          "channelLength", "channelVelocity"};

// A known inlet time T (min) becomes a channel of inletFeetPerMinute * T ft at inletVelocity
// ft/s with no overland flow (its slope 0 makes the overland time 0). The library's travel time
// L / (60 s/min * V) then divides by exactly 256 (60 * fl(64/15) rounds to 256), a power of two,
// so it is T to the last bit; and a path of 256 ft a minute runs ahead of the regional relation's
// 180 ft a minute, so its cap (path / 180 + 10 min) stays above T and never lowers it.
constexpr double inletFeetPerMinute = 256;
constexpr double inletVelocity = 64.0 / 15.0;  // ft/s

}  // namespace

const FieldInfo *aliasedField(std::string_view plainName)
{
    for (const FieldAlias &a : elementFieldAliases)
        if (a.plain == plainName)
            return findField(elementFields(), a.field);
    return nullptr;
}

double checkedElevation(double value, std::string_view field, const std::string &label,
                        MessageParts parts)
{
    value = finiteReal(value, field, label, parts);
    if (std::fabs(value) > largestElevationFt) {
        parts.field = std::string(field);
        throw InputError(fmt::format("{}: \"{}\" must be an elevation from -{:.0f} to {:.0f} ft "
                                     "(got {:g}): the grades lose their precision beyond",
                                     label, field, largestElevationFt, largestElevationFt, value),
                         std::move(parts));
    }
    return value;
}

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

void ElementBuilder::markSet(const FieldInfo &field, std::string_view givenAs)
{
    const std::size_t i = fieldIndex(field);
    if (set_.test(i)) {
        const std::string_view before = givenAs_[i].empty() ? field.name : givenAs_[i];
        const std::string_view now = givenAs.empty() ? field.name : givenAs;
        if (before == now)
            fail(field.name, fmt::format("\"{}\" is given twice", field.name));
        fail(field.name, fmt::format("both \"{}\" and \"{}\", two names of one field: give it once",
                                     before, now));
    }
    set_.set(i);
    givenAs_[i] = givenAs;
    setAt_[i] = at_;
}

bool ElementBuilder::isSet(std::string_view name) const
{
    return set_.test(fieldIndex(*findField(elementFields(), name)));
}

std::string_view ElementBuilder::givenName(std::string_view name) const
{
    const FieldInfo &field = *findField(elementFields(), name);
    const std::string_view as = givenAs_[fieldIndex(field)];
    return as.empty() ? field.name : as;
}

TextPosition ElementBuilder::readAtOf(std::string_view name) const
{
    return setAt_[fieldIndex(*findField(elementFields(), name))];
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

void ElementBuilder::setReal(const FieldInfo &field, double value, std::string_view givenAs)
{
    markSet(field, givenAs);
    if (!std::isfinite(value))
        finiteReal(value, givenAs.empty() ? field.name : givenAs, label(), parts(field.name));
    for (std::string_view elevation : elevationFields)
        if (field.name == elevation)
            checkedElevation(value, field.name, label(), parts());
    cli::setReal(&element_.record, field.offset, value);
}

void ElementBuilder::setInletTime(double minutes)
{
    if (inletTime_)
        fail(inletTimeFieldName, fmt::format("\"{}\" is given twice", inletTimeFieldName));
    minutes = finiteReal(minutes, inletTimeFieldName, label(), parts());
    if (minutes < 0 || minutes > std::numeric_limits<double>::max() / inletFeetPerMinute)
        fail(inletTimeFieldName, fmt::format("\"{}\" must be a time of 0 min or more (got {:g})",
                                             inletTimeFieldName, minutes));
    inletTime_ = minutes;
    inletTimeAt_ = at_;
}

void ElementBuilder::checkRanges() const
{
    // A sewer of no length has no time in it and no fall; a negative one feeds a negative time
    // into routing. Manning's n is a roughness: zero or below is no pipe there is.
    if (element_.parent) {
        if (element_.record.length <= 0)
            failAt(readAtOf("length"), "length",
                   fmt::format("\"length\" must be above 0 ft (got {:g}): the sewer's length to "
                               "its parent's manhole",
                               double{element_.record.length}));
        if (element_.record.manningN <= 0 && (isSet("manningN") || !material_))
            failAt(readAtOf("manningN"), "manningN",
                   fmt::format("\"manningN\" must be above 0 (got {:g}): Manning's roughness, "
                               "0.013 for concrete",
                               double{element_.record.manningN}));
    }
    // Negative flow lengths and velocities give negative or undefined flow times.
    for (std::string_view name : {"overlandLength", "channelLength", "channelVelocity"})
        if (isSet(name) && realAt(&element_.record, findField(elementFields(), name)->offset) < 0)
            failAt(readAtOf(name), name,
                   fmt::format("\"{}\" must be 0 or more (got {:g})", name,
                               realAt(&element_.record, findField(elementFields(), name)->offset)));
}

void ElementBuilder::checkGivenSize() const
{
    // The library reads a size as given from a rise of 1e-8 in or more, and takes a circle's
    // diameter as the mean of rise and span: a rise alone would be a circle of half that size.
    const bool rise = element_.record.givenRise >= ZEV_PRESENCE_THRESHOLD;
    const bool span = element_.record.givenSpan >= ZEV_PRESENCE_THRESHOLD;
    if (rise == span)
        return;
    const char *given = rise ? "givenRise" : "givenSpan";
    const char *missing = rise ? "givenSpan" : "givenRise";
    const std::string what =
        element_.record.shape == ZEV_SHAPE_BOX
            ? fmt::format("\"{}\" without \"{}\": a box is given by its rise and its span (in)",
                          given, missing)
            : fmt::format("\"{}\" without \"{}\": a circle is given by both, its diameter "
                          "(in) in each (the size is their mean)",
                          given, missing);
    failAt(readAtOf(given), given, what);
}

void ElementBuilder::applyInletTime()
{
    if (!inletTime_)
        return;
    for (std::string_view name : inletFlowFields)
        if (isSet(name))
            failAt(inletTimeAt_, inletTimeFieldName,
                   fmt::format("both \"{}\" and \"{}\": a known inlet time stands for the "
                               "overland and channel flow; give one or the other",
                               inletTimeFieldName, name));
    element_.record.overlandLength = 0;
    element_.record.overlandSlope = 0;
    element_.record.channelLength = inletFeetPerMinute * *inletTime_;
    element_.record.channelVelocity = inletVelocity;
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

void ElementBuilder::setMaterial(std::string_view name)
{
    if (material_)
        fail(materialFieldName, fmt::format("\"{}\" is given twice", materialFieldName));
    if (const std::string fault = nameFault(name); !fault.empty())
        fail(materialFieldName,
             fmt::format("\"{}\" {} {}", materialFieldName, quotedExcerpt(name), fault));
    material_ = std::string(name);
    materialAt_ = at_;
}

void ElementBuilder::setTailwater(double elevationFt)
{
    if (tailwater_)
        fail(tailwaterFieldName, fmt::format("\"{}\" is given twice", tailwaterFieldName));
    tailwater_ = checkedElevation(finiteReal(elevationFt, tailwaterFieldName, label(), parts()),
                                  tailwaterFieldName, label(), parts());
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
            if (!isSet(name) && !(name == "manningN" && material_))
                failAt(start, name,
                       fmt::format("no \"{}\"; every sewer needs length, slope, upInvert, "
                                   "invertGiven and manningN (or a material)",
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
               fmt::format("both \"{}\" and \"{}\" with \"{}\": give the runoff "
                           "coefficient or the soil it follows from, not both",
                           givenName("caFactor1"), soilGroupFieldName, imperviousnessFieldName));
    checkRanges();
    if (element_.parent)
        checkGivenSize();
    applyInletTime();
    if (soilGroup_)
        element_.soil = SoilRunoff{*soilGroup_, *imperviousPercent_};
    if (material_) {
        element_.material = std::move(*material_);
        element_.materialAt = materialAt_;
        element_.manningNGiven = isSet("manningN");
    }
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
