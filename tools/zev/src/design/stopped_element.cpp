#include "design/stopped_element.hpp"

#include <bit>
#include <cstdint>

#include "project/field_tables.hpp"

namespace zev::cli {

namespace {

struct Reach {
    std::size_t field;  // offset of the field the analysis writes first on every element
    int walk;           // ZEV_WALK_PARENT_FIRST or ZEV_WALK_UPSTREAM_FIRST
};

constexpr Reach localContributionsReach{
    offsetof(ManholeSewer, ZEV_CALC_LOCAL_CONTRIB_REACHED_FIELD), ZEV_CALC_LOCAL_CONTRIB_WALK};
constexpr Reach sizingReach{offsetof(ManholeSewer, ZEV_SIZE_SEWERS_REACHED_FIELD),
                            ZEV_SIZE_SEWERS_WALK};
constexpr Reach backwaterReach{offsetof(ManholeSewer, ZEV_CALC_BACKWATER_REACHED_FIELD),
                               ZEV_CALC_BACKWATER_WALK};
constexpr Reach excavationReach{offsetof(ManholeSewer, ZEV_CALC_EXCAVATON_REACHED_FIELD),
                                ZEV_CALC_EXCAVATON_WALK};

std::optional<Reach> reachOf(LibraryCall call)
{
    switch (call) {
    case LibraryCall::localContributions: return localContributionsReach;
    case LibraryCall::sizing: return sizingReach;
    case LibraryCall::backwater: return backwaterReach;
    case LibraryCall::excavation: return excavationReach;
    case LibraryCall::addElement: break;
    }
    return std::nullopt;
}

constexpr std::uint64_t unreachedBits = ZEV_UNREACHED_BITS;

}  // namespace

ManholeSewer withReachedFieldsUnreached(ManholeSewer r)
{
    for (const Reach &reach :
         {localContributionsReach, sizingReach, backwaterReach, excavationReach})
        setReal(&r, reach.field, std::bit_cast<double>(unreachedBits));
    return r;
}

bool reached(LibraryCall call, const ManholeSewer &r)
{
    const std::optional<Reach> reach = reachOf(call);
    return reach && std::bit_cast<std::uint64_t>(realAt(&r, reach->field)) != unreachedBits;
}

std::optional<std::size_t> stoppedElement(LibraryCall call,
                                          const std::vector<ManholeSewer> &records,
                                          const NetworkOrder &order)
{
    const std::optional<Reach> reach = reachOf(call);
    if (!reach)
        return std::nullopt;
    std::optional<std::size_t> last;
    const auto consider = [&](std::size_t i) {
        if (reached(call, records[i]))
            last = i;
    };
    if (reach->walk == ZEV_WALK_UPSTREAM_FIRST)
        for (auto i = order.parentFirst.rbegin(); i != order.parentFirst.rend(); ++i)
            consider(*i);
    else
        for (std::size_t i : order.parentFirst)
            consider(i);
    return last;
}

}  // namespace zev::cli
