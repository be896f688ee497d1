// The two orders in which the analyses visit the network.
//
// Parent-first: visit(n) = process n; visit(n's next sibling); visit(n's first child). Every
// element comes after its parent. For a root R with children A then B, and C draining into A, the
// order is R, A, B, C: a whole sibling chain is processed before the children of any of its
// members, and the children of the later siblings come first (B's upstream elements before A's).
//
// Upstream-first: visit(n) = visit(n's first child); visit(n's next sibling); process n. Every
// element comes after all elements upstream of it; for the same tree the order is C, B, A, R. It
// is exactly the parent-first order reversed.
//
// Neither walk recurses: a network may hold a chain or a star of millions of elements. The
// parent-first walk keeps its pending sibling chains on a stack threaded through the nodes'
// walkStack links; the upstream-first walk records the parent-first order backwards through the
// walkOrder links and then processes along it. Neither allocates.
//
// Processing returns a code; the first nonzero code ends the walk and is returned unchanged.
#pragma once

#include <cstdint>

#include "core/network.hpp"

namespace zev::core {

namespace detail {

// Runs `visit` on every node in parent-first order; stops early when it returns false.
template <class Visit> void forEachParentFirst(ElementNode *root, Visit &&visit)
{
    ElementNode *stack = nullptr;  // members of processed chains whose children are pending
    ElementNode *chain = root;
    for (;;) {
        for (ElementNode *node = chain; node != nullptr; node = node->nextSibling) {
            if (!visit(*node))
                return;
            node->walkStack = stack;
            stack = node;
        }
        // The last sibling pushed is the innermost pending visit: its children come next.
        chain = nullptr;
        while (chain == nullptr && stack != nullptr) {
            chain = stack->firstChild;
            stack = stack->walkStack;
        }
        if (chain == nullptr)
            return;
    }
}

}  // namespace detail

template <class Process> std::int32_t walkParentFirst(ElementNode *root, Process &&process)
{
    std::int32_t code = 0;
    detail::forEachParentFirst(root, [&](ElementNode &node) {
        code = process(node);
        return code == 0;
    });
    return code;
}

template <class Process> std::int32_t walkUpstreamFirst(ElementNode *root, Process &&process)
{
    ElementNode *order = nullptr;  // parent-first order, most recent first
    detail::forEachParentFirst(root, [&](ElementNode &node) {
        node.walkOrder = order;
        order = &node;
        return true;
    });
    for (ElementNode *node = order; node != nullptr; node = node->walkOrder)
        if (const std::int32_t code = process(*node); code != 0)
            return code;
    return 0;
}

}  // namespace zev::core
