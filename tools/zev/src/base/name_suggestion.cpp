#include "base/name_suggestion.hpp"

#include <algorithm>
#include <cctype>
#include <numeric>
#include <vector>

#include <fmt/format.h>

#include "base/printable.hpp"

namespace zev::cli {

namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Levenshtein distance with one row of the table, ignoring letter case.
std::size_t editDistance(std::string_view a, std::string_view b)
{
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t substitution =
                diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string nearestName(std::string_view name, std::span<const std::string_view> candidates)
{
    // No field name is this long: the name is not a misspelling of one.
    constexpr std::size_t longestMisspelling = 64;
    if (name.size() > longestMisspelling)
        return {};
    // A third of the name's letters, at least two, may be wrong before a hint stops helping.
    const std::size_t tolerance = std::max<std::size_t>(2, name.size() / 3);
    std::string_view best;
    std::size_t bestDistance = tolerance + 1;
    for (std::string_view candidate : candidates) {
        const std::size_t d = editDistance(name, candidate);
        if (d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return std::string(best);
}

std::string unknownFieldMessage(std::string_view name, std::span<const FieldInfo> fields,
                                std::span<const std::string_view> extraNames)
{
    std::vector<std::string_view> inputs(extraNames.begin(), extraNames.end());
    for (const FieldInfo &f : fields)
        if (isInput(f))
            inputs.push_back(f.name);
    const auto suggestion = [](const std::string &hint) {
        return hint.empty() ? std::string() : fmt::format("; did you mean \"{}\"?", hint);
    };
    if (const FieldInfo *f = findField(fields, name); f != nullptr && !isInput(*f)) {
        // Several results have an input that fixes them: designFlow and givenDesignFlow.
        std::string given = fmt::format("given{}", name);
        given[5] = static_cast<char>(std::toupper(static_cast<unsigned char>(given[5])));
        const FieldInfo *g = findField(fields, given);
        return fmt::format("{} is a result of the design, not an input{}", quotedExcerpt(name),
                           suggestion(g != nullptr && isInput(*g) ? given : ""));
    }
    return fmt::format("unknown field {}{}", quotedExcerpt(name),
                       suggestion(nearestName(name, inputs)));
}

}  // namespace zev::cli
