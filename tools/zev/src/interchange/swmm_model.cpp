/*
 * Writes an element's id, name and ground into a SWMM node's description and parses them back, so
 * that what SWMM has no place for survives the round trip; the two directions must keep the same
 * wording.
 */
#include "interchange/swmm_model.hpp"

#include <algorithm>
#include <charconv>
#include <regex>

#include <fmt/format.h>

namespace zev::cli::swmm {

std::string swmmName(std::string_view name)
{
    std::string out(name);
    std::replace_if(out.begin(), out.end(), [](char c) { return c == ' ' || c == '\t'; }, '_');
    return out;
}

std::string nodeDescription(std::int32_t id, std::string_view name,
                            std::optional<double> groundElev)
{
    std::string d = fmt::format("zev element {}", id);
    // The name is added only when swmmName alters it: "MH 4" is quoted, while MH4 is already the
    // node's name.
    if (!name.empty() && swmmName(name) != name)
        d += fmt::format(" \"{}\"", name);
    if (groundElev)
        d += fmt::format(", ground {:.4f} ft", *groundElev);
    return d;
}

DescribedElement describedElement(std::string_view description)
{
    static const std::regex pattern(
        R"re(^\s*zev element (-?[0-9]+)( "([^"]*)")?(, ground (-?[0-9]+(\.[0-9]*)?) ft)?\s*$)re");
    DescribedElement out;
    std::cmatch m;
    if (!std::regex_match(description.begin(), description.end(), m, pattern))
        return out;
    std::int32_t id = 0;
    const auto idText = m[1].str();
    // An id too large for 32 bits stays unset, though name and ground are still read.
    if (std::from_chars(idText.data(), idText.data() + idText.size(), id).ec == std::errc{})
        out.id = id;
    if (m[3].matched)
        out.name = m[3].str();
    if (m[5].matched)
        out.groundElev = std::stod(m[5].str());
    return out;
}

}  // namespace zev::cli::swmm
