#include "project/atlas14_storms.hpp"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "base/name_suggestion.hpp"
#include "base/printable.hpp"
#include "rainfall/design_rainfall.hpp"

namespace zev::cli::storms {

namespace {

constexpr std::array<std::string_view, 2> relations{"table", "formula"};
// The keys of intensities given as figures, which a storm read from a file must not also give.
constexpr std::array<std::string_view, 6> intensityKeys{"useIdfTable",   "idfCoeff1",   "idfCoeff2",
                                                        "idfTimeOffset", "idfExponent", "idfTable"};

[[noreturn]] void refuse(const std::string &where, MessageParts place, std::string_view field,
                         const std::string &what)
{
    place.field = std::string(field);
    throw InputError(fmt::format("{}: {}", where, what), std::move(place));
}

}  // namespace

void atlas14Storm(Storm &storm, const nlohmann::json &value, const std::string &where,
                  const MessageParts &place, const RainfallOpener &open)
{
    for (const std::string_view key : intensityKeys)
        if (value.contains(key))
            refuse(where, place, key,
                   fmt::format("gives \"atlas14\" and \"{}\": the intensities come from the "
                               "file; give one or the other",
                               key));
    for (const std::string_view key : {std::string_view("atlas14"), std::string_view("relation")})
        if (!value.contains(key))
            refuse(where, place, key,
                   fmt::format("no \"{}\": a storm read from NOAA Atlas 14 gives \"atlas14\" (the "
                               "file) and \"relation\" (\"table\" or \"formula\")",
                               key));
    const std::string relation = value["relation"].get<std::string>();
    const auto form = relation == relations[0]   ? rainfall::StormForm::table
                      : relation == relations[1] ? std::optional(rainfall::StormForm::formula)
                                                 : std::nullopt;
    if (!form) {
        const std::string hint = nearestName(relation, relations);
        refuse(where, place, "relation",
               fmt::format("\"relation\" must be \"table\" or \"formula\" (got {}){}",
                           quotedExcerpt(relation),
                           hint.empty() ? "" : fmt::format("; did you mean \"{}\"?", hint)));
    }
    if (!open)
        refuse(where, place, "atlas14",
               "\"atlas14\" names a file, and a project read from memory or a change has no "
               "folder to look in: give the storm's intensities");
    const std::unique_ptr<ByteSource> file = open(value["atlas14"].get<std::string>());
    const rainfall::Atlas14Table table = rainfall::readAtlas14(*file);
    rainfall::DesignRainfall r = rainfall::designRainfall(table, storm.returnPeriod, *form);
    storm.useIdfTable = r.storm.useIdfTable;
    storm.idfCoeff1 = r.storm.idfCoeff1;
    storm.idfCoeff2 = r.storm.idfCoeff2;
    storm.idfTimeOffset = r.storm.idfTimeOffset;
    storm.idfExponent = r.storm.idfExponent;
    std::copy(std::begin(r.storm.idfTable), std::end(r.storm.idfTable), storm.idfTable);
    storm.rainfall = StormRainfall{std::move(r.source), r.fit};
}

}  // namespace zev::cli::storms
