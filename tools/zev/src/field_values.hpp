// Assembles one element record from named field values, whichever file they come from, and
// checks them: finite numbers, each field once, the fields a sewer cannot do without present.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "field_tables.hpp"
#include "project.hpp"

namespace zev::cli {

// The name of the column or key that holds the downstream element's id.
inline constexpr std::string_view parentFieldName = "parent";

class ElementBuilder {
public:
    // `file` and `where` (such as `entry 4 of "elements"` or `line 5`) place the element in
    // messages until its id is known.
    ElementBuilder(std::string file, std::string where);

    // Set the id first: every later message then names the element by it.
    void setId(std::int32_t id);
    void setParent(std::int32_t parentId);
    void setInteger(const FieldInfo &field, std::int32_t value);
    void setReal(const FieldInfo &field, double value);
    // Plan data: the engineer's name, and the coordinates (ft), both or neither.
    void setName(std::string_view name);
    void setX(double x);
    void setY(double y);

    // The element, once every required field is there. Throws InputError.
    ElementInput finish() const;

    // "file: element 12 (line 5)", "file: element 12 "MH 1-6" (line 5)" once named, or
    // "file: line 5" before the id is known.
    std::string label() const;
    [[noreturn]] void fail(const std::string &what) const;

private:
    void markSet(const FieldInfo &field);

    std::string file_;
    std::string where_;
    ManholeSewer record_{};
    bool hasId_ = false;
    std::optional<std::int32_t> parent_;
    std::string name_;
    std::optional<double> x_, y_;
    std::vector<std::string_view> set_;
};

// The real value of a field, refused when it is not finite. Throws InputError.
double finiteReal(double value, std::string_view field, const std::string &label);

}  // namespace zev::cli
