// The values of a JSON project as its sections take them: one scalar as the parser delivered it,
// and the rules of a whole number and of a number, with the messages that refuse another value.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/errors.hpp"
#include "project/project.hpp"

namespace zev::cli {

// One value of a key, as the parser delivered it.
struct Scalar {
    enum class Kind { null, boolean, integer, unsignedInteger, real, text } kind = Kind::null;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double real = 0;
    std::string text;  // a string's text; a real number's literal as written
    TextPosition at;
};

// A short rendering of a value for messages.
std::string shown(const Scalar &v);

// Where a value is refused: the text a message opens with (the label of its element or block)
// and the same place part by part.
struct Placed {
    std::string label;
    MessageParts parts;
};
// Made only for a message, since formatting it for every value read would cost more than reading
// the project.
using Label = std::function<Placed()>;

// The field part of a field as messages name it: "idfTable" of "idfTable[3]".
std::string_view fieldPart(std::string_view field);

// "<label>: <what>", its parts those of `where` with `field`.
InputError refusal(const Placed &where, std::string_view field, const std::string &what);

// The value as the 32-bit whole number or the finite number `field` must be. Throw InputError.
std::int32_t integerValue(const Scalar &v, std::string_view field, const Label &label);
double realValue(const Scalar &v, std::string_view field, const Label &label);

}  // namespace zev::cli
