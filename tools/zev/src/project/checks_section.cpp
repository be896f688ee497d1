// "checks": the limits of the report's checks.
#include <algorithm>

#include <fmt/format.h>

#include "project/plan_data.hpp"
#include "project/project_sections.hpp"

namespace zev::cli {

void ChecksSection::key(std::string &k)
{
    if (std::find(seen_.begin(), seen_.end(), k) != seen_.end())
        json_.fail(json_.text.valueStart(), k, fmt::format("\"checks\": \"{}\" is given twice", k));
    // An unknown limit is refused with its value; the known ones are all there can be.
    if (seen_.size() < checkLimitCount())
        seen_.push_back(k);
    key_ = std::move(k);
}

void ChecksSection::value(Scalar &v)
{
    const std::string label = placeText(*json_.file, v.at);
    std::optional<double> number;
    if (v.kind == Scalar::Kind::integer || v.kind == Scalar::Kind::unsignedInteger ||
        v.kind == Scalar::Kind::real)
        number = realValue(v, key_, [&] { return Placed{label, json_.partsAt(v.at)}; });
    std::optional<std::string_view> word;
    if (v.kind == Scalar::Kind::text)
        word = v.text;
    setCheckLimit(limits_, key_, number, word, shown(v), label, json_.partsAt(v.at));
}

Section &ChecksSection::open(char opening, TextPosition at)
{
    // Refused: a limit is a number.
    setCheckLimit(limits_, key_, std::nullopt, std::nullopt,
                  opening == '{' ? "an object" : "an array", placeText(*json_.file, at),
                  json_.partsAt(at));
    return *this;
}

}  // namespace zev::cli
