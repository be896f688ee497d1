// Drawing of a hydraulic profile with cairo: ground, sewer invert and crown, HGL and EGL, the
// manholes with their ids; distance from the outfall (ft) across, elevation (ft) up.
#pragma once

#include "base/output_file.hpp"
#include "drawing/profile_path.hpp"

typedef struct _cairo cairo_t;  // cairo.h, for the hosts that draw a profile on their own surface

namespace zev::cli {

struct PlotSize {
    int width;  // px for PNG, pt for SVG
    int height;
};

// The profile drawn on `cr` over the area (0, 0) to `size`, in its device units.
void drawProfile(cairo_t *cr, const Profile &profile, PlotSize size);

// Both throw OutputError when the file cannot be written.
void writeProfileSvg(const Profile &profile, OutputFile &out, PlotSize size);
void writeProfilePng(const Profile &profile, OutputFile &out, PlotSize size);

}  // namespace zev::cli
