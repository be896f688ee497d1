// A small reader of SWMM input files for the tests, apart from the command's own: sections in
// the order met, each a list of rows of tokens, comments dropped, the ';' line above a row kept as
// its description. Enough to check every reference in a file and read numbers out of it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zev::test {

struct InpRow {
    std::vector<std::string> tokens;
    std::string description;
};

struct InpFile {
    std::vector<std::string> order;  // section names in the order they appear
    std::map<std::string, std::vector<InpRow>> sections;
    const std::vector<InpRow> &rows(const std::string &section) const;
    // The rows of `section` by their first token.
    std::map<std::string, std::vector<std::string>> byName(const std::string &section) const;
    std::string option(const std::string &key) const;  // "" when not set
};

InpFile readInpSections(const std::string &text);

}  // namespace zev::test
