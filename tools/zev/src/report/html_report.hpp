// The report as one self-contained HTML file: inline CSS and SVG, no script and no reference to
// anything outside the file; sections start on a new printed page, wide ones on landscape pages;
// tables carry their units in a second heading row, so that they paste into a spreadsheet whole.
#pragma once

#include <string>

#include "report/report_document.hpp"

namespace zev::cli::reporting {

std::string htmlReport(const Document &document);

// An SVG rendering of `figure`, `width` pt wide, with every id prefixed by `idPrefix` so that
// several can stand in one document. Without the XML declaration, ready to be inlined.
std::string figureSvg(const Figure &figure, double width, const std::string &idPrefix);

}  // namespace zev::cli::reporting
