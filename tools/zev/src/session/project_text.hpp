// A project as a project file again, in the file's own keys: for the project output of an edited
// project, the revised project of one read from memory, and an element's entry.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "project/project.hpp"

namespace zev::cli {

// The element as an entry of "elements": "id", "parent", every input field given (those that are
// not zero, and always those a sewer needs), "name", "x" and "y", "soilGroup" and
// "imperviousness".
nlohmann::ordered_json elementJson(const ElementInput &e);

// The storm as an entry of "storms": its name, return period, intensity relation as figures and
// its tailwater where it has one.
nlohmann::ordered_json stormJson(const Storm &s);

// The project as a project file: `text` itself (parsed) when it is the project's text as read and
// not edited since; else every key the project holds.
nlohmann::ordered_json projectJson(const Project &project, const std::string &text);

}  // namespace zev::cli
