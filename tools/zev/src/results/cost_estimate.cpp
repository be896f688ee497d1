#include "results/cost_estimate.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "results/conduit_size.hpp"
#include "results/sewer_quantities.hpp"

namespace zev::cli {

namespace {

using Json = nlohmann::ordered_json;

// Amounts in dollars to the cent, as an estimate shows them.
double cents(double dollars) { return std::round(dollars * 100) / 100; }

const PipePrice *pipePrice(const UnitPrices &prices, const std::string &material,
                           const std::string &size)
{
    for (const PipePrice &p : prices.pipes)
        if (p.material == material && p.size == size)
            return &p;
    return nullptr;
}

}  // namespace

std::vector<ManholeDepth> manholeDepths(const NetworkOrder &order,
                                        const std::vector<ManholeSewer> &records)
{
    std::vector<ManholeDepth> depths;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (order.isOutfall(i))
            continue;
        double lowest = records[i].upInvert;  // ft
        for (std::size_t c : order.children[i])
            lowest = std::min(lowest, downstreamInvert(records[c]));
        depths.push_back({i, records[i].groundElev - lowest});
    }
    return depths;
}

nlohmann::ordered_json costEstimate(const Project &project, const NetworkOrder &order,
                                    const std::vector<ManholeSewer> &records)
{
    const std::optional<UnitPrices> &prices = project.costs;
    bool complete = true;
    double subtotal = 0;  // $
    const auto priced = [&](Json &line, const char *priceKey, std::optional<double> price,
                            double quantity) {
        if (!prices)
            return;
        if (!price) {
            complete = false;
            return;
        }
        line[priceKey] = *price;
        const double amount = cents(quantity * *price);
        line["amount"] = amount;
        subtotal += amount;
    };

    // Lengths (ft) by material and size, in the order of material name and then size.
    std::map<std::pair<std::string, std::string>, double> lengths;
    double excavationCuFt = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (order.isOutfall(i))
            continue;
        const ManholeSewer &r = records[i];
        lengths[{project.elements[i].material, conduitSizeText(r.shape, r.rise, r.span)}] +=
            r.length;
        excavationCuFt += r.excavationVolume;
    }
    Json estimate = Json::object();
    Json &pipe = estimate["pipe"] = Json::array();
    for (const auto &[key, lengthFt] : lengths) {
        Json line = {{"material", key.first}, {"sizeIn", key.second}, {"lengthFt", lengthFt}};
        const PipePrice *p = prices ? pipePrice(*prices, key.first, key.second) : nullptr;
        priced(line, "perFt", p ? std::optional(p->perFt) : std::nullopt, lengthFt);
        pipe.push_back(std::move(line));
    }
    const double cuYd = excavationCuFt / cubicFeetPerCubicYard;
    Json excavation = {{"cuYd", cuYd}};
    priced(excavation, "perCuYd", prices ? prices->excavationPerCuYd : std::nullopt, cuYd);
    estimate["excavation"] = std::move(excavation);

    const std::vector<ManholeDepth> depths = manholeDepths(order, records);
    Json &manholes = estimate["manholes"] = Json::array();
    if (prices && !prices->manholes.empty()) {
        std::vector<std::size_t> counts(prices->manholes.size(), 0);
        for (const ManholeDepth &d : depths) {
            std::size_t band = 0;
            while (prices->manholes[band].upToFt && d.depthFt > *prices->manholes[band].upToFt)
                ++band;
            ++counts[band];
        }
        for (std::size_t b = 0; b < counts.size(); ++b) {
            const std::optional<double> upTo = prices->manholes[b].upToFt;
            const std::optional<double> from =
                b == 0 ? std::nullopt : prices->manholes[b - 1].upToFt;
            const std::string item =
                !upTo && !from ? "Manholes"
                : !from        ? fmt::format("Manholes to {:g} ft deep", *upTo)
                : !upTo        ? fmt::format("Manholes over {:g} ft deep", *from)
                               : fmt::format("Manholes over {:g} to {:g} ft deep", *from, *upTo);
            Json line = {{"item", item}, {"count", counts[b]}};
            priced(line, "each", prices->manholes[b].each, static_cast<double>(counts[b]));
            manholes.push_back(std::move(line));
        }
    } else {
        Json line = {{"item", "Manholes"}, {"count", depths.size()}};
        priced(line, "each", std::nullopt, static_cast<double>(depths.size()));
        manholes.push_back(std::move(line));
    }
    Json &listed = estimate["manholeDepths"] = Json::array();
    for (const ManholeDepth &d : depths)
        listed.push_back({{"id", std::int32_t{records[d.element].id}}, {"depthFt", d.depthFt}});
    if (prices) {
        const double contingency = cents(subtotal * prices->contingencyPercent / 100);
        estimate["subtotal"] = cents(subtotal);
        estimate["contingencyPercent"] = prices->contingencyPercent;
        estimate["contingency"] = contingency;
        estimate["total"] = cents(subtotal + contingency);
        estimate["complete"] = complete;
    }
    return estimate;
}

}  // namespace zev::cli
