// Plan data of a project: the engineer's names for the manholes, their coordinates (ft) and what
// the report's cover says (project, engineer, license, firm, date, revisions, coordinate system),
// and the limits of the report's checks. The host reads these; the library's records do not hold
// them.
//
//   project level: "project", "engineer", "license", "firm", "date" (text),
//                  "revisions": [ { "number", "date", "description" (text) }, ... ],
//                  "crs" (EPSG code: 2263 or "EPSG:2263"),
//                  "checks": { "minCover": ft, "hglFreeboard": ft, "minVelocity": ft/s,
//                              "maxVelocity": ft/s }
//   per element:   "name" (text), "x", "y" (ft, both or neither; every element or none)
#pragma once

#include <array>
#include <string>
#include <string_view>

#include <cstdint>
#include <optional>

#include "base/errors.hpp"
#include "project/field_values.hpp"
#include "project/project.hpp"

namespace zev::cli {

// The element keys beside the record's own field names.
inline constexpr std::string_view nameFieldName = "name";
inline constexpr std::string_view xFieldName = "x";
inline constexpr std::string_view yFieldName = "y";
inline constexpr std::array<std::string_view, 11> elementExtraNames{parentFieldName,
                                                                   nameFieldName,
                                                                   xFieldName,
                                                                   yFieldName,
                                                                   soilGroupFieldName,
                                                                   imperviousnessFieldName,
                                                                   inletTimeFieldName,
                                                                   elementFieldAliases[0].plain,
                                                                   elementFieldAliases[1].plain,
                                                                   materialFieldName,
                                                                   tailwaterFieldName};

// The project-level keys of plan data.
inline constexpr std::array<std::string_view, 8> planProjectKeys{
    "project", "engineer", "date", "crs", "checks", "license", "firm", "revisions"};

// The project-level plan data, one key at a time as the loader meets it; `label` places the value
// in messages and `parts` part by part (the key is set in them). Each throws InputError.
// "project", "engineer", "license", "firm", "date" and the texts of a revision: text without
// control characters or bidirectional overrides.
std::string checkedProjectText(std::string_view key, std::string text, const std::string &label,
                               MessageParts parts = {});
// "crs": an EPSG code, positive and within 32 bits, as a number or as "EPSG:<digits>"; none when
// the value is not one (the loader then refuses it with crsRule()).
std::optional<std::int32_t> crsFromNumber(std::int64_t code);
std::optional<std::int32_t> crsFromText(std::string_view text);
std::string crsRule();
// One key of "checks": a known limit and a finite number of 0 or more, or for "freeboardOn" the
// word "hgl" or "egl" (`value` none when the value is not a number, `word` none when it is not a
// string; `shownValue` renders it for the message).
void setCheckLimit(CheckLimits &limits, std::string_view key, std::optional<double> value,
                   std::optional<std::string_view> word, std::string_view shownValue,
                   const std::string &label, MessageParts parts = {});
// How many keys "checks" knows.
std::size_t checkLimitCount();
// The limits taken together, once "checks" is read.
void checkLimitsConsistent(const CheckLimits &limits, const std::string &file);

// A name as the engineer may give it: at most 40 characters under the rules of nameFault()
// (name_rules.hpp). Returns it; throws InputError naming `label` (and `parts`, with "name").
std::string checkedElementName(std::string_view name, const std::string &label,
                               MessageParts parts = {});

// The elements taken together: names unique (compared in normal form C), coordinates on every
// element or on none. Throws InputError.
void checkElementPlanData(const Project &project);

// True when every element has coordinates (the plan can be drawn to scale).
bool hasPlanCoordinates(const Project &project);

// How the element is named wherever it is shown: its name, else "MH <id>" (the outfall's too).
std::string elementName(const ElementInput &e);
// Its name, else its id: the short form for table cells.
std::string elementTag(const ElementInput &e);

}  // namespace zev::cli
