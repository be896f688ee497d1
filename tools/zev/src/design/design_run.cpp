#include "design/design_run.hpp"

#include <cstdint>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "design/result_codes.hpp"
#include "design/stopped_element.hpp"
#include "design/tree_designs.hpp"

namespace zev::cli {

namespace {

std::vector<ManholeSewer> readBack(const Project &project)
{
    std::vector<ManholeSewer> records;
    records.reserve(project.elements.size());
    for (const ElementInput &e : project.elements) {
        ManholeSewer r{};
        if (const std::int32_t code = zev_getManholeSewer(e.record.id, &r); code != 0)
            throw DesignError(fmt::format("{}: reading the element back failed with result code {}",
                                          e.label(), code));
        records.push_back(r);
    }
    return records;
}

// Figures of the stopped element that show the engineer what the code is about. Fields of the
// packed record go to fmt by value: it would bind references to them.
std::string detail(std::int32_t code, const ManholeSewer &r)
{
    switch (code) {
    case ZEV_LOCAL_FLOW_WITHOUT_INTENSITY:
        return fmt::format(" (givenLocalFlow {:g} cfs, caFactor1 x caFactor2 = {:g})",
                           double{r.givenLocalFlow}, r.caFactor1 * r.caFactor2);
    case ZEV_DESIGN_FLOW_WITHOUT_INTENSITY:
        return fmt::format(" (givenDesignFlow {:g} cfs)", double{r.givenDesignFlow});
    case ZEV_SIZE_ABSENT: return fmt::format(" (design flow {:g} cfs)", double{r.designFlow});
    default: return "";
    }
}

struct Analysis {
    std::int32_t (*run)();
    LibraryCall call;
};

}  // namespace

std::mutex &LibrarySession::networkMutex()
{
    static std::mutex mutex;
    return mutex;
}

DesignAttempt attemptDesign(const Project &project, const NetworkOrder &order, Progress *progress,
                            const DesignRunOptions &options)
{
    if (order.manyTrees())
        return attemptTrees(project, order, options.source, options.jobs, progress);
    Progress silent(false);
    Progress &report = progress != nullptr ? *progress : silent;
    LibrarySession session;
    report.stage("adding the elements");
    zev_setSystemParam(&project.system);
    for (std::size_t i : order.addition) {
        const ElementInput &e = project.elements[i];
        const ManholeSewer record = withReachedFieldsUnreached(e.record);
        // The library takes 0 for the outfall's parent.
        if (const std::int32_t code = zev_addManholeSewer(e.parent.value_or(0), &record); code != 0)
            throw DesignError(
                fmt::format("{}: the library refused the element with result code {}: {}",
                            e.label(), code, codeMeaning(LibraryCall::addElement, code)),
                DesignRefusal{std::string(exportName(LibraryCall::addElement)), code,
                              MessageParts{e.place.file ? *e.place.file : std::string(),
                                           e.place.at.line, e.place.at.column, e.record.id, e.name,
                                           ""}});
    }
    const Analysis analyses[] = {
        {zev_calcLocalContrib, LibraryCall::localContributions},
        {zev_sizeSewers, LibraryCall::sizing},
        {zev_calcBackwater, LibraryCall::backwater},
        {zev_calcExcavaton, LibraryCall::excavation},
    };
    DesignAttempt attempt;
    for (const Analysis &a : analyses) {
        report.stage(callName(a.call));
        if (const std::int32_t code = a.run(); code != 0) {
            attempt.refusedBy = a.call;
            attempt.code = code;
            break;
        }
    }
    // Trench and cover come from sizes and inverts alone: after a refusal in backwater they are
    // still known, and show what room there is to change the sewers.
    if (attempt.refusedBy == LibraryCall::backwater)
        zev_calcExcavaton();
    report.stage("reading the results back");
    attempt.result.records = readBack(project);
    zev_getSystemParam(&attempt.result.system);
    report.done();
    if (attempt.refusedBy && attempt.code != ZEV_EMPTY_NETWORK)
        attempt.stoppedAt = stoppedElement(*attempt.refusedBy, attempt.result.records, order);
    return attempt;
}

namespace {

// "outfalls 4, 9 and 12": the outfalls of the refused trees after the first, ten at most.
std::string otherRefusedTrees(const DesignAttempt &attempt, const Project &project)
{
    constexpr std::size_t shownTrees = 10;
    std::string ids;
    const std::size_t others = attempt.refusedTrees.size() - 1;
    for (std::size_t k = 1; k <= others && k <= shownTrees; ++k)
        ids +=
            fmt::format("{}{}", k == 1 ? "" : ", ",
                        std::int32_t{project.elements[attempt.refusedTrees[k].outfall].record.id});
    if (others > shownTrees)
        ids += fmt::format(", ... ({} in all)", others);
    return ids;
}

}  // namespace

std::string refusalMessage(const DesignAttempt &attempt, const Project &project,
                           const std::string &source)
{
    if (!attempt.refusedTrees.empty()) {
        const TreeRefusal &first = attempt.refusedTrees.front();
        const std::size_t refused = attempt.refusedTrees.size();
        const std::string others = refused == 1
                                       ? std::string()
                                       : fmt::format("; also refused: the trees of outfalls {}",
                                                     otherRefusedTrees(attempt, project));
        return fmt::format("{}: {} of {} trees refused, the others designed: the tree of outfall "
                           "{}: {}{}",
                           source, refused, attempt.treeCount,
                           std::int32_t{project.elements[first.outfall].record.id}, first.message,
                           others);
    }
    const LibraryCall call = attempt.refusedBy.value_or(LibraryCall::excavation);
    const std::string meaning = codeMeaning(call, attempt.code);
    if (attempt.stoppedAt)
        return fmt::format("{}: {} stopped here with result code {}: {}{}",
                           project.elements[*attempt.stoppedAt].label(), callName(call),
                           attempt.code, meaning,
                           detail(attempt.code, attempt.result.records[*attempt.stoppedAt]));
    return fmt::format("{}: {} failed with result code {}: {}", source, callName(call),
                       attempt.code, meaning);
}

DesignRefusal refusalParts(const DesignAttempt &attempt, const Project &project,
                           const std::string &source)
{
    if (!attempt.refusedTrees.empty())
        return attempt.refusedTrees.front().parts;
    DesignRefusal r;
    r.call = std::string(exportName(attempt.refusedBy.value_or(LibraryCall::excavation)));
    r.code = attempt.code;
    r.parts.file = source;
    if (attempt.stoppedAt) {
        const ElementInput &e = project.elements[*attempt.stoppedAt];
        if (e.place.file)
            r.parts.file = *e.place.file;
        r.parts.line = e.place.at.line;
        r.parts.column = e.place.at.column;
        r.parts.elementId = e.record.id;
        r.parts.elementName = e.name;
    }
    return r;
}

DesignResult runDesign(const Project &project, const NetworkOrder &order, const std::string &source,
                       Progress *progress)
{
    DesignAttempt attempt = attemptDesign(project, order, progress);
    if (attempt.refusedBy)
        throw DesignError(refusalMessage(attempt, project, source),
                          refusalParts(attempt, project, source));
    return std::move(attempt.result);
}

}  // namespace zev::cli
