// A design project as the host holds it: the parameter block and the elements, each with the id
// of the element it drains to, in the order the project lists them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "zev.h"

namespace zev::cli {

struct ElementInput {
    ManholeSewer record;                 // inputs set, results zero
    std::optional<std::int32_t> parent;  // downstream element's id; none for the outfall
    std::string label;                   // names the element and where it was read, for messages
    std::string where;                   // where it was read in its file: "line 5"
};

struct Project {
    std::string title;  // for table and plot headings; may be empty
    SystemParam system;
    std::vector<ElementInput> elements;
};

// Reads a project file. The elements come from its "elements" array or from the CSV file its
// "elementsCsv" names (relative to the project file, inside its folder), or from `elementsCsv`
// when that is given, in which case the project must not list elements of its own.
// Throws InputError.
Project loadProject(const std::filesystem::path &file,
                    const std::optional<std::filesystem::path> &elementsCsv = std::nullopt);

}  // namespace zev::cli
