// The gravity sewer tree of a SWMM model as a zev project: junctions and the outfall as elements,
// conduits as their sewers with the sizes given, inverts from the offsets in either convention.
// What SWMM does not hold (catchments, rainfall, the outfall's ground, trench settings) is filled
// with placeholders, each named in the summary.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>
#include <string>
#include <vector>

#include "interchange/inp_read.hpp"
#include "project/project.hpp"

namespace zev::cli::swmm {

struct ImportedProject {
    Project project;
    std::size_t outfall = 0;  // index of the outfall element
    // What the user must replace before designing, one line each.
    std::vector<std::string> placeholders;
    // What was read in a way worth saying: units converted, outfall nodes taken as one.
    std::vector<std::string> notes;
    std::vector<std::pair<std::string, std::size_t>> notRead;
    FileId source;  // the model file
    // The record fields the import sets, written by name to the project file.
    std::vector<std::string_view> fields;
};

// The record fields the SWMM import sets: the manhole's ground and the sewer's geometry,
// roughness and loss; the catchment fields stay for the user to add.
inline constexpr std::array<std::string_view, 10> importedSewerFields{
    "shape",       "givenRise", "givenSpan", "length",   "slope",
    "invertGiven", "upInvert",  "lossCoeff", "manningN", "groundElev"};

// Throws InputError for a model zev cannot represent, naming each object that stands in the way.
ImportedProject projectOfModel(const ReadModel &read, const std::string &file);
ImportedProject importModel(const std::filesystem::path &file);

// The project as the text of a project file: every input field the import set, by its name.
std::string importedProjectText(const ImportedProject &imported);

// What the import made and which values are placeholders, for the user.
std::string importSummary(const std::string &model, const std::string &project,
                          const ImportedProject &imported);

}  // namespace zev::cli::swmm
