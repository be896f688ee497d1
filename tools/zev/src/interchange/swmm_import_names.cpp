#include "interchange/swmm_import_names.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_set>

namespace zev::cli::swmm {

namespace {

std::optional<std::int32_t> wholeNumber(const std::string &text)
{
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

// The outfall's name: as zev described it, else its node's, or for several nodes
// "<outfall>-<sewer>" as zev writes them, the part they share.
std::string sharedOutfallName(const Model &m, const SewerTree &t)
{
    for (std::size_t n : t.outfallNodes)
        if (const auto d = describedElement(t.nodes[n].description); !d.name.empty())
            return d.name;
    if (t.outfallNodes.size() == 1)
        return t.nodes[t.outfallNodes.front()].name;
    std::optional<std::string> shared;
    for (std::size_t n : t.outfallNodes) {
        const std::string &name = t.nodes[n].name;
        std::optional<std::string> prefix;
        for (std::size_t k : t.incoming[n]) {
            const std::string suffix = "-" + m.conduits[k].name;
            if (name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                prefix = name.substr(0, name.size() - suffix.size());
        }
        if (!prefix || (shared && *shared != *prefix))
            return {};
        shared = prefix;
    }
    return shared.value_or(std::string());
}

}  // namespace

// Ids: what zev wrote in the description, else a name that is a whole number, else the next
// free number; the outfall takes one id for all its nodes.
std::vector<std::int32_t> elementIds(const SewerTree &t)
{
    const std::vector<Node> &nodes = t.nodes;
    const std::vector<std::size_t> &outfallNodes = t.outfallNodes;
    std::vector<std::optional<std::int32_t>> ids(nodes.size(), std::nullopt);
    std::unordered_set<std::int32_t> taken;
    const auto claim = [&](std::size_t n, std::int32_t id) {
        if (taken.insert(id).second)
            ids[n] = id;
    };
    std::optional<std::int32_t> outfallId;
    for (std::size_t n : outfallNodes)
        if (const auto d = describedElement(nodes[n].description); d.id && !outfallId)
            outfallId = d.id;
    if (!outfallId && outfallNodes.size() == 1)
        outfallId = wholeNumber(nodes[outfallNodes.front()].name);
    if (outfallId)
        claim(outfallNodes.front(), *outfallId);
    for (std::size_t n = 0; n < nodes.size(); ++n)
        if (!nodes[n].outfall) {
            if (const auto d = describedElement(nodes[n].description); d.id)
                claim(n, *d.id);
            else if (const auto w = wholeNumber(nodes[n].name))
                claim(n, *w);
        }
    std::int32_t next = 1;
    for (std::int32_t id : taken)
        next = std::max(next, id + 1);
    const auto give = [&](std::size_t n) {
        if (!ids[n])
            ids[n] = next++;
    };
    give(outfallNodes.front());
    for (std::size_t n = 0; n < nodes.size(); ++n)
        if (!nodes[n].outfall)
            give(n);
    for (std::size_t n : outfallNodes)
        ids[n] = ids[outfallNodes.front()];
    std::vector<std::int32_t> given;
    for (const std::optional<std::int32_t> &id : ids)
        given.push_back(*id);
    return given;
}

std::string junctionName(const Node &node, std::int32_t id)
{
    const DescribedElement d = describedElement(node.description);
    if (!d.name.empty() && swmmName(d.name) == node.name)
        return d.name;
    return node.name == std::to_string(id) ? std::string() : node.name;
}

std::string outfallName(const Model &m, const SewerTree &t, std::int32_t id)
{
    std::string name = sharedOutfallName(m, t);
    if (name == std::to_string(id))
        name.clear();
    return name;
}

}  // namespace zev::cli::swmm
