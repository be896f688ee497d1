// Reading an EPA SWMM 5 input file as SWMM reads it: sections in any order, names in any case of
// the section keywords, ';' starting a comment anywhere on a line, a token in double quotes
// holding spaces. A comment line of one ';' just above an item is that item's description, as
// SWMM's interface writes it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/input_file.hpp"
#include "interchange/swmm_model.hpp"

namespace zev::cli::swmm {

struct ReadModel {
    Model model;
    // Sections the model has that a zev project does not take (subcatchments, rain gages, ...),
    // with the number of items in each, in the order met.
    std::vector<std::pair<std::string, std::size_t>> notRead;
    FileId source;  // the file read, so that an output cannot replace it
    // What was read in a way worth saying (line ends of an older editor).
    std::vector<std::string> notes;
};

// Throws InputError naming the file, the line and the item ("model.inp:9: [CONDUITS] C1: ..."),
// and for text that is not UTF-8, the line and column of the first byte that is not.
ReadModel readInp(const std::string &text, const std::string &file);
ReadModel readInpFile(const std::filesystem::path &file);

}  // namespace zev::cli::swmm
