// The project with the assistant's changes, written for the engineer to keep: the project file as
// it was read, every key and value as it was, but the changed input fields of the changed elements.
// Elements that came from a CSV file are written into the project itself, with the changes.
#pragma once

#include <filesystem>

#include <nlohmann/json.hpp>

#include "project/project.hpp"

namespace zev::cli::assistant {

// `original` and `revised` hold the same elements in the same order. Throws InputError when the
// project file cannot be read again.
nlohmann::ordered_json revisedProjectJson(const std::filesystem::path &projectFile,
                                          const Project &original, const Project &revised);
// The same of the project file's text as read (`project`).
nlohmann::ordered_json revisedProjectJson(nlohmann::ordered_json project, const Project &original,
                                          const Project &revised);

}  // namespace zev::cli::assistant
