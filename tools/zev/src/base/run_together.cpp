#include "base/run_together.hpp"

#include <exception>
#include <system_error>
#include <thread>

namespace zev::cli {

void runTogether(const std::vector<std::function<void()>> &jobs)
{
    std::vector<std::exception_ptr> failures(jobs.size());
    const auto run = [&](std::size_t i) {
        try {
            jobs[i]();
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    std::vector<std::size_t> here;
    for (std::size_t i = 1; i < jobs.size(); ++i) {
        try {
            threads.emplace_back(run, i);
        } catch (const std::system_error &) {
            here.push_back(i);
        }
    }
    if (!jobs.empty())
        run(0);
    for (const std::size_t i : here)
        run(i);
    for (std::thread &t : threads)
        t.join();
    for (const std::exception_ptr &f : failures)
        if (f)
            std::rethrow_exception(f);
}

}  // namespace zev::cli
