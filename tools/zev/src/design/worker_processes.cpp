#include "design/worker_processes.hpp"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "design/design_run.hpp"

namespace zev::cli {

namespace {

// An answer's size that says the task threw in the worker; the bytes then hold its message.
constexpr std::uint64_t failedTask = static_cast<std::uint64_t>(-1);

bool writeAll(int fd, const void *data, std::size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, void *data, std::size_t size)
{
    char *p = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The worker: a task index in, its answer out, until the parent closes the tasks' pipe. It
// leaves by _exit, so that nothing of the parent's (buffered output, destructors) runs twice.
[[noreturn]] void serve(int tasks, int answers, const std::function<std::string(std::size_t)> &task)
{
    std::uint64_t index = 0;
    while (readAll(tasks, &index, sizeof index)) {
        std::string bytes;
        std::uint64_t size = 0;
        try {
            bytes = task(static_cast<std::size_t>(index));
            size = bytes.size();
        } catch (const std::exception &e) {
            bytes = e.what();
            size = failedTask;
        } catch (...) {
            bytes = "the task failed";
            size = failedTask;
        }
        const std::uint64_t length = bytes.size();
        if (!writeAll(answers, &index, sizeof index) || !writeAll(answers, &size, sizeof size) ||
            !writeAll(answers, &length, sizeof length) ||
            !writeAll(answers, bytes.data(), bytes.size()))
            ::_exit(1);
    }
    ::_exit(0);
}

struct Worker {
    pid_t pid = -1;
    int tasks = -1;    // the parent's end: task indices to the worker
    int answers = -1;  // the parent's end: answers from it
    bool busy = false;
};

// Stops every worker: its tasks' pipe closed (it leaves when it reads the end), then waited for;
// one that is still busy after a failure elsewhere is ended.
void stopAll(std::vector<Worker> &workers, bool failed) noexcept
{
    for (Worker &w : workers) {
        if (w.tasks >= 0)
            ::close(w.tasks);
        if (failed && w.busy)
            ::kill(w.pid, SIGTERM);
    }
    for (Worker &w : workers) {
        if (w.answers >= 0)
            ::close(w.answers);
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    workers.clear();
}

}  // namespace

std::size_t availableCores()
{
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        if (const int n = CPU_COUNT(&set); n > 0)
            return static_cast<std::size_t>(n);
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<std::size_t>(online) : 1;
}

bool runInWorkers(std::size_t count, std::size_t jobs,
                  const std::function<std::string(std::size_t)> &task,
                  const std::function<void(std::size_t, const std::string &)> &answer)
{
    std::vector<Worker> workers;
    const std::size_t wanted = std::min(jobs, count);
    for (std::size_t k = 0; k < wanted; ++k) {
        int down[2], up[2];
        if (::pipe(down) != 0)
            break;
        if (::pipe(up) != 0) {
            ::close(down[0]);
            ::close(down[1]);
            break;
        }
        pid_t pid = -1;
        {
            const std::unique_lock<std::mutex> held = LibrarySession::heldAcrossFork();
            pid = ::fork();
        }
        if (pid == 0) {
            ::close(down[1]);
            ::close(up[0]);
            for (const Worker &w : workers) {  // the other workers' pipes are not this one's
                ::close(w.tasks);
                ::close(w.answers);
            }
            serve(down[0], up[1], task);
        }
        ::close(down[0]);
        ::close(up[1]);
        if (pid < 0) {
            ::close(down[1]);
            ::close(up[0]);
            break;
        }
        workers.push_back({pid, down[1], up[0], false});
    }
    if (workers.empty())
        return false;

    std::size_t next = 0;
    std::size_t answered = 0;
    const auto handOut = [&](Worker &w) {
        if (next == count)
            return;
        const std::uint64_t index = next++;
        if (!writeAll(w.tasks, &index, sizeof index))
            throw DesignError("a design worker stopped before its task");
        w.busy = true;
    };
    try {
        for (Worker &w : workers)
            handOut(w);
        std::vector<pollfd> waiting;
        std::string bytes;
        while (answered < count) {
            waiting.clear();
            for (const Worker &w : workers)
                waiting.push_back({w.busy ? w.answers : -1, POLLIN, 0});
            if (::poll(waiting.data(), waiting.size(), -1) < 0) {
                if (errno == EINTR)
                    continue;
                throw DesignError(
                    fmt::format("waiting for the design workers: {}", std::strerror(errno)));
            }
            for (std::size_t k = 0; k < workers.size(); ++k) {
                if (waiting[k].revents == 0)
                    continue;
                Worker &w = workers[k];
                std::uint64_t index = 0, size = 0, length = 0;
                if (!readAll(w.answers, &index, sizeof index) ||
                    !readAll(w.answers, &size, sizeof size) ||
                    !readAll(w.answers, &length, sizeof length) || index >= count)
                    throw DesignError("a design worker stopped before it answered");
                bytes.resize(length);
                if (!readAll(w.answers, bytes.data(), length))
                    throw DesignError("a design worker's answer ends early");
                w.busy = false;
                if (size == failedTask)
                    throw DesignError(bytes);
                answer(static_cast<std::size_t>(index), bytes);
                ++answered;
                handOut(w);
            }
        }
    } catch (...) {
        stopAll(workers, true);
        throw;
    }
    stopAll(workers, false);
    return true;
}

}  // namespace zev::cli
