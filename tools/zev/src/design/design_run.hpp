// One design run through the library, in the host's calling order: initialize, parameters,
// elements parent first, local contributions, sizing, backwater, excavation, read back, finalize.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.hpp"
#include "project/network_check.hpp"
#include "base/progress.hpp"
#include "project/project.hpp"
#include "design/result_codes.hpp"
#include "zev.h"

namespace zev::cli {

struct DesignResult {
    SystemParam system;                 // read back after the run: totalExcavation set
    std::vector<ManholeSewer> records;  // read back, one per project element, in project order
};

// The library's calculation state lasts from zev_initialize to zev_finialize; a failed run must
// still release it. libzev holds one network per process: a session holds the host's one lock on
// it from start to end, so that runs of distinct threads (distinct projects of a host) take turns.
class LibrarySession {
public:
    LibrarySession() : lock_(networkMutex()) { zev_initialize(); }
    ~LibrarySession() { zev_finialize(); }
    LibrarySession(const LibrarySession &) = delete;
    LibrarySession &operator=(const LibrarySession &) = delete;

    // The lock held across a fork, so that no other thread holds it at that moment: a child
    // process starts with a copy of the lock as the forking thread left it, and only that thread
    // lives on in the child to release it.
    static std::unique_lock<std::mutex> heldAcrossFork()
    {
        return std::unique_lock<std::mutex>(networkMutex());
    }

private:
    static std::mutex &networkMutex();
    std::lock_guard<std::mutex> lock_;
};

// A library call returned a nonzero code; the message gives its meaning and, where the records
// tell, the element at which the analysis stopped.
// `parts` say what the message is about (errors.hpp), with the analysis and its code.
struct DesignRefusal {
    std::string call;  // "zev_calcBackwater"; empty when the refusal is not a library call's
    std::int32_t code = 0;
    MessageParts parts;
};
class DesignError : public std::runtime_error {
public:
    explicit DesignError(const std::string &message) : std::runtime_error(message) {}
    DesignError(const std::string &message, DesignRefusal refusal)
        : std::runtime_error(message), refusal_(std::move(refusal))
    {
    }
    const DesignRefusal &refusal() const { return refusal_; }

private:
    DesignRefusal refusal_;
};

// A run that does not throw at a refusal: which analysis refused, its code, the element its walk
// stopped at, and every record as the library left it. Hosts that look for a remedy (the design
// assistant) read the refused element's figures from here.
// A project of several outfalls is designed tree by tree; a refusal stops only its own tree.
struct TreeRefusal {
    std::size_t outfall;  // project index of the refused tree's outfall
    std::string message;  // the refusal as the tree designed alone would say it
    DesignRefusal parts;
};

struct DesignAttempt {
    std::optional<LibraryCall> refusedBy;  // none: every analysis ran through (of every tree)
    std::int32_t code = 0;                 // the refusing call's result code
    std::optional<std::size_t> stoppedAt;  // project index of the element the walk stopped at
    DesignResult result;                   // records read back, also after a refusal
    // Several outfalls: how many trees, each refused one in the order of their outfalls (the
    // first of them gives refusedBy, code and stoppedAt), and each tree's excavation, cu ft.
    std::size_t treeCount = 1;
    std::vector<TreeRefusal> refusedTrees;
    std::vector<double> treeExcavation;
};

// How a design of several trees runs: the project's name for messages, and the worker processes
// the trees may share (1: one after the other in this process).
struct DesignRunOptions {
    std::string source;
    std::size_t jobs = 1;
};

// Throws DesignError only where the library refuses an element as it is added (of a project of
// one outfall): then there is no network to analyse. A project of several outfalls is designed
// tree by tree (design/tree_designs.hpp).
// `progress`, when given, hears of each stage as it starts.
DesignAttempt attemptDesign(const Project &project, const NetworkOrder &order,
                            Progress *progress = nullptr, const DesignRunOptions &options = {});

// The message a refusal gets: the element, the analysis, the code in words and the figures that
// bear on it.
std::string refusalMessage(const DesignAttempt &attempt, const Project &project,
                           const std::string &source);

// The parts of that message: the element stopped at (when known), the call and the code.
DesignRefusal refusalParts(const DesignAttempt &attempt, const Project &project,
                           const std::string &source);

// Throws DesignError at a refusal.
DesignResult runDesign(const Project &project, const NetworkOrder &order, const std::string &source,
                       Progress *progress = nullptr);

}  // namespace zev::cli
