// Word on standard error while a long design runs. The library says nothing during a call, so the
// command names the stage that is running and the time it has taken, once a stage has run for a
// few seconds: on a terminal as one line kept up to date, elsewhere as a line now and then.
#pragma once

#include <chrono>
#include <cstddef>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace zev::cli {

class Progress {
public:
    // Silent unless `enabled`.
    explicit Progress(bool enabled);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    // `name` ("sewer sizing") starts now; the stage before it has ended.
    void stage(std::string_view name);
    // Of the running stage, `done` of its `total` items are through: the line then shows the
    // count and an estimate of the time left, from the pace so far.
    void count(std::size_t done, std::size_t total);
    // The last stage has ended.
    void done();

private:
    using Clock = std::chrono::steady_clock;
    void watch();
    void watchUntilStopped();
    void endLine() noexcept;
    void endLineOrThrow();

    bool enabled_;
    bool terminal_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::string stage_;
    std::size_t done_ = 0, total_ = 0;  // items of the stage; total 0: not counted
    Clock::time_point started_;
    Clock::time_point lastShown_;
    bool lineOpen_ = false;  // a progress line on the terminal waits for its end
    std::thread watcher_;
};

}  // namespace zev::cli
