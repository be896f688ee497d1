// The report as PDF through cairo, its text laid out by Pango: letter pages, landscape ones for the
// wide sections (computation sheet, plan, profiles), a bookmark per section and per profile, the
// contents on the first page linked to the sections, table headings repeated on every page.
#pragma once

#include "base/output_file.hpp"
#include "report/report_document.hpp"

namespace zev::cli::reporting {

// Throws OutputError when the file cannot be written.
void writePdfReport(const Document &document, OutputFile &out);

}  // namespace zev::cli::reporting
