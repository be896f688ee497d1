/*
 * Produces lists of sewer networks as data, each holding a name, system parameters and (parent id,
 * record) pairs; nothing here adds them to the library. One source reads project files, whose
 * element rows come from JSON or a CSV and pass through the same field-by-field reader, so both
 * forms obey the same names. The other draws small random networks from a seed. The file reader
 * and its JSON dependency exist only when ZEV_TEST_EXAMPLES is defined, and that macro is also the
 * directory the projects are read from.
 */
#include "datum_networks.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#ifdef ZEV_TEST_EXAMPLES
#include <nlohmann/json.hpp>
#endif

#include "zev_test_support.hpp"
#include "seeded_random.hpp"

namespace zev::test::datum {

namespace {

using zev::bench::Random;

#ifdef ZEV_TEST_EXAMPLES

using nlohmann::json;

// A file that can't be opened yields an empty string, which json::parse then rejects by throwing.
std::string slurp(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The record fields a project gives, by name.
void setField(ManholeSewer &r, const std::string &name, const json &v)
{
// The macro turns the member name into the key it compares with, so a project must spell a field
// exactly as the struct does. A match returns at once; only an unmatched name reaches the
// ADD_FAILURE at the end, which marks the test failed but lets loading go on.
#define ZEV_INTEGER(f) \
    if (name == #f) { r.f = v.get<std::int32_t>(); return; }
#define ZEV_REAL(f) \
    if (name == #f) { r.f = v.get<double>(); return; }
    ZEV_INTEGER(id) ZEV_INTEGER(shape) ZEV_INTEGER(invertGiven)
    ZEV_REAL(overlandCoeff) ZEV_REAL(overlandLength) ZEV_REAL(overlandSlope)
    ZEV_REAL(channelLength) ZEV_REAL(channelVelocity) ZEV_REAL(caFactor1) ZEV_REAL(caFactor2)
    ZEV_REAL(groundElev) ZEV_REAL(givenRise) ZEV_REAL(givenSpan) ZEV_REAL(length) ZEV_REAL(slope)
    ZEV_REAL(upInvert) ZEV_REAL(givenLocalFlow) ZEV_REAL(givenDesignFlow) ZEV_REAL(lossCoeff)
    ZEV_REAL(junctionCoeff) ZEV_REAL(manningN)
#undef ZEV_INTEGER
#undef ZEV_REAL
    ADD_FAILURE() << "example field " << name << " not read";
}

// "parent" is no record field, so it is split off here into the pair; an element without it keeps
// parent 0. Fields not given stay as zeroRecord leaves them.
void addElement(Network &n, const json &e)
{
    ManholeSewer r = zeroRecord(0);
    std::int32_t parent = 0;
    for (const auto &[name, value] : e.items()) {
        if (name == "parent")
            parent = value.get<std::int32_t>();
        else
            setField(r, name, value);
    }
    n.elements.emplace_back(parent, r);
}

// The element rows of a CSV file whose cells hold numbers (no quoting), empty for absent.
void addCsvElements(Network &n, const std::string &file)
{
    std::istringstream in(slurp(file));
    std::string line;
    std::vector<std::string> header;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');)
            cells.push_back(cell);
        // The first line that has cells becomes the header; later lines are matched to it by
        // column position.
        if (header.empty()) {
            header = cells;
            continue;
        }
        // Each row is rebuilt as a JSON object so that it takes the same path as an inline
        // element. A short row leaves its last columns absent, and cells beyond the header are
        // ignored.
        json e = json::object();
        for (std::size_t c = 0; c < cells.size() && c < header.size(); ++c)
            if (!cells[c].empty())
                e[header[c]] = json::parse(cells[c]);
        addElement(n, e);
    }
}

Network loadProject(const std::string &name)
{
    const std::string dir = ZEV_TEST_EXAMPLES;
    const json root = json::parse(slurp(dir + "/" + name));
    Network n{name, zeroParam(), {}};
    for (const auto &[key, v] : root.at("system").items()) {
        SystemParam &p = n.param;
// Same scheme as in setField, but inside a loop, so a match goes on to the next key instead of
// returning.
#define ZEV_INTEGER(f) \
    if (key == #f) { p.f = v.get<std::int32_t>(); continue; }
#define ZEV_REAL(f) \
    if (key == #f) { p.f = v.get<double>(); continue; }
        ZEV_INTEGER(useIdfTable) ZEV_INTEGER(useRegionalTc)
        ZEV_REAL(idfCoeff1) ZEV_REAL(idfCoeff2) ZEV_REAL(idfTimeOffset) ZEV_REAL(idfExponent)
        ZEV_REAL(urbanCoeffLimit) ZEV_REAL(maxOverlandRural) ZEV_REAL(maxOverlandUrban)
        ZEV_REAL(minPipeSize) ZEV_REAL(pressureVelocity) ZEV_REAL(tailwaterElev)
        ZEV_REAL(minTrenchWidth) ZEV_REAL(trenchSideSlope)
#undef ZEV_INTEGER
#undef ZEV_REAL
        if (key == "idfTable") {
            // Needs at least 7 entries, as at() throws on a missing one; further entries are
            // ignored.
            for (std::size_t i = 0; i < 7; ++i)
                p.idfTable[i] = v.at(i).get<double>();
            continue;
        }
        ADD_FAILURE() << "example parameter " << key << " not read";
    }
    // Inline elements win over a CSV. The CSV path is joined to the examples directory, not to the
    // project's own subfolder, so a project under refused/ must include that folder in the name.
    if (root.contains("elements"))
        for (const json &e : root.at("elements"))
            addElement(n, e);
    else
        addCsvElements(n, dir + "/" + root.at("elementsCsv").get<std::string>());
    return n;
}

#endif

}  // namespace

std::vector<Network> shippedExamples()
{
#ifdef ZEV_TEST_EXAMPLES
    return {loadProject("subdivision.json"), loadProject("harbor-point.json"),
            loadProject("refused/subdivision-first-layout.json")};
#else
    return {};
#endif
}

std::vector<Network> smallNetworks(int count, std::uint64_t seed)
{
    // One generator serves all networks, so each depends on the draws before it. Adding, removing
    // or reordering a draw changes everything generated after it for the same seed.
    Random random(seed);
    std::vector<Network> networks;
    for (int k = 0; k < count; ++k) {
        Network n{"small network " + std::to_string(k), zeroParam(), {}};
        SystemParam &p = n.param;
        p.idfCoeff1 = 1;
        p.idfCoeff2 = 60;
        p.idfTimeOffset = 15;
        p.idfExponent = 0.8;
        p.minPipeSize = 12;
        p.pressureVelocity = 3;
        p.minTrenchWidth = 3;
        p.trenchSideSlope = 0.5;

        ManholeSewer outfall = zeroRecord(1);
        outfall.upInvert = 100;
        outfall.invertGiven = 1;
        outfall.groundElev = 108;
        n.elements.emplace_back(0, outfall);
        // Downstream inverts (ft) of the manholes so far, by index; the outfall's is its own.
        std::vector<double> inverts{100};
        double lowestOutlet = 0, lowestOutletCrown = 0;
        const int sewers = 1 + random.below(7);
        for (int s = 0; s < sewers; ++s) {
            // With only the outfall in the list, the first sewer must drain to it, so each network
            // has an outlet for the tailwater range below.
            const int parent = random.below(static_cast<int>(inverts.size()));
            ManholeSewer r = zeroRecord(2 + s);
            r.shape = random.below(6) == 0 ? 1 : 0;
            r.manningN = r.shape == 1 ? 0.015 : 0.013;
            r.givenRise = 12 + 3 * random.below(13);  // 12 to 48 in
            r.givenSpan = r.shape == 1 ? r.givenRise + 6 * random.below(4) : r.givenRise;
            // Flow grows with the square of the rise: for 24 in, 576 / 50 = 11.52, so between
            // about 5.8 and 13.8 cfs.
            r.givenDesignFlow = random.between(0.5, 1.2) * r.givenRise * r.givenRise / 50;
            r.length = random.between(10, 400);
            switch (random.below(4)) {
            case 0:
                r.slope = random.between(0.02, 0.1);  // steep
                break;
            case 1:
                r.slope = random.between(0.0008, 0.008);  // mild
                break;
            case 2:
                r.slope = 0;  // flat
                break;
            default:
                r.slope = -random.between(0.0005, 0.005);  // adverse
                break;
            }
            // Into the parent's manhole at its invert or dropping into it.
            const double outlet = inverts[static_cast<std::size_t>(parent)]
                                  + (random.below(2) == 0 ? 0 : random.between(0, 2));
            r.invertGiven = 1;
            r.upInvert = outlet + r.length * r.slope;
            // On an adverse slope the upstream invert is the lower end (400 ft at -0.005 puts it 2
            // ft down), so the ground is set from the higher of the two.
            r.groundElev = std::max(double{r.upInvert}, outlet) + 10;
            r.lossCoeff = random.between(0, 0.5);
            r.junctionCoeff = random.below(2) == 0 ? 0 : random.between(0.3, 1.0);
            // A crown of 0 means no sewer enters the outfall yet; real crowns lie above 100.
            if (parent == 0 && (lowestOutletCrown == 0 || outlet < lowestOutlet)) {
                lowestOutlet = outlet;
                lowestOutletCrown = outlet + r.givenRise / 12;
            }
            // Index i in inverts belongs to id i + 1: sewer s gets id s + 2 and index s + 1.
            // Parents are thus listed before their children.
            n.elements.emplace_back(parent == 0 ? 1 : 1 + parent, r);
            inverts.push_back(double{r.upInvert});
        }
        // From a foot below the lowest outlet into the outfall to a foot above its crown.
        p.tailwaterElev = random.between(lowestOutlet - 1, lowestOutletCrown + 1);
        networks.push_back(n);
    }
    return networks;
}

}  // namespace zev::test::datum
