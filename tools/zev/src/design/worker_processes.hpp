// Work shared among worker processes. libzev holds one network per process, so designs that run
// at the same time need processes of their own: each worker is a fork of this process (it holds
// the project as the parent does), runs the tasks it is handed one at a time and sends each
// task's answer back through a pipe; the parent hands out the next task as an answer arrives.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace zev::cli {

// The processors this process may run on; at least 1.
std::size_t availableCores();

// Runs tasks 0 .. count-1 in up to `jobs` workers: `task(i)` in a worker gives the bytes that
// `answer(i, bytes)` receives in this process, in the order they arrive. False when the build or
// the system has no worker processes (the WebAssembly build, no fork left): the caller then runs
// the tasks itself. A worker that dies or answers in part is a DesignError here; `answer` may
// throw, and the workers are then stopped.
bool runInWorkers(std::size_t count, std::size_t jobs,
                  const std::function<std::string(std::size_t)> &task,
                  const std::function<void(std::size_t, const std::string &)> &answer);

}  // namespace zev::cli
