// The network tree: one node per element (a manhole and the sewer leaving it downstream), rooted
// at the outfall. Children of an element are the elements that drain into it, in the order the
// host added them.
//
// Cost: adding an element is O(1) on average (an id index finds the parent and refuses duplicates;
// each node remembers its last child, so appending does not walk the sibling chain). The walks in
// walk.hpp need no memory of their own: they thread the two link fields below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zev.h"

namespace zev::core {

struct ElementNode {
    ElementNode *parent;       // downstream element; nullptr for the root (outfall)
    ElementNode *nextSibling;  // next element draining into the same parent
    ElementNode *firstChild;   // first upstream element
    ElementNode *lastChild;    // last upstream element, so appending costs O(1)
    ElementNode *walkStack;    // link of a walk's explicit stack
    ElementNode *walkOrder;    // link of the order a walk has recorded
    ManholeSewer record;       // the host's 556 bytes, copied in whole

    bool isRoot() const { return parent == nullptr; }
};

// Open-addressing hash index from element id to node (linear probing, power-of-two capacity,
// at most half full).
class IdIndex {
public:
    ElementNode *find(std::int32_t id) const noexcept;
    // Makes room for `count` entries; false when the memory cannot be had (index unchanged).
    bool reserve(std::size_t count) noexcept;
    // Requires room (reserve) and an id not yet present.
    void insert(ElementNode *node) noexcept;
    // Calls release on every node held, then empties the index and frees its table.
    template <class Release> void releaseAll(Release release) noexcept
    {
        for (std::size_t i = 0; i < capacity_; ++i)
            if (slots_[i] != nullptr)
                release(slots_[i]);
        clear();
    }
    std::size_t size() const noexcept { return count_; }

private:
    void clear() noexcept;
    std::size_t slotOf(std::int32_t id) const noexcept;

    ElementNode **slots_ = nullptr;
    std::size_t capacity_ = 0;  // 0 or a power of two
    std::size_t count_ = 0;
};

// Result codes of building the network (the header's ZevResultCode says what each means).
enum BuildCode : std::int32_t {
    buildOk = ZEV_OK,
    buildRootAllocationFailed = ZEV_ROOT_ALLOCATION_FAILED,
    buildNullRecord = ZEV_NULL_RECORD,
    buildRootWithParent = ZEV_ROOT_WITH_PARENT,
    buildDuplicateId = ZEV_DUPLICATE_ID,
    buildUnknownParent = ZEV_UNKNOWN_PARENT,
    buildAllocationFailed = ZEV_ELEMENT_ALLOCATION_FAILED,
};

// Result codes of reading an element back.
enum LookupCode : std::int32_t {
    lookupOk = ZEV_OK,
    lookupEmptyNetwork = ZEV_EMPTY_NETWORK,
    lookupUnknownId = ZEV_UNKNOWN_ID,
};

class Network {
public:
    bool empty() const noexcept { return root_ == nullptr; }
    ElementNode *root() const noexcept { return root_; }
    std::size_t size() const noexcept { return index_.size(); }

    std::int32_t add(std::int32_t parentId, const ManholeSewer *record) noexcept;
    std::int32_t get(std::int32_t id, ManholeSewer *record) const noexcept;
    ElementNode *find(std::int32_t id) const noexcept { return index_.find(id); }

    // Frees every node and makes the network empty.
    void release() noexcept;

private:
    static ElementNode *newNode(ElementNode *parent, const ManholeSewer &record) noexcept;

    ElementNode *root_ = nullptr;
    IdIndex index_;
};

}  // namespace zev::core
