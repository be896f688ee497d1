// Jobs run at once, each on its own thread: the outputs of one run are written side by side.
#pragma once

#include <functional>
#include <vector>

namespace zev::cli {

// Runs every job at once, each on its own thread, and raises the first failure once all are done.
// A job that gets no thread (a memory limit) runs on this one.
void runTogether(const std::vector<std::function<void()>> &jobs);

}  // namespace zev::cli
