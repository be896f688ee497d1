// A table on the PDF pages: set at the largest size at which it fits across the page, its heading
// repeated on every page it runs onto, the rows striped, the legend under it.
#pragma once

#include "report/pdf_pages.hpp"
#include "report/report_document.hpp"

namespace zev::cli::reporting::pdf {

void drawTable(PdfPages &pages, const Table &t);

// The width of the table set at the tables' largest size, pt: wider than a page's text, the
// table is set smaller.
double tableWidth(PdfText &text, const Table &t);

}  // namespace zev::cli::reporting::pdf
