// Exports of the calculation state and the parameter block.
#include "core/state.hpp"
#include "exports/fp_guard.hpp"
#include "zev.h"

using zev::exports::guarded;

extern "C" {

// Call this before zev_setSystemParam, not after: it releases the network and zeroes the parameter
// block, so parameters set earlier are lost.
ZEV_API(int32_t) zev_initialize(void) noexcept
{
    return guarded([] { return zev::core::initialize(); });
}

ZEV_API(int32_t) zev_finialize(void) noexcept
{
    return guarded([] { return zev::core::finalize(); });
}

ZEV_API(int32_t) zev_setSystemParam(const SystemParam *param) noexcept
{
    // The pointer must refer to a whole SystemParam. The block is copied, so later edits by the
    // host take effect only through another call.
    return guarded([=] { return zev::core::setSystemParam(param); });
}

ZEV_API(int32_t) zev_getSystemParam(SystemParam *param) noexcept
{
    return guarded([=] { return zev::core::getSystemParam(param); });
}

}  // extern "C"
