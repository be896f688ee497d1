#include "design_run.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "field_tables.hpp"
#include "result_codes.hpp"

namespace zev::cli {

namespace {

// The library's calculation state lasts from zev_initialize to zev_finialize; a failed run must
// still release it.
class LibrarySession {
public:
    LibrarySession() { zev_initialize(); }
    ~LibrarySession() { zev_finialize(); }
    LibrarySession(const LibrarySession &) = delete;
    LibrarySession &operator=(const LibrarySession &) = delete;
};

// An analysis that stops at an element leaves the elements after it in its walk untouched. Each
// analysis writes one field of every element it reaches before anything there can fail: the
// local flow (local contributions), the design flow (routing, the first step of sizing) and the
// manhole loss head (the first step of backwater). The host fills these with a NaN of its own
// bit pattern; the element that stopped the walk is the last one, in walk order, whose field no
// longer holds it. The library never produces this pattern, and none of these fields is read
// before the analysis that owns it writes it.
constexpr std::uint64_t notYetWrittenBits = 0x7ff8'0000'5eed'f00dULL;

struct Watch {
    LibraryCall call;
    std::size_t field;  // offset of the field written first at every element
    bool upstreamFirst;
};

constexpr Watch localContributionsWatch{LibraryCall::localContributions,
                                        offsetof(ManholeSewer, localFlow), false};
constexpr Watch sizingWatch{LibraryCall::sizing, offsetof(ManholeSewer, designFlow), true};
constexpr Watch backwaterWatch{LibraryCall::backwater, offsetof(ManholeSewer, lossHead), false};

bool written(const ManholeSewer &r, std::size_t field)
{
    return std::bit_cast<std::uint64_t>(realAt(&r, field)) != notYetWrittenBits;
}

ManholeSewer withWatchedFieldsUnwritten(ManholeSewer r)
{
    const double unwritten = std::bit_cast<double>(notYetWrittenBits);
    for (const Watch &w : {localContributionsWatch, sizingWatch, backwaterWatch})
        setReal(&r, w.field, unwritten);
    return r;
}

std::vector<ManholeSewer> readBack(const Project &project)
{
    std::vector<ManholeSewer> records;
    records.reserve(project.elements.size());
    for (const ElementInput &e : project.elements) {
        ManholeSewer r{};
        if (const std::int32_t code = zev_getManholeSewer(e.record.id, &r); code != 0)
            throw DesignError(fmt::format("{}: reading the element back failed with result code {}",
                                          e.label, code));
        records.push_back(r);
    }
    return records;
}

// The element at which the walk of `w` stopped: the last in walk order that it wrote.
std::optional<std::size_t> stoppedAt(const Watch &w, const std::vector<ManholeSewer> &records,
                                     const NetworkOrder &order)
{
    std::optional<std::size_t> last;
    const auto consider = [&](std::size_t i) {
        if (written(records[i], w.field))
            last = i;
    };
    if (w.upstreamFirst)
        for (auto i = order.parentFirst.rbegin(); i != order.parentFirst.rend(); ++i)
            consider(*i);
    else
        for (std::size_t i : order.parentFirst)
            consider(i);
    return last;
}

// Figures of the stopped element that show the engineer what the code is about. Fields of the
// packed record go to fmt by value: it would bind references to them.
std::string detail(std::int32_t code, const ManholeSewer &r)
{
    switch (code) {
    case 1105:
        return fmt::format(" (givenLocalFlow {:g} cfs, caFactor1 x caFactor2 = {:g})",
                           double{r.givenLocalFlow}, r.caFactor1 * r.caFactor2);
    case 2205: return fmt::format(" (givenDesignFlow {:g} cfs)", double{r.givenDesignFlow});
    case 2255: return fmt::format(" (design flow {:g} cfs)", double{r.designFlow});
    default: return "";
    }
}

struct Analysis {
    std::int32_t (*run)();
    const Watch *watch;  // none for excavation, which cannot stop at an element
    LibraryCall call;
};

constexpr Watch const *noWatch = nullptr;

}  // namespace

DesignAttempt attemptDesign(const Project &project, const NetworkOrder &order)
{
    LibrarySession session;
    zev_setSystemParam(&project.system);
    for (std::size_t i : order.addition) {
        const ElementInput &e = project.elements[i];
        const ManholeSewer record = withWatchedFieldsUnwritten(e.record);
        // The library takes 0 for the outfall's parent.
        if (const std::int32_t code = zev_addManholeSewer(e.parent.value_or(0), &record); code != 0)
            throw DesignError(
                fmt::format("{}: the library refused the element with result code {}: {}", e.label,
                            code, codeMeaning(LibraryCall::addElement, code)));
    }
    const Analysis analyses[] = {
        {zev_calcLocalContrib, &localContributionsWatch, LibraryCall::localContributions},
        {zev_sizeSewers, &sizingWatch, LibraryCall::sizing},
        {zev_calcBackwater, &backwaterWatch, LibraryCall::backwater},
        {zev_calcExcavaton, noWatch, LibraryCall::excavation},
    };
    DesignAttempt attempt;
    for (const Analysis &a : analyses) {
        if (const std::int32_t code = a.run(); code != 0) {
            attempt.refusedBy = a.call;
            attempt.code = code;
            break;
        }
    }
    attempt.result.records = readBack(project);
    zev_getSystemParam(&attempt.result.system);
    if (attempt.refusedBy && attempt.code != 1)
        for (const Analysis &a : analyses)
            if (a.call == *attempt.refusedBy && a.watch != noWatch)
                attempt.stoppedAt = stoppedAt(*a.watch, attempt.result.records, order);
    return attempt;
}

std::string refusalMessage(const DesignAttempt &attempt, const Project &project,
                           const std::string &source)
{
    const LibraryCall call = attempt.refusedBy.value_or(LibraryCall::excavation);
    const std::string meaning = codeMeaning(call, attempt.code);
    if (attempt.stoppedAt)
        return fmt::format("{}: {} stopped here with result code {}: {}{}",
                           project.elements[*attempt.stoppedAt].label, callName(call), attempt.code,
                           meaning,
                           detail(attempt.code, attempt.result.records[*attempt.stoppedAt]));
    return fmt::format("{}: {} failed with result code {}: {}", source, callName(call),
                       attempt.code, meaning);
}

DesignResult runDesign(const Project &project, const NetworkOrder &order, const std::string &source)
{
    DesignAttempt attempt = attemptDesign(project, order);
    if (attempt.refusedBy)
        throw DesignError(refusalMessage(attempt, project, source));
    return std::move(attempt.result);
}

}  // namespace zev::cli
