// Pipe materials and their Manning's roughness: the table shipped with zev, a project's own
// entries in place of or beside it, and the "material" of an element, which sets its manningN.
//
//   project level: "materials": { "extend" | "replace": [ { "name": "RCP", "manningN": 0.013,
//                                                             "source": "..." }, ... ] }
//   per element:   "material": a name of the table, compared as element names are (NFC)
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "project/field_values.hpp"
#include "project/project.hpp"

namespace zev::cli {

// The project key; the element key is materialFieldName (field_values.hpp).
inline constexpr std::string_view materialsKeyName = "materials";

// The materials shipped with zev, each with the design value of n and where it comes from.
std::span<const Material> shippedMaterials();

// The material named `name` in `table` (compared in normalization form C), or nullptr.
const Material *findMaterial(std::span<const Material> table, std::string_view name);

// The project's "materials" object, read as a document tree: the shipped table extended by its
// entries (an entry named as a shipped material takes that material's place) or replaced by
// them. `label` places the object in messages. Throws InputError.
std::vector<Material> projectMaterials(const nlohmann::json &materials, const std::string &label,
                                       const MessageParts &parts);

// Sets the manningN of `element` from its material in `table`, where it names one. Refuses a
// name the table does not hold (with the nearest name) and a manningN given beside a material
// whose n differs. Throws InputError.
void applyMaterial(ElementInput &element, std::span<const Material> table);

// Whether any element of `project` names a material: the outputs show a material column then.
bool anyMaterial(const Project &project);

}  // namespace zev::cli
