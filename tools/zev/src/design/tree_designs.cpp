#include "design/tree_designs.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "design/worker_processes.hpp"

namespace zev::cli {

std::vector<std::vector<std::size_t>> treeElements(const NetworkOrder &order)
{
    std::vector<std::vector<std::size_t>> members(order.outfalls.size());
    for (std::size_t i = 0; i < order.tree.size(); ++i)
        members[order.tree[i]].push_back(i);
    return members;
}

Project treeProject(const Project &project, const std::vector<std::size_t> &members,
                    std::size_t outfall)
{
    Project tree;
    tree.system = project.system;
    if (const std::optional<double> own = project.elements[outfall].tailwaterElev)
        tree.system.tailwaterElev = *own;
    tree.elements.reserve(members.size());
    for (std::size_t i : members)
        tree.elements.push_back(project.elements[i]);
    return tree;
}

TreeAttempt attemptTree(const Project &project, const std::vector<std::size_t> &members,
                        std::size_t outfall, const std::string &source)
{
    const Project tree = treeProject(project, members, outfall);
    const NetworkOrder order = checkNetwork(tree.elements, source);
    TreeAttempt t;
    try {
        t.attempt = attemptDesign(tree, order);
    } catch (const DesignError &e) {
        // The library refused an element as it was added: the tree has no network to analyse.
        t.attempt.refusedBy = LibraryCall::addElement;
        t.attempt.result.records.assign(tree.elements.size(), ManholeSewer{});
        for (std::size_t k = 0; k < tree.elements.size(); ++k)
            t.attempt.result.records[k] = tree.elements[k].record;
        t.attempt.result.system = tree.system;
        t.message = e.what();
        t.parts = e.refusal();
        return t;
    }
    if (t.attempt.refusedBy) {
        t.message = refusalMessage(t.attempt, tree, source);
        t.parts = refusalParts(t.attempt, tree, source);
    }
    return t;
}

namespace {

// The bytes of a run: fixed-size numbers as they lie in memory, texts after their length.
template <class T> void putValue(std::string &out, const T &v)
{
    out.append(reinterpret_cast<const char *>(&v), sizeof v);
}
void putText(std::string &out, const std::string &s)
{
    putValue(out, static_cast<std::uint64_t>(s.size()));
    out += s;
}

class Reader {
public:
    explicit Reader(const std::string &bytes) : bytes_(bytes) {}
    template <class T> T value()
    {
        T v;
        if (at_ + sizeof v > bytes_.size())
            throw DesignError("a design worker's answer ends early");
        std::memcpy(&v, bytes_.data() + at_, sizeof v);
        at_ += sizeof v;
        return v;
    }
    std::string text()
    {
        const auto size = value<std::uint64_t>();
        if (at_ + size > bytes_.size())
            throw DesignError("a design worker's answer ends early");
        std::string s = bytes_.substr(at_, size);
        at_ += size;
        return s;
    }

private:
    const std::string &bytes_;
    std::size_t at_ = 0;
};

constexpr std::int32_t noCall = -1;
// Runs of trees handed to each worker, on average: enough that the workers finish together.
constexpr std::size_t tasksPerWorker = 8;
constexpr std::uint64_t noStop = static_cast<std::uint64_t>(-1);

}  // namespace

std::string attemptBytes(const TreeAttempt &t)
{
    std::string out;
    const DesignAttempt &a = t.attempt;
    putValue(out, a.refusedBy ? static_cast<std::int32_t>(*a.refusedBy) : noCall);
    putValue(out, a.code);
    putValue(out, a.stoppedAt ? static_cast<std::uint64_t>(*a.stoppedAt) : noStop);
    putValue(out, a.result.system);
    putValue(out, static_cast<std::uint64_t>(a.result.records.size()));
    out.append(reinterpret_cast<const char *>(a.result.records.data()),
               a.result.records.size() * sizeof(ManholeSewer));
    putText(out, t.message);
    putText(out, t.parts.call);
    putValue(out, t.parts.code);
    putText(out, t.parts.parts.file);
    putValue(out, t.parts.parts.line);
    putValue(out, t.parts.parts.column);
    putValue(out, static_cast<std::int32_t>(t.parts.parts.elementId.has_value()));
    putValue(out, t.parts.parts.elementId.value_or(0));
    putText(out, t.parts.parts.elementName);
    putText(out, t.parts.parts.field);
    return out;
}

TreeAttempt attemptFromBytes(const std::string &bytes)
{
    Reader in(bytes);
    TreeAttempt t;
    DesignAttempt &a = t.attempt;
    if (const auto call = in.value<std::int32_t>(); call != noCall)
        a.refusedBy = static_cast<LibraryCall>(call);
    a.code = in.value<std::int32_t>();
    if (const auto stop = in.value<std::uint64_t>(); stop != noStop)
        a.stoppedAt = static_cast<std::size_t>(stop);
    a.result.system = in.value<SystemParam>();
    a.result.records.resize(in.value<std::uint64_t>());
    for (ManholeSewer &r : a.result.records)
        r = in.value<ManholeSewer>();
    t.message = in.text();
    t.parts.call = in.text();
    t.parts.code = in.value<std::int32_t>();
    t.parts.parts.file = in.text();
    t.parts.parts.line = in.value<std::uint32_t>();
    t.parts.parts.column = in.value<std::uint32_t>();
    const bool hasId = in.value<std::int32_t>() != 0;
    const auto id = in.value<std::int32_t>();
    if (hasId)
        t.parts.parts.elementId = id;
    t.parts.parts.elementName = in.text();
    t.parts.parts.field = in.text();
    return t;
}

namespace {

// Each tree's records into their places in project order; the refusals in the order of the
// outfalls.
void merge(DesignAttempt &whole, TreeAttempt &&t, const std::vector<std::size_t> &members,
           std::size_t outfall)
{
    for (std::size_t k = 0; k < members.size(); ++k)
        whole.result.records[members[k]] = t.attempt.result.records[k];
    whole.result.system.totalExcavation += t.attempt.result.system.totalExcavation;
    // By value: the packed block's field need not be aligned for a double.
    whole.treeExcavation.push_back(double{t.attempt.result.system.totalExcavation});
    if (!t.attempt.refusedBy)
        return;
    if (whole.refusedTrees.empty()) {
        whole.refusedBy = t.attempt.refusedBy;
        whole.code = t.attempt.code;
        if (t.attempt.stoppedAt)
            whole.stoppedAt = members[*t.attempt.stoppedAt];
    }
    whole.refusedTrees.push_back({outfall, std::move(t.message), std::move(t.parts)});
}

}  // namespace

DesignAttempt attemptTrees(const Project &project, const NetworkOrder &order,
                           const std::string &source, std::size_t jobs, Progress *progress)
{
    const std::vector<std::vector<std::size_t>> members = treeElements(order);
    const std::size_t trees = members.size();
    DesignAttempt whole;
    whole.treeCount = trees;
    whole.result.system = project.system;
    whole.result.system.totalExcavation = 0;
    whole.result.records.resize(project.elements.size());
    std::vector<std::optional<TreeAttempt>> arrived(trees);
    std::size_t merged = 0;
    // Merged as soon as every tree before it has come: the order is the outfalls', whatever the
    // order the workers finish in.
    const auto take = [&](std::size_t t, TreeAttempt &&run) {
        arrived[t] = std::move(run);
        for (; merged < trees && arrived[merged]; ++merged) {
            merge(whole, std::move(*arrived[merged]), members[merged], order.outfalls[merged]);
            arrived[merged].reset();
        }
        if (progress)
            progress->count(merged, trees);
    };
    if (progress)
        progress->stage(fmt::format("designing {} trees", trees));
    const auto run = [&](std::size_t t) {
        return attemptTree(project, members[t], order.outfalls[t], source);
    };
    // The workers take the trees in runs of consecutive ones, a few runs per worker, so that a
    // small tree's design is not outweighed by its trip through the pipes.
    const std::size_t perTask = std::max<std::size_t>(1, trees / (jobs * tasksPerWorker));
    const std::size_t tasks = (trees + perTask - 1) / perTask;
    const bool inWorkers =
        jobs > 1 && trees > 1 &&
        runInWorkers(
            tasks, jobs,
            [&](std::size_t task) {
                std::string bytes;
                for (std::size_t t = task * perTask; t < std::min(trees, (task + 1) * perTask); ++t)
                    putText(bytes, attemptBytes(run(t)));
                return bytes;
            },
            [&](std::size_t task, const std::string &bytes) {
                Reader in(bytes);
                for (std::size_t t = task * perTask; t < std::min(trees, (task + 1) * perTask); ++t)
                    take(t, attemptFromBytes(in.text()));
            });
    if (!inWorkers)
        for (std::size_t t = merged; t < trees; ++t)
            take(t, run(t));
    if (progress)
        progress->done();
    return whole;
}

PassingTrees passingTrees(const Project &project, const NetworkOrder &order,
                          const DesignAttempt &attempt)
{
    std::vector<bool> refused(order.outfalls.size(), false);
    for (std::size_t t = 0, k = 0; t < order.outfalls.size() && k < attempt.refusedTrees.size();
         ++t)
        if (order.outfalls[t] == attempt.refusedTrees[k].outfall) {
            refused[t] = true;
            ++k;
        }
    PassingTrees part;
    part.index.assign(project.elements.size(), noParent);
    for (std::size_t i = 0; i < project.elements.size(); ++i)
        if (!refused[order.tree[i]]) {
            part.index[i] = part.project.elements.size();
            part.project.elements.push_back(project.elements[i]);
            part.attempt.result.records.push_back(attempt.result.records[i]);
        }
    part.project.title = project.title;
    part.project.info = project.info;
    part.project.checks = project.checks;
    part.project.system = project.system;
    part.project.files = project.files;
    part.project.storms = project.storms;
    part.attempt.treeCount = order.outfalls.size() - attempt.refusedTrees.size();
    part.attempt.result.system = attempt.result.system;
    part.attempt.result.system.totalExcavation = 0;
    for (std::size_t t = 0; t < order.outfalls.size(); ++t)
        if (!refused[t]) {
            part.attempt.treeExcavation.push_back(attempt.treeExcavation[t]);
            part.attempt.result.system.totalExcavation += attempt.treeExcavation[t];
        }
    if (!part.project.elements.empty())
        part.order = checkNetwork(part.project.elements, "the designed trees");
    return part;
}

Project sameTrees(const Project &project, const PassingTrees &part)
{
    Project same = project;
    same.elements.clear();
    same.elements.reserve(part.project.elements.size());
    for (std::size_t i = 0; i < project.elements.size(); ++i)
        if (part.index[i] != noParent)
            same.elements.push_back(project.elements[i]);
    return same;
}

}  // namespace zev::cli
