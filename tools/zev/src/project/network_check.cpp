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

std::vector<std::size_t> theOutfalls(const std::vector<ElementInput> &elements,
                                     const std::string &source)
{
    std::vector<std::size_t> outfalls;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (!elements[i].parent)
            outfalls.push_back(i);
    if (outfalls.empty())
        throw InputError(fmt::format("{}: no outfall: every element names a parent, and an "
                                     "outfall is an element without \"parent\"",
                                     source),
                         partsIn(source, 0, 0, "parent"));
    return outfalls;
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

void appendLibraryParentFirst(const NetworkOrder &order, std::size_t outfall,
                              std::vector<std::size_t> &walk)
{
    std::vector<std::size_t> pending;  // walked elements whose children are still to come
    std::vector<std::size_t> chain{outfall};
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
            return;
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
    order.outfalls = theOutfalls(elements, source);
    order.outfall = order.outfalls.front();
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

    // Breadth-first from each outfall in turn: every element is added after its parent.
    std::vector<bool> reached(elements.size(), false);
    order.tree.assign(elements.size(), 0);
    order.addition.reserve(elements.size());
    for (std::size_t t = 0; t < order.outfalls.size(); ++t) {
        const std::size_t first = order.addition.size();
        order.addition.push_back(order.outfalls[t]);
        for (std::size_t k = first; k < order.addition.size(); ++k) {
            const std::size_t node = order.addition[k];
            reached[node] = true;
            order.tree[node] = t;
            for (std::size_t child : order.children[node])
                order.addition.push_back(child);
        }
    }
    if (order.addition.size() != elements.size())
        reportLoop(elements, order.parent, reached, source);

    order.parentFirst.reserve(elements.size());
    for (std::size_t outfall : order.outfalls)
        appendLibraryParentFirst(order, outfall, order.parentFirst);
    return order;
}

}  // namespace zev::cli
