// A project edited element by element and key by key, by the rules of a project file: an element
// is an entry of "elements" read by the project reader itself, and top-level keys are read as
// a project file holding them.
#pragma once

#include <cstddef>
#include <string_view>

#include "session/project_session.hpp"

namespace zev::cli {

// Adds the element `entry` gives (a JSON object) after the last; returns its index.
// Throws InputError; the project is then as it was.
std::size_t addElement(ProjectSession &session, std::string_view entry);

// Changes the keys `fields` names (a JSON object; null removes a key) of the element at `index`.
void setElement(ProjectSession &session, std::size_t index, std::string_view fields);

void removeElement(ProjectSession &session, std::size_t index);

// Changes top-level keys: "title", "system" (field by field), "storms", "designStorm", "checks",
// "project", "engineer", "license", "firm", "date", "crs", "revisions".
void updateProject(ProjectSession &session, std::string_view fields);

}  // namespace zev::cli
