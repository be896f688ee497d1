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
// The same project file as text.
std::string projectFileText(const Project &project,
                            std::span<const std::string_view> elementFields);

// The longest title an import keeps, in bytes: a heading's worth; a longer first line of a
// model's title is cut (at a character's end) and the summary says so.
inline constexpr std::size_t longestImportedTitle = 1000;
// The title cut to longestImportedTitle bytes, or as it stands; `cut` set when it was cut.
std::string importedTitle(std::string_view title, bool &cut);

}  // namespace zev::cli
