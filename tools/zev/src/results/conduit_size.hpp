// A conduit's size as the engineer reads it, in inches: rise x span of a box, the diameter of a
// circle, which the library takes as the mean of rise and span.
#pragma once

#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "zev.h"

namespace zev::cli {

inline std::string conduitSizeText(std::int32_t shape, double riseIn, double spanIn)
{
    if (shape == ZEV_SHAPE_BOX)
        return fmt::format("{:g}x{:g}", riseIn, spanIn);
    return fmt::format("{:g}", ZEV_CIRCLE_DIAMETER(riseIn, spanIn));
}

}  // namespace zev::cli
