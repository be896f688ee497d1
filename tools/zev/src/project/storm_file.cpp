#include "project/storm_file.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "base/printable.hpp"
#include "project/field_values.hpp"
#include "project/name_rules.hpp"
#include "project/atlas14_storms.hpp"

namespace zev::cli::storms {

namespace {

using nlohmann::json;

constexpr std::size_t intensityPoints = 7;
// More than this many storms is not a design: a design storm and a few check storms.
constexpr std::size_t mostStorms = 20;

// "<where>: <what>", its parts `place` with `field`.
InputError refused(const std::string &where, MessageParts place, std::string_view field,
                   const std::string &what)
{
    place.field = std::string(field);
    return InputError(fmt::format("{}: {}", where, what), std::move(place));
}

class StormReader {
public:
    StormReader(const json &value, std::string where, const MessageParts &place,
                const RainfallOpener &openRainfall)
        : value_(value), where_(std::move(where)), place_(place), openRainfall_(openRainfall)
    {
    }

    Storm read() const
    {
        if (!value_.is_object())
            fail({},
                 "a storm must be a JSON object with \"name\", \"returnPeriod\" and its intensity "
                 "relation");
        Storm s;
        for (const auto &[key, v] : value_.items()) {
            if (key == "name")
                s.name = name(v);
            else if (key == "returnPeriod")
                s.returnPeriod = positiveWhole(v, key);
            else if (key == "useIdfTable")
                s.useIdfTable = whole(v, key);
            else if (key == "idfCoeff1")
                s.idfCoeff1 = number(v, key);
            else if (key == "idfCoeff2")
                s.idfCoeff2 = number(v, key);
            else if (key == "idfTimeOffset")
                s.idfTimeOffset = number(v, key);
            else if (key == "idfExponent")
                s.idfExponent = number(v, key);
            else if (key == "idfTable")
                table(v, s.idfTable);
            else if (key == "tailwaterElev")
                s.tailwaterElev = checkedElevation(number(v, key), key, where_, place_);
            else if (key == "atlas14" || key == "relation")
                text(v, key);
            else
                fail(key,
                     fmt::format("unknown key {}: a storm gives name, returnPeriod, useIdfTable, "
                                 "idfCoeff1, idfCoeff2, idfTimeOffset, idfExponent, idfTable and "
                                 "tailwaterElev, or atlas14 and relation in place of the "
                                 "intensities",
                                 quotedExcerpt(key)));
        }
        require(!s.name.empty(), "name", "\"name\"");
        require(value_.contains("returnPeriod"), "returnPeriod", "\"returnPeriod\" (years)");
        if (value_.contains("atlas14") || value_.contains("relation")) {
            atlas14Storm(s, value_, fmt::format("{}: storm {}", where_, quotedExcerpt(s.name)),
                         place_, openRainfall_);
            return s;
        }
        if (s.useIdfTable != 0)
            require(value_.contains("idfTable"), "idfTable",
                    "\"idfTable\" (useIdfTable is nonzero)");
        else
            for (const char *k : {"idfCoeff1", "idfCoeff2", "idfTimeOffset", "idfExponent"})
                require(value_.contains(k), k, fmt::format("\"{}\" (the intensity formula)", k));
        return s;
    }

private:
    [[noreturn]] void fail(std::string_view field, const std::string &what) const
    {
        throw refused(where_, place_, field, what);
    }

    void require(bool present, std::string_view field, const std::string &what) const
    {
        if (!present)
            fail(field, fmt::format("no {}", what));
    }

    std::string text(const json &v, const std::string &key) const
    {
        if (!v.is_string() || v.get<std::string>().empty())
            fail(key, fmt::format("\"{}\" must be text", key));
        return v.get<std::string>();
    }

