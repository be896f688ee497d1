// The look of the PDF report: letter and tabloid pages and their margins, the typeface and its body
// size, and the colours every part of the page shares. Sizes in pt.
#pragma once

#include "drawing/plot_canvas.hpp"

namespace zev::cli::reporting::pdf {

constexpr double letterShort = 612.0;   // pt, 8.5 in
constexpr double letterLong = 792.0;    // pt, 11 in
constexpr double tabloidShort = 792.0;  // pt, 11 in
constexpr double tabloidLong = 1224.0;  // pt, 17 in
constexpr double margin = 40.0;         // pt
constexpr double footerHeight = 18.0;   // pt
constexpr const char *fontFamily = "DejaVu Sans";
constexpr const char *fixedFontFamily = "DejaVu Sans Mono";  // equations and procedures
constexpr double bodySize = 9.5;  // pt

constexpr Color ink{0.10, 0.10, 0.10};
constexpr Color accent{0.10, 0.31, 0.61};
constexpr Color rule{0.72, 0.72, 0.72};

}  // namespace zev::cli::reporting::pdf
