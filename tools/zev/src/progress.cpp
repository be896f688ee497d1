#include "progress.hpp"

#include <unistd.h>

#include <cstdio>

#include <fmt/format.h>

namespace zev::cli {

namespace {

using namespace std::chrono_literals;

constexpr auto quietStart = 3s;       // a stage shorter than this goes unmentioned
constexpr auto terminalRefresh = 1s;  // the terminal line is redrawn this often
constexpr auto logInterval = 60s;     // elsewhere, a line this often

}  // namespace

Progress::Progress(bool enabled) : enabled_(enabled), terminal_(::isatty(STDERR_FILENO) == 1)
{
    if (enabled_)
        watcher_ = std::thread([this] { watch(); });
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

void Progress::endLine()
{
    if (lineOpen_) {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started_).count();
        fmt::print(stderr, "\rzev: {}: done in {} s\n", stage_, seconds);
        lineOpen_ = false;
    }
}

void Progress::stage(std::string_view name)
{
    if (!enabled_)
        return;
    const std::lock_guard lock(mutex_);
    endLine();
    stage_ = name;
    started_ = Clock::now();
    lastShown_ = started_;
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
        if (terminal_) {
            fmt::print(stderr, "\rzev: {}: {} s", stage_, seconds);
            std::fflush(stderr);
            lineOpen_ = true;
        } else if (lastShown_ == started_ || now - lastShown_ >= logInterval) {
            fmt::print(stderr, "zev: {}: still running after {} s\n", stage_, seconds);
            lastShown_ = now;
        }
    }
}

}  // namespace zev::cli
