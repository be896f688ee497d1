#include "project/network_check.hpp"

#include <unordered_map>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/errors.hpp"
#include "base/printable.hpp"

namespace zev::cli {

namespace {

using IdIndex = std::unordered_map<std::int32_t, std::size_t>;

IdIndex indexById(const std::vector<ElementInput> &elements)
{
    IdIndex index;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto [it, added] = index.emplace(elements[i].record.id, i);
        if (!added)
            throw InputError(fmt::format("{}: duplicate id, also used by {}", elements[i].label(),
                                         elements[it->second].where()),
                             elements[i].parts("id"));
    }
    return index;
}

std::size_t theOutfall(const std::vector<ElementInput> &elements, const std::string &source)
{
    std::vector<std::int32_t> outfalls;
    std::size_t outfall = 0;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (!elements[i].parent) {
            outfalls.push_back(elements[i].record.id);
            outfall = i;
        }
    if (outfalls.empty())
        throw InputError(fmt::format("{}: no outfall: every element names a parent, and the "
                                     "outfall is the one element without \"parent\"",
                                     source),
                         partsIn(source, 0, 0, "parent"));
    if (outfalls.size() > 1)
        throw InputError(fmt::format("{}: more than one outfall (elements without \"parent\"): {}",
                                     source, listedIds(outfalls)),
                         partsIn(source, 0, 0, "parent"));
    return outfall;
}

// Elements the outfall cannot be reached from all drain into a loop; names the first such loop.
[[noreturn]] void reportLoop(const std::vector<ElementInput> &elements,
                             const std::vector<std::size_t> &parent,
                             const std::vector<bool> &reached, const std::string &source)
{
    std::size_t start = 0;
    while (reached[start])
        ++start;
    std::vector<std::size_t> path;
    std::vector<std::size_t> positionOnPath(elements.size(), noParent);
    std::size_t node = start;
    while (positionOnPath[node] == noParent) {
        positionOnPath[node] = path.size();
        path.push_back(node);
        node = parent[node];
    }
    std::vector<std::int32_t> loop;
    for (std::size_t k = positionOnPath[node]; k < path.size(); ++k)
        loop.push_back(elements[path[k]].record.id);
    loop.push_back(elements[node].record.id);
    if (loop.size() == 2)
        throw InputError(fmt::format("{}: drains into itself", elements[node].label()),
                         elements[node].parts("parent"));
    constexpr std::size_t shownLinks = 10;
    if (loop.size() > shownLinks)
        throw InputError(
            fmt::format(
                "{}: the elements {} -> ... form a loop of {} elements that never reaches the "
                "outfall",
                source, fmt::join(loop.begin(), loop.begin() + shownLinks, " -> "),
                loop.size() - 1),
            partsIn(source, 0, 0, "parent"));
    throw InputError(fmt::format("{}: the elements {} form a loop that never reaches the outfall",
                                 source, fmt::join(loop, " -> ")),
                     partsIn(source, 0, 0, "parent"));
}

std::vector<std::size_t> libraryParentFirst(const NetworkOrder &order)
{
    std::vector<std::size_t> walk;
    walk.reserve(order.parent.size());
    std::vector<std::size_t> pending;  // walked elements whose children are still to come
    std::vector<std::size_t> chain{order.outfall};
    for (;;) {
        for (std::size_t node : chain) {
            walk.push_back(node);
            pending.push_back(node);
        }
        // The last sibling walked is the innermost pending visit: its children come next.
        chain.clear();
        while (chain.empty() && !pending.empty()) {
            chain = order.children[pending.back()];
            pending.pop_back();
        }
        if (chain.empty())
            return walk;
    }
}

}  // namespace

std::size_t widestManhole(const NetworkOrder &order)
{
    std::size_t widest = order.outfall;
    for (std::size_t i = 0; i < order.children.size(); ++i)
        if (order.children[i].size() > order.children[widest].size())
            widest = i;
    return widest;
}

NetworkOrder checkNetwork(const std::vector<ElementInput> &elements, const std::string &source)
{
    if (elements.empty())
        throw InputError(fmt::format("{}: the network has no elements", source), partsIn(source));
    const IdIndex index = indexById(elements);

    NetworkOrder order;
    order.outfall = theOutfall(elements, source);
    order.parent.assign(elements.size(), noParent);
    order.children.resize(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!elements[i].parent)
            continue;
        const auto p = index.find(*elements[i].parent);
        if (p == index.end())
            throw InputError(fmt::format("{}: drains to element {}, which is not in the network",
                                         elements[i].label(), *elements[i].parent),
                             elements[i].parts("parent"));
        order.parent[i] = p->second;
        order.children[p->second].push_back(i);
    }

    // Breadth-first from the outfall: every element is added after its parent.
    std::vector<bool> reached(elements.size(), false);
    order.addition.push_back(order.outfall);
    reached[order.outfall] = true;
    for (std::size_t k = 0; k < order.addition.size(); ++k)
        for (std::size_t child : order.children[order.addition[k]]) {
            order.addition.push_back(child);
            reached[child] = true;
        }
    if (order.addition.size() != elements.size())
        reportLoop(elements, order.parent, reached, source);

    order.parentFirst = libraryParentFirst(order);
    return order;
}

}  // namespace zev::cli
