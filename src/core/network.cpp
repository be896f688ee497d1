/*
 * Keeps a tree of elements, linked by parent, child and sibling pointers, beside an
 * open-addressing hash table that finds nodes by id. Adding checks the request, obtains memory for
 * node and table, then links the node last among its parent's children. Tree and table point at
 * the same nodes, so both must change together. A failed add leaves the elements as they were,
 * though the table may have grown.
 */
#include "core/network.hpp"

#include <cstring>

#include "core/allocation.hpp"

namespace zev::core {

// ---- IdIndex -----------------------------------------------------------------------------------

std::size_t IdIndex::slotOf(std::int32_t id) const noexcept
{
    // Fibonacci hashing spreads consecutive ids, the usual case, over the table.
    const std::uint64_t key = static_cast<std::uint32_t>(id);
    // Masking with capacity_ - 1 yields a valid slot only because the capacity is a power of two:
    // 16 at first, then doubled.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & (capacity_ - 1);
}

ElementNode *IdIndex::find(std::int32_t id) const noexcept
{
    if (capacity_ == 0)
        return nullptr;
    // Linear probing that wraps at the end; a null slot proves the id absent. The loop ends
    // because reserve leaves at least half the slots empty.
    for (std::size_t i = slotOf(id);; i = (i + 1) & (capacity_ - 1)) {
        ElementNode *node = slots_[i];
        if (node == nullptr)
            return nullptr;
        if (node->record.id == id)
            return node;
    }
}

bool IdIndex::reserve(std::size_t count) noexcept
{
    std::size_t capacity = capacity_ == 0 ? 16 : capacity_;
    // Keeps the table at most half full: 8 entries fit in 16 slots, but a ninth gives 18 > 16 and
    // doubles it to 32.
    while (count * 2 > capacity)
        capacity *= 2;
    if (capacity == capacity_)
        return true;

    auto *slots = static_cast<ElementNode **>(allocateBytes(capacity * sizeof(ElementNode *)));
    if (slots == nullptr)
        return false;
    std::memset(slots, 0, capacity * sizeof(ElementNode *));

    ElementNode **oldSlots = slots_;
    const std::size_t oldCapacity = capacity_;
    slots_ = slots;
    capacity_ = capacity;
    // insert counts every node again, and the new mask can send a node to a different slot, so the
    // old array cannot simply be copied.
    count_ = 0;
    for (std::size_t i = 0; i < oldCapacity; ++i)
        if (oldSlots[i] != nullptr)
            insert(oldSlots[i]);
    releaseBytes(oldSlots);
    return true;
}

// Needs room from an earlier reserve and an id not yet present; it checks neither, and a full
// table would keep it probing forever.
void IdIndex::insert(ElementNode *node) noexcept
{
    std::size_t i = slotOf(node->record.id);
    while (slots_[i] != nullptr)
        i = (i + 1) & (capacity_ - 1);
    slots_[i] = node;
    ++count_;
}

void IdIndex::clear() noexcept
{
    releaseBytes(slots_);
    slots_ = nullptr;
    capacity_ = 0;
    count_ = 0;
}

// ---- Network -----------------------------------------------------------------------------------

ElementNode *Network::newNode(ElementNode *parent, const ManholeSewer &record) noexcept
{
    auto *node = static_cast<ElementNode *>(allocateBytes(sizeof(ElementNode)));
    if (node == nullptr)
        return nullptr;
    node->parent = parent;
    node->nextSibling = nullptr;
    node->firstChild = nullptr;
    node->lastChild = nullptr;
    node->walkStack = nullptr;
    node->walkOrder = nullptr;
    std::memcpy(&node->record, &record, sizeof(ManholeSewer));
    return node;
}

std::int32_t Network::add(std::int32_t parentId, const ManholeSewer *record) noexcept
{
    if (root_ == nullptr) {
        if (parentId != 0)
            return buildRootWithParent;
        // Copying from a null record would crash the host; refuse it as for a non-empty network.
        if (record == nullptr)
            return buildNullRecord;
        // The node first: a refused outfall must leave the empty network holding no memory.
        ElementNode *node = newNode(nullptr, *record);
        if (node == nullptr)
            return buildRootAllocationFailed;
        if (!index_.reserve(1)) {
            releaseBytes(node);
            return buildRootAllocationFailed;
        }
        index_.insert(node);
        root_ = node;
        return buildOk;
    }

    if (record == nullptr)
        return buildNullRecord;
    if (index_.find(record->id) != nullptr)
        return buildDuplicateId;
    // This pointer survives the reserve below, since growing the table moves only slot pointers,
    // not nodes.
    ElementNode *parent = index_.find(parentId);
    if (parent == nullptr)
        return buildUnknownParent;
    // Room in the index first, so that nothing can fail once the node is linked in.
    if (!index_.reserve(index_.size() + 1))
        return buildAllocationFailed;
    ElementNode *node = newNode(parent, *record);
    if (node == nullptr)
        return buildAllocationFailed;

    if (parent->firstChild == nullptr)
        parent->firstChild = node;
    else
        parent->lastChild->nextSibling = node;
    parent->lastChild = node;
    index_.insert(node);
    return buildOk;
}

std::int32_t Network::get(std::int32_t id, ManholeSewer *record) const noexcept
{
    if (root_ == nullptr)
        return lookupEmptyNetwork;
    const ElementNode *node = index_.find(id);
    if (node == nullptr)
        return lookupUnknownId;
    std::memcpy(record, &node->record, sizeof(ManholeSewer));
    return lookupOk;
}

void Network::release() noexcept
{
    // Every node is in the index, so freeing through it needs no walk of the tree.
    index_.releaseAll([](ElementNode *node) { releaseBytes(node); });
    // A null root makes get report an empty network and the next add start a new tree.
    root_ = nullptr;
}

}  // namespace zev::core
