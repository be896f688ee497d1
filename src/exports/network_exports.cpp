// Exports of network building and of the four network analyses.
#include "core/state.hpp"
#include "exports/fp_guard.hpp"
#include "network/analyses.hpp"
#include "zev.h"

using zev::core::state;
using zev::exports::guarded;

extern "C" {

// A parent has to be in the network before its children, so hosts add from the outfall upstream;
// an unknown parent and a duplicate id each have their own result code. The record is copied, so
// the host may reuse its buffer.
ZEV_API(int32_t) zev_addManholeSewer(int32_t parentId, const ManholeSewer *record) noexcept
{
    return guarded([=] { return state().network.add(parentId, record); });
}

ZEV_API(int32_t) zev_getManholeSewer(int32_t id, ManholeSewer *record) noexcept
{
    return guarded([=] { return state().network.get(id, record); });
}

ZEV_API(int32_t) zev_calcLocalContrib(void) noexcept
{
    return guarded([] { return zev::network::calcLocalContributions(state()); });
}

ZEV_API(int32_t) zev_sizeSewers(void) noexcept
{
    // Walks write their links into the nodes themselves, so overlapping walks would corrupt each
    // other's order. The guard covers floating-point settings, not the shared state.
    return guarded([] { return zev::network::sizeSewers(state()); });
}

ZEV_API(int32_t) zev_calcBackwater(void) noexcept
{
    return guarded([] { return zev::network::calcBackwater(state()); });
}

ZEV_API(int32_t) zev_calcExcavaton(void) noexcept
{
    return guarded([] { return zev::network::calcExcavation(state()); });
}

}  // extern "C"
