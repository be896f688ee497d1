#include "base/progress.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include <fmt/format.h>

namespace zev::cli {

namespace {

using namespace std::chrono_literals;

constexpr auto quietStart = 3s;       // a stage shorter than this goes unmentioned
constexpr auto terminalRefresh = 1s;  // the terminal line is redrawn this often
constexpr auto logInterval = 60s;     // elsewhere, a line this often

// Progress is word on the side: a line that cannot be made or written is left out.
void say(const std::string &line) noexcept
{
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace

Progress::Progress(bool enabled) : enabled_(enabled), terminal_(::isatty(STDERR_FILENO) == 1)
{
    if (!enabled_)
        return;
    try {
        watcher_ = std::thread([this] { watch(); });
    } catch (const std::system_error &) {
        enabled_ = false;  // no thread to spare (a memory limit): the design runs without word
    }
}

Progress::~Progress()
{
    if (!enabled_)
        return;
    done();
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    watcher_.join();
}

void Progress::endLine() noexcept
{
    try {
        endLineOrThrow();
    } catch (...) {
    }
}

void Progress::endLineOrThrow()
{
    if (lineOpen_) {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started_).count();
        lineOpen_ = false;
        say(fmt::format("\rzev: {}: done in {} s\n", stage_, seconds));
    }
}

void Progress::stage(std::string_view name)
{
    if (!enabled_)
        return;
    const std::lock_guard lock(mutex_);
    endLine();
    stage_ = name;
    done_ = 0;
    total_ = 0;
    started_ = Clock::now();
    lastShown_ = started_;
}

void Progress::count(std::size_t done, std::size_t total)
{
    if (!enabled_)
        return;
    const std::lock_guard lock(mutex_);
    done_ = done;
    total_ = total;
}

void Progress::done()
{
    if (!enabled_)
        return;
    const std::lock_guard lock(mutex_);
    endLine();
    stage_.clear();
}

void Progress::watch()
{
    try {
        watchUntilStopped();
    } catch (...) {
        // Out of memory for a line of progress: the design goes on without word.
    }
}

void Progress::watchUntilStopped()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, terminalRefresh);
        if (stopping_ || stage_.empty())
            continue;
        const auto now = Clock::now();
        const auto running = now - started_;
        if (running < quietStart)
            continue;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(running).count();
        // The time left at the pace so far, once some items are through.
        std::string counted;
        if (total_ > 0 && done_ > 0) {
            const double left = static_cast<double>(seconds) *
                                static_cast<double>(total_ - std::min(done_, total_)) /
                                static_cast<double>(done_);
            counted = fmt::format(", {} of {}, about {:.0f} s left", done_, total_, left);
        } else if (total_ > 0) {
            counted = fmt::format(", 0 of {}", total_);
        }
        if (terminal_) {
            say(fmt::format("\rzev: {}: {} s{}  ", stage_, seconds, counted));
            lineOpen_ = true;
        } else if (lastShown_ == started_ || now - lastShown_ >= logInterval) {
            say(fmt::format("zev: {}: still running after {} s{}\n", stage_, seconds, counted));
            lastShown_ = now;
        }
    }
}

}  // namespace zev::cli
