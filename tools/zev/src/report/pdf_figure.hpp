// A figure on the PDF pages: as large as the page allows at its aspect, its caption under it.
#pragma once

#include "report/pdf_pages.hpp"
#include "report/report_document.hpp"

namespace zev::cli::reporting::pdf {

// The figure alone on its page when `ownPage`, then bookmarked under the section's `outline`.
void drawFigure(PdfPages &pages, const Figure &g, int outline, bool ownPage);

}  // namespace zev::cli::reporting::pdf
