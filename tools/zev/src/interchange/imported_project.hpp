// What the imports from other programs share: the parameter block an imported network starts
// with, since no model or GIS holds zev's rainfall and trench settings, and the project file an
// import writes.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "project/project.hpp"

namespace zev::cli {

// A rainfall formula and settings of a common kind, to be replaced by the project's own; the
// tailwater is left at 0 ft for the import to set.
SystemParam placeholderSystem();
// The placeholder line that names them, for the import's summary.
std::string placeholderSystemText();

// The project as a project file: title, cover and plan data where set, every input of the
// parameter block, and per element its id, parent, name, plan point and the record fields named
// in `elementFields` (the sewer's fields left out for the outfall, which has no sewer). Throws
// OutputError.
void writeProjectFile(const std::filesystem::path &file, const Project &project,
                      std::span<const std::string_view> elementFields);

}  // namespace zev::cli
