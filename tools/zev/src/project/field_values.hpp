// Assembles one element record from named field values, whichever file they come from, and
// checks them: finite numbers, each field once, the fields a sewer cannot do without present.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/errors.hpp"

#include "project/field_tables.hpp"
#include "project/project.hpp"

namespace zev::cli {

// The name of the column or key that holds the downstream element's id.
inline constexpr std::string_view parentFieldName = "parent";
// The keys of a local catchment given by its soil instead of caFactor1 (storms.hpp).
inline constexpr std::string_view soilGroupFieldName = "soilGroup";
inline constexpr std::string_view imperviousnessFieldName = "imperviousness";
// The key of an outfall's own tailwater (ft), in a project of several outfalls.
inline constexpr std::string_view tailwaterFieldName = "tailwaterElev";

class ElementBuilder {
public:
    // `place` locates the element in messages until its id is known, and with it after.
    explicit ElementBuilder(SourcePlace place);

    // Set the id first: every later message then names the element by it.
    void setId(std::int32_t id);
    void setParent(std::int32_t parentId);
    void setInteger(const FieldInfo &field, std::int32_t value);
    void setReal(const FieldInfo &field, double value);
    // Plan data: the engineer's name, and the coordinates (ft), both or neither.
    void setName(std::string_view name);
    void setX(double x);
    void setY(double y);
    // The catchment by its soil: hydrologic soil group A, B, C or D, and imperviousness (percent).
    void setSoilGroup(std::string_view group);
    void setImperviousness(double percent);
    // The outfall's own tailwater, ft.
    void setTailwater(double elevationFt);
    // Where the value being set was read, for the messages about it.
    void readAt(TextPosition at) { at_ = at; }

    // The element, once every required field is there; the builder is spent. Throws InputError.
    ElementInput finish();

    // `p.json:14:19: element 12 "MH 1-6" (entry 4 of "elements")`, placed at the value last read.
    std::string label() const;
    // The same place part by part, about `field`.
    MessageParts parts(std::string_view field = {}) const;
    // Refuses the value last read, of `field`: "<label>: <what>".
    [[noreturn]] void fail(std::string_view field, const std::string &what) const;

private:
    std::string labelAt(TextPosition at) const;
    MessageParts partsAt(TextPosition at, std::string_view field) const;
    [[noreturn]] void failAt(TextPosition at, std::string_view field,
                             const std::string &what) const;
    void markSet(const FieldInfo &field);
    bool isSet(std::string_view name) const;

    ElementInput element_{};
    TextPosition at_;
    bool hasId_ = false;
    std::bitset<64> set_;  // by index in elementFields()
    std::optional<double> x_, y_;
    std::optional<std::string> soilGroup_;
    std::optional<double> imperviousPercent_;
    std::optional<double> tailwater_;  // ft
};

// The real value of a field, refused when it is not finite, the message opening with `label` and
// its parts `parts` with `field`. Throws InputError.
double finiteReal(double value, std::string_view field, const std::string &label,
                  MessageParts parts = {});

}  // namespace zev::cli
