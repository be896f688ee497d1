// "elements": the elements of a project file, one JSON object each.
#include <span>

#include <fmt/format.h>

#include "base/name_suggestion.hpp"
#include "base/printable.hpp"
#include "project/field_values.hpp"
#include "project/materials.hpp"
#include "project/plan_data.hpp"
#include "project/project_sections.hpp"

namespace zev::cli {

namespace {

// More keys than an element has input fields means the object is not an element; its keys are
// not kept beyond this.
constexpr std::size_t mostElementKeys = 2 * elementFieldCount;

const FieldsByName &elementByName()
{
    static const FieldsByName fields(elementFields());
    return fields;
}

}  // namespace

void ElementsSection::notAnElement(TextPosition at, const std::string &got) const
{
    json_.fail(at, {},
               fmt::format("entry {} of \"elements\": an element must be a JSON object (got {})",
                           entries_ + 1, got));
}

void ElementsSection::value(Scalar &v) { notAnElement(v.at, shown(v)); }

Section &ElementsSection::open(char opening, TextPosition at)
{
    if (opening != '{')
        notAnElement(at, "an array");
    entry_.begin(++entries_, at);
    return entry_;
}

void ElementEntrySection::begin(std::uint32_t entry, TextPosition at)
{
    entry_ = entry;
    start_ = at;
    keyCount_ = 0;
}

void ElementEntrySection::key(std::string &k)
{
    if (keyCount_ == mostElementKeys)
        json_.fail(json_.text.valueStart(), {},
                   fmt::format("entry {} of \"elements\": more than {} keys, more than an element "
                               "has fields",
                               entry_, mostElementKeys));
    if (keyCount_ == keys_.size())
        keys_.emplace_back();
    EntryKey &slot = keys_[keyCount_++];
    slot.name = std::move(k);
    slot.keyAt = json_.text.valueStart();
}

Section &ElementEntrySection::open(char opening, TextPosition at)
{
    const EntryKey &k = keys_[keyCount_ - 1];
    const bool whole = k.name == "id" || k.name == parentFieldName;
    json_.fail(at, k.name,
               fmt::format("entry {} of \"elements\": {} must be {} (got {})", entry_,
                           quotedExcerpt(k.name),
                           k.name == nameFieldName ? "text"
                           : whole                 ? "a whole number"
                                                   : "a number",
                           opening == '{' ? "an object" : "an array"));
}

void ElementEntrySection::close()
{
    ElementBuilder builder(SourcePlace{json_.file, start_, entry_});
    const std::span<const EntryKey> keys(keys_.data(), keyCount_);
    const Label label = [&] { return Placed{builder.label(), builder.parts()}; };
    // The id and the name first, so that every later message names the element.
    for (const EntryKey &k : keys)
        if (k.name == "id") {
            builder.readAt(k.value.at);
            builder.setId(integerValue(k.value, "id", label));
        }
    for (const EntryKey &k : keys)
        if (k.name == nameFieldName) {
            builder.readAt(k.value.at);
            if (k.value.kind != Scalar::Kind::text)
                builder.fail(nameFieldName, fmt::format("\"{}\" must be text (got {})",
                                                        nameFieldName, shown(k.value)));
            builder.setName(k.value.text);
        }
    for (const EntryKey &k : keys) {
        if (k.name == "id" || k.name == nameFieldName)
            continue;
        builder.readAt(k.value.at);
        if (k.name == parentFieldName) {
            builder.setParent(integerValue(k.value, k.name, label));
            continue;
        }
        if (k.name == soilGroupFieldName) {
            if (k.value.kind != Scalar::Kind::text)
                builder.fail(soilGroupFieldName,
                             fmt::format("\"{}\" must be text, A, B, C or D (got {})",
                                         soilGroupFieldName, shown(k.value)));
            builder.setSoilGroup(k.value.text);
            continue;
        }
        if (k.name == materialFieldName) {
            if (k.value.kind != Scalar::Kind::text)
                builder.fail(materialFieldName,
                             fmt::format("\"{}\" must be text naming a pipe material (got {})",
                                         materialFieldName, shown(k.value)));
            builder.setMaterial(k.value.text);
            continue;
        }
        if (k.name == imperviousnessFieldName) {
            builder.setImperviousness(realValue(k.value, k.name, label));
            continue;
        }
        if (k.name == tailwaterFieldName) {
            builder.setTailwater(realValue(k.value, k.name, label));
            continue;
        }
        if (k.name == inletTimeFieldName) {
            builder.setInletTime(realValue(k.value, k.name, label));
            continue;
        }
        if (const FieldInfo *field = aliasedField(k.name)) {
            builder.setReal(*field, realValue(k.value, k.name, label), k.name);
            continue;
        }
        if (k.name == xFieldName || k.name == yFieldName) {
            const double v = realValue(k.value, k.name, label);
            if (k.name == xFieldName)
                builder.setX(v);
            else
                builder.setY(v);
            continue;
        }
        const FieldInfo *field = elementByName().find(k.name);
        if (field == nullptr || !isInput(*field)) {
            builder.readAt(k.keyAt);
            builder.fail(k.name, unknownFieldMessage(k.name, elementFields(), elementExtraNames));
        }
        if (field->type == FieldType::integer)
            builder.setInteger(*field, integerValue(k.value, k.name, label));
        else
            builder.setReal(*field, realValue(k.value, k.name, label));
    }
    elements_.push_back(builder.finish());
}

ElementInput readElementEntry(ByteSource &entry, std::uint32_t number)
{
    ScannedJson text(entry);
    const JsonContext json(text);
    std::vector<ElementInput> read;
    ElementsSection entries(json, read, number - 1);
    SectionEvents events(json, entries);
    try {
        readSections(json, events);
    } catch (const std::bad_alloc &) {
        throw outOfMemory(json);
    }
    if (!events.finished() || read.size() != 1)
        json.fail(text.here(), {}, "the element ends before its closing '}'");
    return std::move(read.front());
}

}  // namespace zev::cli
