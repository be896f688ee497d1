// "system": the parameter block of a project file.
#include <fmt/format.h>

#include "base/name_suggestion.hpp"
#include "project/field_values.hpp"
#include "project/project_sections.hpp"

namespace zev::cli {

namespace {

constexpr std::size_t intensityTablePoints = 7;

const FieldsByName &systemByName()
{
    static const FieldsByName fields(systemFields());
    return fields;
}

std::size_t fieldIndex(const FieldInfo &f)
{
    return static_cast<std::size_t>(&f - systemFields().data());
}

// The fields of the intensity relation, which the storms give when a project has them.
bool intensityField(std::string_view name)
{
    return name == "useIdfTable" || name == "idfTable" || name == "idfCoeff1" ||
           name == "idfCoeff2" || name == "idfTimeOffset" || name == "idfExponent";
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

std::string intensityTableRule()
{
    return "\"idfTable\" must be an array of exactly 7 intensities (in/hr at 5, 10, 20, 30, 40, 60 "
           "and 120 min)";
}

}  // namespace

SystemSection::SystemSection(const JsonContext &json, SystemParam &system)
    : json_(json), system_(system)
{
}

Placed SystemSection::placed(TextPosition at) const
{
    return {fmt::format("{}: \"system\"", placeText(*json_.file, at)), json_.partsAt(at)};
}

void SystemSection::key(std::string &k)
{
    const Placed at = placed(json_.text.valueStart());
    const FieldInfo *field = systemByName().find(k);
    if (field == nullptr || !isInput(*field))
        throw refusal(at, k, unknownFieldMessage(k, systemFields()));
    if (seen_.test(fieldIndex(*field)))
        throw refusal(at, k, fmt::format("\"{}\" is given twice", k));
    seen_.set(fieldIndex(*field));
    field_ = field;
}

void SystemSection::value(Scalar &v)
{
    const Placed at = placed(v.at);
    const Label label = [&] { return at; };
    const FieldInfo &field = *field_;
    switch (field.type) {
    case FieldType::integer:
        setInteger(&system_, field.offset, integerValue(v, field.name, label));
        break;
    case FieldType::real: {
        double value = realValue(v, field.name, label);
        if (field.name == "tailwaterElev")
            value = checkedElevation(value, field.name, at.label, at.parts);
        setReal(&system_, field.offset, value);
        break;
    }
    case FieldType::realTable7:
        throw refusal(at, field.name, fmt::format("{}, got {}", intensityTableRule(), shown(v)));
    case FieldType::flowState: break;  // the block holds none
    }
}

Section &SystemSection::open(char opening, TextPosition at)
{
    const char *kind = opening == '{' ? "an object" : "an array";
    if (field_->type == FieldType::realTable7 && opening == '[') {
        table_.begin();
        return table_;
    }
    if (field_->type == FieldType::realTable7)
        throw refusal(placed(at), field_->name,
                      fmt::format("{}, got {}", intensityTableRule(), kind));
    throw refusal(placed(at), field_->name,
                  fmt::format("\"{}\" must be a number (got {})", field_->name, kind));
}

void SystemSection::IntensityTable::value(Scalar &v)
{
    const Placed at = system_.placed(v.at);
    const FieldInfo &field = *system_.field_;
    if (points_ == intensityTablePoints)
        throw refusal(at, field.name, fmt::format("{}, got more", intensityTableRule()));
    const double intensity = realValue(v, fmt::format("idfTable[{}]", points_), [&] { return at; });
    setReal(&system_.system_, field.offset + points_ * sizeof(double), intensity);
    ++points_;
}

Section &SystemSection::IntensityTable::open(char opening, TextPosition at)
{
    throw refusal(system_.placed(at), system_.field_->name,
                  fmt::format("\"idfTable[{}]\" must be a number (got {})", points_,
                              opening == '{' ? "an object" : "an array"));
}

void SystemSection::IntensityTable::close()
{
    // No structure opens inside the table: the latest to open is the table itself.
    if (points_ != intensityTablePoints)
        throw refusal(system_.placed(system_.json_.text.structureStart()), system_.field_->name,
                      fmt::format("{}, got {} values", intensityTableRule(), points_));
}

void SystemSection::checkNoIntensityFields() const
{
    for (const FieldInfo &f : systemFields())
        if (intensityField(f.name) && seen_.test(fieldIndex(f)))
            throw InputError(fmt::format("{}: \"system\": \"{}\" with \"storms\": the storms "
                                         "give the intensity relations; leave it out of "
                                         "\"system\"",
                                         *json_.file, f.name),
                             json_.partsAt({}, f.name));
}

void SystemSection::checkComplete(bool stormsGiven) const
{
    const FieldInfo &useTable = *systemByName().find("useIdfTable");
    const bool tableInUse = seen_.test(fieldIndex(useTable)) && system_.useIdfTable != 0;
    for (const FieldInfo &f : systemFields()) {
        if (stormsGiven && intensityField(f.name)) {
            if (seen_.test(fieldIndex(f)))
                checkNoIntensityFields();
            continue;
        }
        if (isInput(f) && requiredSystemField(f.name, tableInUse) && !seen_.test(fieldIndex(f)))
            throw InputError(fmt::format("{}: \"system\": no \"{}\"", *json_.file, f.name),
                             json_.partsAt({}, f.name));
    }
}

}  // namespace zev::cli
