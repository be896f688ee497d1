// The PDF's navigation: named destinations over a section's heading or a figure, the bookmarks
// (the outline) that lead to them, and links to them from the contents. Each destination is
// named by the section's or figure's id.
#pragma once

#include <functional>
#include <string>

#include <cairo.h>

namespace zev::cli::reporting::pdf {

// Draws with `draw` inside the destination named `id`.
void destination(cairo_t *cr, const std::string &id, const std::function<void()> &draw);
// Draws with `draw` inside a link to the destination named `id`.
void link(cairo_t *cr, const std::string &id, const std::function<void()> &draw);

// A bookmark at the top of the outline, open; returns it, for the bookmarks under it.
int sectionBookmark(cairo_surface_t *surface, const std::string &title, const std::string &id);
// A bookmark under `parent`.
void figureBookmark(cairo_surface_t *surface, int parent, const std::string &caption,
                    const std::string &id);

}  // namespace zev::cli::reporting::pdf
