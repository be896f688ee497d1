// The unit prices of a project's cost estimate, local figures the engineer gives:
//
//   "costs": { "pipe": [ { "material": "RCP", "sizeIn": 18, "perFt": 85.0 }, ... ],
//              "excavationPerCuYd": 32.0,
//              "manholeEach": 4200.0   or   "manholes": [ { "upToFt": 8, "each": 3800.0 }, ...,
//                                                        { "each": 6500.0 } ],
//              "contingencyPercent": 10 }
//
// Every key may be left out; what has no price is estimated by its quantity alone.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/errors.hpp"
#include "project/project.hpp"

namespace zev::cli {

inline constexpr std::string_view costsKeyName = "costs";

// The prices of the project's "costs" object, its pipe materials named in `materials` (empty: the
// shipped table). `label` places the object in messages. Throws InputError.
UnitPrices unitPrices(const nlohmann::json &costs, std::span<const Material> materials,
                      const std::string &label, const MessageParts &parts);

}  // namespace zev::cli
