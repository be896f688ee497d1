// Element files in CSV, as a spreadsheet exports them: a header row of ManholeSewer input field
// names (and "parent"), then one element per row; RFC 4180 quoting; an empty cell leaves the field
// unset (an empty "parent" marks the outfall). Read as a stream: a row is checked and turned into
// an element as soon as it ends, and no more than one row is held at a time.
#pragma once

#include <vector>

#include "base/input_file.hpp"
#include "project/project.hpp"

namespace zev::cli {

// Appends the elements of `source` to `elements`. Throws InputError, with the line (and column of
// malformed CSV) where the file goes wrong.
void readElementsCsv(ByteSource &source, std::vector<ElementInput> &elements);

}  // namespace zev::cli
