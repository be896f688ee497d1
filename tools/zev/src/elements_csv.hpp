// Element files in CSV, as a spreadsheet exports them: a header row of ManholeSewer input field
// names (and "parent"), then one element per row; RFC 4180 quoting; an empty cell leaves the field
// unset (an empty "parent" marks the outfall).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "project.hpp"

namespace zev::cli {

// Throws InputError, with the line and column of malformed CSV.
std::vector<ElementInput> readElementsCsv(const std::filesystem::path &file);

// The elements in `text`, read as the CSV file `fileName`.
std::vector<ElementInput> parseElementsCsv(const std::string &text, const std::string &fileName);

}  // namespace zev::cli
