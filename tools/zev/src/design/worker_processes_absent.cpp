// Builds without processes (the WebAssembly build of the web page): every task runs in the
// caller, one after the other.
#include "design/worker_processes.hpp"

namespace zev::cli {

std::size_t availableCores() { return 1; }

bool runInWorkers(std::size_t, std::size_t, const std::function<std::string(std::size_t)> &,
                  const std::function<void(std::size_t, const std::string &)> &)
{
    return false;
}

}  // namespace zev::cli
