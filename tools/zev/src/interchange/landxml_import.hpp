// A LandXML pipe network read back into a zev project: each Struct an element, each Pipe the
// sewer of the structure it starts from, with the sizes given (CircPipe, RectPipe), the inverts
// of the Invert elements, Manning's n, the plan coordinates of the Centers, all in ft and in as
// the records hold them, whatever units the file states. What a zev network cannot hold (a
// structure with two pipes leaving it, several outfalls, egg and elliptic pipes, channels,
// points by reference) is refused, naming the element and its line; what LandXML does not hold
// (catchments, rainfall, the design settings) is left for the user, each listed as a placeholder.
//
// The parser reads no external entity, no DTD and nothing from the network; a document with a
// DOCTYPE is refused. Files are bounded in size as a project file is (maxInputBytes).
#pragma once

#include <filesystem>

#include "base/input_file.hpp"
#include "interchange/swmm_import.hpp"

namespace zev::cli::landxml {

// Throws InputError, "file:line: ..." where the fault has a place.
swmm::ImportedProject readLandXml(ByteSource &source);
swmm::ImportedProject importLandXml(const std::filesystem::path &file);

}  // namespace zev::cli::landxml
