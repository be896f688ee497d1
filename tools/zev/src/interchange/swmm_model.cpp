#include "interchange/swmm_model.hpp"

#include <charconv>
#include <regex>

#include <fmt/format.h>

namespace zev::cli::swmm {

std::string nodeDescription(std::int32_t id, std::optional<double> groundElev)
{
    if (groundElev)
        return fmt::format("zev element {}, ground {:.4f} ft", id, *groundElev);
    return fmt::format("zev element {}", id);
}

DescribedElement describedElement(std::string_view description)
{
    static const std::regex pattern(
        R"(^\s*zev element (-?[0-9]+)(, ground (-?[0-9]+(\.[0-9]*)?) ft)?\s*$)");
    DescribedElement out;
    std::cmatch m;
    if (!std::regex_match(description.begin(), description.end(), m, pattern))
        return out;
    std::int32_t id = 0;
    const auto idText = m[1].str();
    if (std::from_chars(idText.data(), idText.data() + idText.size(), id).ec == std::errc{})
        out.id = id;
    if (m[3].matched)
        out.groundElev = std::stod(m[3].str());
    return out;
}

}  // namespace zev::cli::swmm
