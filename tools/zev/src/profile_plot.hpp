// Drawing of a hydraulic profile with cairo: ground, sewer invert and crown, HGL and EGL, the
// manholes with their ids; distance from the outfall (ft) across, elevation (ft) up.
#pragma once

#include "output_file.hpp"
#include "profile_path.hpp"

namespace zev::cli {

struct PlotSize {
    int width;   // px for PNG, pt for SVG
    int height;
};

// Both throw OutputError when the file cannot be written.
void writeProfileSvg(const Profile &profile, OutputFile &out, PlotSize size);
void writeProfilePng(const Profile &profile, OutputFile &out, PlotSize size);

}  // namespace zev::cli
