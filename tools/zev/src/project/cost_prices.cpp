#include "project/cost_prices.hpp"

#include <cmath>

#include <fmt/format.h>

#include "base/printable.hpp"
#include "project/materials.hpp"
#include "results/conduit_size.hpp"

namespace zev::cli {

namespace {

class PriceReader {
public:
    PriceReader(const std::string &label, const MessageParts &parts) : label_(label), parts_(parts)
    {
    }

    [[noreturn]] void fail(std::string_view where, const std::string &what) const
    {
        throw InputError(fmt::format("{}: \"costs\"{}: {}", label_, where, what), parts_);
    }

    // A price or quantity: a finite number of 0 or more.
    double amount(const nlohmann::json &v, std::string_view key, std::string_view where,
                  std::string_view unit) const
    {
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0)
            fail(where, fmt::format("\"{}\" must be a number of 0 or more ({})", key, unit));
        return v.get<double>();
    }

    void onlyKeys(const nlohmann::json &object, std::initializer_list<std::string_view> keys,
                  std::string_view where) const
    {
        if (!object.is_object())
            fail(where, "must be a JSON object");
        for (const auto &[key, value] : object.items()) {
            bool known = false;
            for (std::string_view k : keys)
                known = known || k == key;
            if (!known) {
                std::string list;
                for (std::string_view k : keys)
                    list += fmt::format("{}{}", list.empty() ? "" : ", ", k);
                fail(where, fmt::format("unknown key {} ({})", quotedExcerpt(key), list));
            }
        }
    }

private:
    const std::string &label_;
    const MessageParts &parts_;
};

// "18" for a circle of 18 in, "36x60" for a box, as the tables show sizes.
std::string priceSize(const nlohmann::json &v, const PriceReader &r, std::string_view where)
{
    if (v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() > 0)  // a circle
        return conduitSizeText(0, v.get<double>(), v.get<double>());
    if (v.is_string() && !v.get_ref<const std::string &>().empty())
        return v.get<std::string>();
    r.fail(where, "\"sizeIn\" must be a diameter (in) or a box's \"rise x span\" such as "
                  "\"36x60\"");
}

}  // namespace

UnitPrices unitPrices(const nlohmann::json &costs, std::span<const Material> materials,
                      const std::string &label, const MessageParts &parts)
{
    const PriceReader r(label, parts);
    r.onlyKeys(costs,
               {"pipe", "excavationPerCuYd", "manholeEach", "manholes", "contingencyPercent"}, "");
    UnitPrices prices;
    if (const auto pipe = costs.find("pipe"); pipe != costs.end()) {
        if (!pipe->is_array())
            r.fail("", "\"pipe\" must be an array of prices by material and size");
        for (std::size_t k = 0; k < pipe->size(); ++k) {
            const nlohmann::json &entry = (*pipe)[k];
            const std::string where = fmt::format(", entry {} of \"pipe\"", k + 1);
            r.onlyKeys(entry, {"material", "sizeIn", "perFt"}, where);
            PipePrice price;
            if (const auto m = entry.find("material"); m != entry.end()) {
                if (!m->is_string())
                    r.fail(where, "\"material\" must be text naming a pipe material");
                const Material *found = findMaterial(
                    materials.empty() ? shippedMaterials() : materials, m->get<std::string>());
                if (found == nullptr)
                    r.fail(where, fmt::format("unknown material {}",
                                              quotedExcerpt(m->get<std::string>())));
                price.material = found->name;
            }
            if (!entry.contains("sizeIn") || !entry.contains("perFt"))
                r.fail(where, "each pipe price needs \"sizeIn\" and \"perFt\" ($ per ft)");
            price.size = priceSize(entry["sizeIn"], r, where);
            price.perFt = r.amount(entry["perFt"], "perFt", where, "$ per ft");
            for (const PipePrice &p : prices.pipes)
                if (p.material == price.material && p.size == price.size)
                    r.fail(where, fmt::format("a second price for {} {} in",
                                              price.material.empty() ? "pipe of no material"
                                                                     : price.material,
                                              price.size));
            prices.pipes.push_back(std::move(price));
        }
    }
    if (const auto x = costs.find("excavationPerCuYd"); x != costs.end())
        prices.excavationPerCuYd = r.amount(*x, "excavationPerCuYd", "", "$ per cu yd");
    const auto each = costs.find("manholeEach");
    const auto bands = costs.find("manholes");
    if (each != costs.end() && bands != costs.end())
        r.fail("", "both \"manholeEach\" and \"manholes\": give one price or the depth bands");
    if (each != costs.end())
        prices.manholes.push_back({std::nullopt, r.amount(*each, "manholeEach", "", "$ each")});
    if (bands != costs.end()) {
        if (!bands->is_array() || bands->empty())
            r.fail("", "\"manholes\" must be an array of depth bands, shallowest first");
        for (std::size_t k = 0; k < bands->size(); ++k) {
            const nlohmann::json &entry = (*bands)[k];
            const std::string where = fmt::format(", entry {} of \"manholes\"", k + 1);
            r.onlyKeys(entry, {"upToFt", "each"}, where);
            if (!entry.contains("each"))
                r.fail(where, "each band needs \"each\" ($ each)");
            ManholePrice band{std::nullopt, r.amount(entry["each"], "each", where, "$ each")};
            const bool last = k + 1 == bands->size();
            if (entry.contains("upToFt")) {
                band.upToFt = r.amount(entry["upToFt"], "upToFt", where,
                                       "ft, the deepest "
                                       "manhole of the band");
                if (!prices.manholes.empty() && *band.upToFt <= *prices.manholes.back().upToFt)
                    r.fail(where, "the bands must go deeper one after another");
            } else if (!last) {
                r.fail(where, "only the last band may leave out \"upToFt\" (every depth beyond)");
            }
            if (last && band.upToFt)
                r.fail(where, "the last band must leave out \"upToFt\", so that it prices every "
                              "deeper manhole");
            prices.manholes.push_back(band);
        }
    }
    if (const auto c = costs.find("contingencyPercent"); c != costs.end()) {
        prices.contingencyPercent = r.amount(*c, "contingencyPercent", "", "percent");
        if (prices.contingencyPercent > 100)
            r.fail("", "\"contingencyPercent\" must be a percentage from 0 to 100");
    }
    return prices;
}

}  // namespace zev::cli
