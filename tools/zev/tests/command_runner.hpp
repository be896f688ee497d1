// Runs the zev command as a user would, in a scratch folder, and captures what it says.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zev::test {

struct CommandRun {
    int exitCode;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the built zev with `args` in `folder`.
CommandRun runZev(const std::vector<std::string> &args, const std::filesystem::path &folder);

// A fresh, empty folder for one test, removed with it.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    const std::filesystem::path &path() const { return path_; }
    // Writes `text` to `name` inside the folder and returns its path.
    std::filesystem::path write(const std::string &name, const std::string &text) const;

private:
    std::filesystem::path path_;
};

std::string readText(const std::filesystem::path &file);

}  // namespace zev::test
