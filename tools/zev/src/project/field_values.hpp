// Assembles one element record from named field values, whichever file they come from, and
// checks them: finite numbers, each field once, the fields a sewer cannot do without present.
#pragma once

#include <array>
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
// The pipe's material, a name of the project's materials (materials.hpp).
inline constexpr std::string_view materialFieldName = "material";
// A catchment's known inlet time (min), in place of its overland and channel flow.
inline constexpr std::string_view inletTimeFieldName = "inletTime";

// Plain names of record fields, read as the record's own names are: a catchment's runoff
// coefficient and its area (acres), whose product is the effective runoff area.
struct FieldAlias {
    std::string_view plain;
    std::string_view field;
};
inline constexpr std::array<FieldAlias, 2> elementFieldAliases{
    {{"runoffCoeff", "caFactor1"}, {"areaAcres", "caFactor2"}}};
// The field a plain name stands for, or nullptr.
const FieldInfo *aliasedField(std::string_view plainName);

// Elevations (ft) beyond this, above or below the datum, are refused. The energy and depth
// solvers settle the grades to about 1e-8 of the largest elevation they meet (the tolerance of
// their searches, relative to the head), so at 1e6 ft the grade lines are still good to 0.01 ft;
// beyond 1e7 ft the solvers fail, and near 1e16 ft they design with grades off by feet.
inline constexpr double largestElevationFt = 1e6;
// `value` (ft) of elevation field `field`, refused beyond largestElevationFt; the message opens
// with `label`. Throws InputError.
double checkedElevation(double value, std::string_view field, const std::string &label,
                        MessageParts parts = {});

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
    // `givenAs` is the name the file used, when a plain name of the field (elementFieldAliases).
    void setReal(const FieldInfo &field, double value, std::string_view givenAs = {});
    // A known inlet time (min): mapped onto the record's overland and channel fields (finish()).
    void setInletTime(double minutes);
    // Plan data: the engineer's name, and the coordinates (ft), both or neither.
    void setName(std::string_view name);
    void setX(double x);
    void setY(double y);
    // The catchment by its soil: hydrologic soil group A, B, C or D, and imperviousness (percent).
    void setSoilGroup(std::string_view group);
    void setImperviousness(double percent);
    // The pipe's material, a name of the project's materials: it sets manningN once the project
    // is read (materials.hpp), so manningN may then be left out.
    void setMaterial(std::string_view name);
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
    void markSet(const FieldInfo &field, std::string_view givenAs = {});
    bool isSet(std::string_view name) const;
    // The name the file gave the field by, and where its value was read.
    std::string_view givenName(std::string_view name) const;
    TextPosition readAtOf(std::string_view name) const;
    // The refusals of values no design can mean: ranges and fields that only go together.
    void checkRanges() const;
    void checkGivenSize() const;
    void applyInletTime();

    ElementInput element_{};
    TextPosition at_;
    bool hasId_ = false;
    std::bitset<64> set_;                                        // by index in elementFields()
    std::array<std::string_view, elementFieldCount> givenAs_{};  // when a plain name was used
    std::array<TextPosition, elementFieldCount> setAt_{};
    std::optional<double> inletTime_;  // min
    TextPosition inletTimeAt_;
    std::optional<double> x_, y_;
    std::optional<std::string> soilGroup_;
    std::optional<double> imperviousPercent_;
    std::optional<std::string> material_;
    TextPosition materialAt_;
    std::optional<double> tailwater_;  // ft
};

// The real value of a field, refused when it is not finite, the message opening with `label` and
// its parts `parts` with `field`. Throws InputError.
double finiteReal(double value, std::string_view field, const std::string &label,
                  MessageParts parts = {});

}  // namespace zev::cli
