// The rows of a CSV file as libcsv reads them, each with the line it starts on, for readers that
// interpret rows by their first cell rather than by a header of columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/input_file.hpp"

namespace zev::cli::rainfall {

struct CsvRow {
    std::uint32_t line;              // from 1, where the row's first cell ends
    std::vector<std::string> cells;  // as libcsv gives them: unquoted, outer spaces removed
};

// What a file of the kind read may hold; beyond it the file is refused.
struct CsvLimits {
    std::uint64_t largestBytes;
    std::size_t longestCell;  // bytes
    std::string_view kind;    // "a point precipitation-frequency estimate", for the message
};

// The rows of `source` that hold anything but spaces, in order; a byte-order mark at the start is
// passed over, line ends may be LF or CRLF. Throws InputError, "file:line:column:" first, for
// malformed CSV, a cell longer than the limit, or a file larger than it.
std::vector<CsvRow> csvRows(ByteSource &source, const CsvLimits &limits);

// `cell` without the spaces, tabs and line ends around it.
std::string_view trimmedCell(std::string_view cell);

}  // namespace zev::cli::rainfall
