#include "direct_design.hpp"

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <csv.h>
#include <nlohmann/json.hpp>

namespace zev::test {

namespace {

using nlohmann::json;

std::string slurp(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Element {
    ManholeSewer record;
    std::int32_t parent;  // 0 for the outfall
    bool outfall;
};

// An element from a JSON object whose values are numbers.
Element fromJson(const json &e)
{
    Element out{};
    std::memset(&out.record, 0, sizeof out.record);
    out.outfall = !e.contains("parent");
    out.parent = out.outfall ? 0 : e.at("parent").get<std::int32_t>();
#define ZEV_READ_INTEGER(name)                                                                     \
  if (e.contains(#name))                                                                           \
    out.record.name = e.at(#name).get<std::int32_t>();
#define ZEV_READ_REAL(name)                                                                        \
  if (e.contains(#name))                                                                           \
    out.record.name = e.at(#name).get<double>();
    ZEV_TEST_INTEGER_FIELDS(ZEV_READ_INTEGER)
    ZEV_TEST_REAL_FIELDS(ZEV_READ_REAL)
#undef ZEV_READ_INTEGER
#undef ZEV_READ_REAL
    return out;
}

struct Rows {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
};

// The CSV's rows through libcsv; each data row becomes a JSON object of its non-empty cells.
std::vector<Element> fromCsv(const std::filesystem::path &file)
{
    const std::string text = slurp(file);
    Rows r;
    csv_parser p;
    csv_init(&p, CSV_STRICT);
    const auto cell = [](void *s, std::size_t n, void *d) {
        static_cast<Rows *>(d)->row.emplace_back(static_cast<const char *>(s), n);
    };
    const auto end = [](int, void *d) {
        auto &rows = *static_cast<Rows *>(d);
        rows.rows.push_back(std::move(rows.row));
        rows.row.clear();
    };
    csv_parse(&p, text.data(), text.size(), cell, end, &r);
    csv_fini(&p, cell, end, &r);
    csv_free(&p);

    std::vector<Element> elements;
    const std::vector<std::string> &header = r.rows.at(0);
    for (std::size_t i = 1; i < r.rows.size(); ++i) {
        json e = json::object();
        for (std::size_t c = 0; c < header.size(); ++c)
            if (!r.rows[i].at(c).empty())
                e[header[c]] = json::parse(r.rows[i][c]);
        elements.push_back(fromJson(e));
    }
    return elements;
}

// Outfall first, then breadth-first with siblings in the order the project lists them.
std::vector<const Element *> parentFirst(const std::vector<Element> &elements)
{
    std::vector<const Element *> order;
    for (const Element &e : elements)
        if (e.outfall)
            order.push_back(&e);
    for (std::size_t k = 0; k < order.size(); ++k)
        for (const Element &e : elements)
            if (!e.outfall && e.parent == order[k]->record.id)
                order.push_back(&e);
    if (order.size() != elements.size())
        throw std::runtime_error("the example is not one tree");
    return order;
}

}  // namespace

DirectResult designDirectly(const std::filesystem::path &project)
{
    const json root = json::parse(slurp(project));
    SystemParam param;
    std::memset(&param, 0, sizeof param);
    const json &s = root.at("system");
    param.useIdfTable = s.at("useIdfTable").get<std::int32_t>();
    const auto real = [&](const char *name) {
        return s.contains(name) ? s.at(name).get<double>() : 0.0;
    };
    param.idfCoeff1 = real("idfCoeff1");
    param.idfCoeff2 = real("idfCoeff2");
    param.idfTimeOffset = real("idfTimeOffset");
    param.idfExponent = real("idfExponent");
    if (s.contains("idfTable"))
        for (std::size_t i = 0; i < 7; ++i)
            param.idfTable[i] = s.at("idfTable").at(i).get<double>();
    param.urbanCoeffLimit = real("urbanCoeffLimit");
    param.maxOverlandRural = real("maxOverlandRural");
    param.maxOverlandUrban = real("maxOverlandUrban");
    param.useRegionalTc = s.at("useRegionalTc").get<std::int32_t>();
    param.minPipeSize = real("minPipeSize");
    param.pressureVelocity = real("pressureVelocity");
    param.tailwaterElev = real("tailwaterElev");
    param.minTrenchWidth = real("minTrenchWidth");
    param.trenchSideSlope = real("trenchSideSlope");

    std::vector<Element> elements;
    if (root.contains("elements"))
        for (const json &e : root.at("elements"))
            elements.push_back(fromJson(e));
    else
        elements = fromCsv(project.parent_path() / root.at("elementsCsv").get<std::string>());

    DirectResult result{};
    zev_initialize();
    zev_setSystemParam(&param);
    for (const Element *e : parentFirst(elements))
        if (zev_addManholeSewer(e->parent, &e->record) != 0)
            throw std::runtime_error("the library refused an element");
    result.codes[0] = zev_calcLocalContrib();
    result.codes[1] = zev_sizeSewers();
    result.codes[2] = zev_calcBackwater();
    result.codes[3] = zev_calcExcavaton();
    for (const Element &e : elements)
        zev_getManholeSewer(e.record.id, &result.records[e.record.id]);
    zev_getSystemParam(&result.system);
    zev_finialize();
    return result;
}

}  // namespace zev::test
