// Text on the PDF page through one Pango layout: a text is measured at a size, weight and width,
// then shown where it goes. Sizes and places in pt.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include <pango/pangocairo.h>

#include "drawing/plot_canvas.hpp"

namespace zev::cli::reporting::pdf {

class PdfText {
public:
    explicit PdfText(cairo_t *cr);

    // Lays out `text` `width` pt wide (unwrapped when negative), in the fixed-width face when
    // `fixed`; returns its size in pt.
    std::pair<double, double> measure(const std::string &text, double size, bool bold,
                                      double width, bool fixed = false);
    // Shows the layout last measured with its top left at (x, y).
    void show(double x, double y, Color color);
    // Aligns the lines of the layout last measured: right for numbers, left for words.
    void alignRight(bool right);
    // Shows `line`, its cells apart by tabs, on the tab stops `tabs`, its top left at (x, y).
    void showTabbed(const std::string &line, double size, PangoTabArray *tabs, double x, double y,
                    Color color);

private:
    void setFont(double size, bool bold, bool fixed = false);

    cairo_t *cr_;
    std::unique_ptr<PangoLayout, decltype(&g_object_unref)> layout_;
};

}  // namespace zev::cli::reporting::pdf
