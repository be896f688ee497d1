// What an imported element is called: its id and its name, from what zev wrote in a node's
// description when the model came from zev, else from the node's own name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "interchange/swmm_import_tree.hpp"
#include "interchange/swmm_model.hpp"

namespace zev::cli::swmm {

// Per node, the id of its element; every node of the outfall bears the outfall's.
std::vector<std::int32_t> elementIds(const SewerTree &t);

// A junction's name: as zev wrote it in the description, when the node still bears it, else
// the node's own name unless that is just the id.
std::string junctionName(const Node &node, std::int32_t id);

// The outfall's name, empty when it would be just its id `id`.
std::string outfallName(const Model &m, const SewerTree &t, std::int32_t id);

}  // namespace zev::cli::swmm