    // A storm is chosen by its name ("designStorm", --storms) and shown by it in headings and
    // reports: the rules of an element's name.
    std::string name(const json &v) const
    {
        std::string n = text(v, "name");
        if (const std::string fault = nameFault(n); !fault.empty())
            fail("name", fmt::format("\"name\" {} (got {})", fault, quotedExcerpt(n)));
        return n;
    }

    std::int32_t whole(const json &v, const std::string &key) const
    {
        if (!v.is_number_integer() ||
            v.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
            v.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
            fail(key, fmt::format("\"{}\" must be a whole number (got {})", key, shownValue(v)));
        return static_cast<std::int32_t>(v.get<std::int64_t>());
    }

    std::int32_t positiveWhole(const json &v, const std::string &key) const
    {
        const std::int32_t n = whole(v, key);
        if (n <= 0)
            fail(key, fmt::format("\"{}\" must be a number of years above 0 (got {})", key, n));
        return n;
    }

    double number(const json &v, const std::string &key) const
    {
        if (!v.is_number() || !std::isfinite(v.get<double>()))
            fail(fieldOf(key),
                 fmt::format("\"{}\" must be a finite number (got {})", key, shownValue(v)));
        return v.get<double>();
    }

    void table(const json &v, double (&out)[7]) const
    {
        if (!v.is_array() || v.size() != intensityPoints)
            fail("idfTable",
                 "\"idfTable\" must be an array of exactly 7 intensities (in/hr at 5, 10, 20, 30, "
                 "40, 60 and 120 min)");
        for (std::size_t k = 0; k < intensityPoints; ++k)
            out[k] = number(v[k], fmt::format("idfTable[{}]", k));
    }

    static std::string shownValue(const json &v) { return printable(v.dump(), excerptLength); }

    // "idfTable" of "idfTable[3]".
    static std::string_view fieldOf(std::string_view key) { return key.substr(0, key.find('[')); }

    const json &value_;
    std::string where_;
    const MessageParts &place_;
    const RainfallOpener &openRainfall_;
};

}  // namespace

std::vector<Storm> stormsFromJson(const json &value, const std::optional<std::string> &designStorm,
                                  const std::string &where, const MessageParts &place,
                                  const RainfallOpener &openRainfall)
{
    if (!value.is_array() || value.empty())
        throw refused(where, place, "storms", "\"storms\" must be an array of one or more storms");
    if (value.size() > mostStorms)
        throw refused(
            where, place, "storms",
            fmt::format("\"storms\" holds {} storms; at most {}", value.size(), mostStorms));
    std::vector<Storm> storms;
    std::vector<std::string> compared;  // the storms' names in normal form C
    for (std::size_t i = 0; i < value.size(); ++i) {
        Storm s = StormReader(value[i], fmt::format("{}: \"storms\" entry {}", where, i + 1), place,
                              openRainfall)
                      .read();
        std::string key = comparedName(s.name);
        for (std::size_t k = 0; k < storms.size(); ++k)
            if (compared[k] == key)
                throw refused(where, place, "name",
                              fmt::format("two storms are named {}{}", quotedExcerpt(s.name),
                                          storms[k].name == s.name
                                              ? ""
                                              : ", written with other code points"));
        storms.push_back(std::move(s));
        compared.push_back(std::move(key));
    }
    if (!designStorm) {
        if (storms.size() > 1)
            throw refused(where, place, "designStorm",
                          "several storms and no \"designStorm\": name the one that sizes the "
                          "network");
        return storms;
    }
    const std::string wanted = comparedName(*designStorm);
    const auto design = std::find_if(storms.begin(), storms.end(), [&](const Storm &s) {
        return comparedName(s.name) == wanted;
    });
    if (design == storms.end())
        throw refused(where, place, "designStorm",
                      fmt::format("\"designStorm\" names {}, which is not among the storms",
                                  quotedExcerpt(*designStorm)));
    std::rotate(storms.begin(), design, design + 1);
    return storms;
}

}  // namespace zev::cli::storms
