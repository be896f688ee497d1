// A cell of the CSV files the host writes (design results, profiles), as spreadsheets read them:
// quoted where RFC 4180 needs it, and a text that a spreadsheet would take for a formula made
// plain text.
#pragma once

#include <string>
#include <string_view>

namespace zev::cli {

// `text` as one CSV cell. A text that begins with '=', '+', '@', a tab or a carriage return, or
// with '-' without being a number, gets a leading "'" so that a spreadsheet shows it instead of
// evaluating it (a name such as "=HYPERLINK(...)" would otherwise run as a formula); the cell is
// quoted, its quotes doubled, when it holds a comma, a quote or a line end.
std::string csvCell(std::string_view text);

}  // namespace zev::cli
