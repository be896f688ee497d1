#include "project/field_tables.hpp"

#include <array>
#include <cstring>

namespace zev::cli {

namespace {

#define ZEV_FIELD(record, name, type, role)                                                        \
  FieldInfo { #name, offsetof(record, name), FieldType::type, FieldRole::role }

constexpr std::array systemTable{
    ZEV_FIELD(SystemParam, useIdfTable, integer, input),
    ZEV_FIELD(SystemParam, idfCoeff1, real, input),
    ZEV_FIELD(SystemParam, idfCoeff2, real, input),
    ZEV_FIELD(SystemParam, idfTimeOffset, real, input),
    ZEV_FIELD(SystemParam, idfExponent, real, input),
    ZEV_FIELD(SystemParam, idfTable, realTable7, input),
    ZEV_FIELD(SystemParam, urbanCoeffLimit, real, input),
    ZEV_FIELD(SystemParam, maxOverlandRural, real, input),
    ZEV_FIELD(SystemParam, maxOverlandUrban, real, input),
    ZEV_FIELD(SystemParam, useRegionalTc, integer, input),
    ZEV_FIELD(SystemParam, minPipeSize, real, input),
    ZEV_FIELD(SystemParam, pressureVelocity, real, input),
    ZEV_FIELD(SystemParam, tailwaterElev, real, input),
    ZEV_FIELD(SystemParam, minTrenchWidth, real, input),
    ZEV_FIELD(SystemParam, trenchSideSlope, real, input),
    ZEV_FIELD(SystemParam, totalExcavation, real, result),
};

constexpr std::array elementTable{
    ZEV_FIELD(ManholeSewer, id, integer, input),
    ZEV_FIELD(ManholeSewer, overlandCoeff, real, input),
    ZEV_FIELD(ManholeSewer, overlandLength, real, input),
    ZEV_FIELD(ManholeSewer, overlandSlope, real, input),
    ZEV_FIELD(ManholeSewer, channelLength, real, input),
    ZEV_FIELD(ManholeSewer, channelVelocity, real, input),
    ZEV_FIELD(ManholeSewer, caFactor1, real, input),
    ZEV_FIELD(ManholeSewer, caFactor2, real, input),
    ZEV_FIELD(ManholeSewer, initialTime, real, result),
    ZEV_FIELD(ManholeSewer, travelTime, real, result),
    ZEV_FIELD(ManholeSewer, localTc, real, result),
    ZEV_FIELD(ManholeSewer, localIntensity, real, result),
    ZEV_FIELD(ManholeSewer, designTc, real, result),
    ZEV_FIELD(ManholeSewer, designIntensity, real, result),
    ZEV_FIELD(ManholeSewer, groundElev, real, input),
    ZEV_FIELD(ManholeSewer, shape, integer, input),
    ZEV_FIELD(ManholeSewer, givenRise, real, input),
    ZEV_FIELD(ManholeSewer, givenSpan, real, input),
    ZEV_FIELD(ManholeSewer, length, real, input),
    ZEV_FIELD(ManholeSewer, slope, real, input),
    ZEV_FIELD(ManholeSewer, invertGiven, integer, input),
    ZEV_FIELD(ManholeSewer, upInvert, real, inOut),
    ZEV_FIELD(ManholeSewer, givenLocalFlow, real, input),
    ZEV_FIELD(ManholeSewer, givenDesignFlow, real, input),
    ZEV_FIELD(ManholeSewer, lossCoeff, real, inOut),
    ZEV_FIELD(ManholeSewer, junctionCoeff, real, input),
    ZEV_FIELD(ManholeSewer, manningN, real, input),
    ZEV_FIELD(ManholeSewer, localFlow, real, result),
    ZEV_FIELD(ManholeSewer, designFlow, real, result),
    ZEV_FIELD(ManholeSewer, calcRise, real, result),
    ZEV_FIELD(ManholeSewer, calcSpan, real, result),
    ZEV_FIELD(ManholeSewer, rise, real, result),
    ZEV_FIELD(ManholeSewer, span, real, result),
    ZEV_FIELD(ManholeSewer, capacityState, flowState, result),
    ZEV_FIELD(ManholeSewer, fullState, flowState, result),
    ZEV_FIELD(ManholeSewer, normalState, flowState, result),
    ZEV_FIELD(ManholeSewer, criticalState, flowState, result),
    ZEV_FIELD(ManholeSewer, lossHead, real, result),
    ZEV_FIELD(ManholeSewer, junctionHead, real, result),
    ZEV_FIELD(ManholeSewer, frictionLoss, real, result),
    ZEV_FIELD(ManholeSewer, transitionDistance, real, result),
    ZEV_FIELD(ManholeSewer, downHgl, real, result),
    ZEV_FIELD(ManholeSewer, downEgl, real, result),
    ZEV_FIELD(ManholeSewer, upHgl, real, result),
    ZEV_FIELD(ManholeSewer, upEgl, real, result),
    ZEV_FIELD(ManholeSewer, downTopWidth, real, result),
    ZEV_FIELD(ManholeSewer, downTrenchDepth, real, result),
    ZEV_FIELD(ManholeSewer, downCover, real, result),
    ZEV_FIELD(ManholeSewer, upTopWidth, real, result),
    ZEV_FIELD(ManholeSewer, upTrenchDepth, real, result),
    ZEV_FIELD(ManholeSewer, upCover, real, result),
    ZEV_FIELD(ManholeSewer, wallThickness, real, result),
    ZEV_FIELD(ManholeSewer, beddingDepth, real, result),
    ZEV_FIELD(ManholeSewer, trenchBottomWidth, real, result),
    ZEV_FIELD(ManholeSewer, excavationVolume, real, result),
};

constexpr std::array flowStateTable{
    ZEV_FIELD(FlowState, depth, real, result),  ZEV_FIELD(FlowState, velocity, real, result),
    ZEV_FIELD(FlowState, area, real, result),   ZEV_FIELD(FlowState, wettedPerimeter, real, result),
    ZEV_FIELD(FlowState, froude, real, result),
};

#undef ZEV_FIELD

}  // namespace

static_assert(elementTable.size() == elementFieldCount);

std::span<const FieldInfo> systemFields() { return systemTable; }
std::span<const FieldInfo> elementFields() { return elementTable; }
std::span<const FieldInfo> flowStateFields() { return flowStateTable; }

const FieldInfo *findField(std::span<const FieldInfo> fields, std::string_view name)
{
    for (const FieldInfo &f : fields)
        if (f.name == name)
            return &f;
    return nullptr;
}

FieldsByName::FieldsByName(std::span<const FieldInfo> fields)
{
    for (const FieldInfo &f : fields)
        byName_.emplace(f.name, &f);
}

const FieldInfo *FieldsByName::find(std::string_view name) const
{
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

double realAt(const void *record, std::size_t offset)
{
    double v;
    std::memcpy(&v, static_cast<const unsigned char *>(record) + offset, sizeof v);
    return v;
}

void setReal(void *record, std::size_t offset, double value)
{
    std::memcpy(static_cast<unsigned char *>(record) + offset, &value, sizeof value);
}

std::int32_t integerAt(const void *record, std::size_t offset)
{
    std::int32_t v;
    std::memcpy(&v, static_cast<const unsigned char *>(record) + offset, sizeof v);
    return v;
}

void setInteger(void *record, std::size_t offset, std::int32_t value)
{
    std::memcpy(static_cast<unsigned char *>(record) + offset, &value, sizeof value);
}

}  // namespace zev::cli
