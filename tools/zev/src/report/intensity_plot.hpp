// The intensity-duration curve in force, from 5 to 120 min, through the library's own intensity
// formula or table, with each sewer's design duration and intensity marked on it.
#pragma once

#include <vector>

#include "zev.h"

typedef struct _cairo cairo_t;

namespace zev::cli::reporting {

// in/hr at `minutes` by the relation `system` selects.
double intensityAt(const SystemParam &system, double minutes);

struct DesignPoint {
    double duration;   // min
    double intensity;  // in/hr
};

void drawIntensityCurve(cairo_t *cr, const SystemParam &system,
                        const std::vector<DesignPoint> &designs, double width, double height);

}  // namespace zev::cli::reporting
