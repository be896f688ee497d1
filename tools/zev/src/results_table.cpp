#include "results_table.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <string>

#include <fmt/format.h>
#include <fmt/os.h>

#include "errors.hpp"
#include "plan_data.hpp"

namespace zev::cli {

namespace {

// Capacity of the sewer flowing full by Manning's equation, cfs (area in sq in).
constexpr double squareInchesPerSquareFoot = 144.0;
double capacity(const ManholeSewer &r)
{
    return r.capacityState.velocity * r.capacityState.area / squareInchesPerSquareFoot;
}

// A conduit size in inches: the diameter of a circle, rise x span of a box.
std::string sizeText(std::int32_t shape, double rise, double span)
{
    constexpr std::int32_t box = 1;
    if (shape == box)
        return fmt::format("{:g}x{:g}", rise, span);
    return fmt::format("{:g}", rise);
}

struct Column {
    std::string_view heading;  // table, first line
    std::string_view unit;     // table, second line
    int width;
    std::function<std::string(const ManholeSewer &)> text;
};

std::string fixed(double v, int decimals) { return fmt::format("{:.{}f}", v, decimals); }

const std::array<Column, 16> &tableColumns()
{
    static const std::array<Column, 16> columns{{
        {"size", "in", 7, [](const ManholeSewer &r) { return sizeText(r.shape, r.rise, r.span); }},
        {"calc", "in", 7,
         [](const ManholeSewer &r) { return sizeText(r.shape, r.calcRise, r.calcSpan); }},
        {"slope", "ft/ft", 8, [](const ManholeSewer &r) { return fixed(r.slope, 4); }},
        {"design", "cfs", 8, [](const ManholeSewer &r) { return fixed(r.designFlow, 2); }},
        {"capacity", "cfs", 9, [](const ManholeSewer &r) { return fixed(capacity(r), 2); }},
        {"V full", "ft/s", 7, [](const ManholeSewer &r) { return fixed(r.fullState.velocity, 2); }},
        {"V norm", "ft/s", 7,
         [](const ManholeSewer &r) { return fixed(r.normalState.velocity, 2); }},
        {"y norm", "in", 7, [](const ManholeSewer &r) { return fixed(r.normalState.depth, 1); }},
        {"y crit", "in", 7, [](const ManholeSewer &r) { return fixed(r.criticalState.depth, 1); }},
        {"HGL up", "ft", 8, [](const ManholeSewer &r) { return fixed(r.upHgl, 2); }},
        {"HGL dn", "ft", 8, [](const ManholeSewer &r) { return fixed(r.downHgl, 2); }},
        {"EGL up", "ft", 8, [](const ManholeSewer &r) { return fixed(r.upEgl, 2); }},
        {"EGL dn", "ft", 8, [](const ManholeSewer &r) { return fixed(r.downEgl, 2); }},
        {"cover up", "ft", 9, [](const ManholeSewer &r) { return fixed(r.upCover, 2); }},
        {"cover dn", "ft", 9, [](const ManholeSewer &r) { return fixed(r.downCover, 2); }},
        {"excavation", "cu ft", 11,
         [](const ManholeSewer &r) { return fixed(r.excavationVolume, 0); }},
    }};
    return columns;
}

// The CSV columns: name with unit, value at full precision.
struct CsvColumn {
    std::string_view name;
    std::function<double(const ManholeSewer &)> value;
};

const std::array<CsvColumn, 18> &csvColumns()
{
    static const std::array<CsvColumn, 18> columns{{
        {"rise_in", [](const ManholeSewer &r) { return r.rise; }},
        {"span_in", [](const ManholeSewer &r) { return r.span; }},
        {"calc_rise_in", [](const ManholeSewer &r) { return r.calcRise; }},
        {"calc_span_in", [](const ManholeSewer &r) { return r.calcSpan; }},
        {"slope_ft_per_ft", [](const ManholeSewer &r) { return r.slope; }},
        {"design_flow_cfs", [](const ManholeSewer &r) { return r.designFlow; }},
        {"capacity_cfs", capacity},
        {"full_velocity_ft_per_s", [](const ManholeSewer &r) { return r.fullState.velocity; }},
        {"normal_velocity_ft_per_s", [](const ManholeSewer &r) { return r.normalState.velocity; }},
        {"normal_depth_in", [](const ManholeSewer &r) { return r.normalState.depth; }},
        {"critical_depth_in", [](const ManholeSewer &r) { return r.criticalState.depth; }},
        {"up_hgl_ft", [](const ManholeSewer &r) { return r.upHgl; }},
        {"down_hgl_ft", [](const ManholeSewer &r) { return r.downHgl; }},
        {"up_egl_ft", [](const ManholeSewer &r) { return r.upEgl; }},
        {"down_egl_ft", [](const ManholeSewer &r) { return r.downEgl; }},
        {"up_cover_ft", [](const ManholeSewer &r) { return r.upCover; }},
        {"down_cover_ft", [](const ManholeSewer &r) { return r.downCover; }},
        {"excavation_cu_ft", [](const ManholeSewer &r) { return r.excavationVolume; }},
    }};
    return columns;
}

constexpr int idWidth = 7;

// The widest of the from and to cells, names included, with two spaces before it.
int nameWidth(const Project &project)
{
    std::size_t widest = 0;
    for (const ElementInput &e : project.elements)
        widest = std::max(widest, elementTag(e).size());
    return std::max(idWidth, static_cast<int>(widest) + 2);
}

// A CSV cell, quoted when it holds a separator, a quote or a line end (RFC 4180).
std::string csvText(const std::string &s)
{
    if (s.find_first_of(",\"\r\n") == std::string::npos)
        return s;
    std::string quoted = "\"";
    for (const char c : s)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

void printResultsTable(std::FILE *out, const Project &project, const NetworkOrder &order,
                       const DesignResult &result)
{
    const ManholeSewer &outfall = result.records[order.outfall];
    const std::size_t sewers = result.records.size() - 1;
    fmt::print(out, "{}\n", project.title.empty() ? "Storm sewer design" : project.title);
    // Fields of the packed records go to fmt by value: it would bind references to them.
    fmt::print(out, "Outfall {}: tailwater {:.2f} ft, design flow {:.2f} cfs; {} sewers\n\n",
               std::int32_t{outfall.id}, double{result.system.tailwaterElev},
               double{outfall.designFlow}, sewers);

    const int tagWidth = nameWidth(project);
    std::string heading = fmt::format("{:>{}}{:>{}}", "from", tagWidth, "to", tagWidth);
    std::string units = fmt::format("{:>{}}", "", 2 * tagWidth);
    for (const Column &c : tableColumns()) {
        heading += fmt::format("{:>{}}", c.heading, c.width);
        units += fmt::format("{:>{}}", c.unit, c.width);
    }
    fmt::print(out, "{}\n{}\n{}\n", heading, units, std::string(heading.size(), '-'));
    for (std::size_t i = 0; i < result.records.size(); ++i) {
        if (i == order.outfall)
            continue;
        const ManholeSewer &r = result.records[i];
        std::string row = fmt::format("{:>{}}{:>{}}", elementTag(project.elements[i]), tagWidth,
                                      elementTag(project.elements[order.parent[i]]), tagWidth);
        for (const Column &c : tableColumns())
            row += fmt::format("{:>{}}", c.text(r), c.width);
        fmt::print(out, "{}\n", row);
    }
    constexpr double cubicFeetPerCubicYard = 27.0;
    const double total = result.system.totalExcavation;  // cu ft
    fmt::print(out, "\nTotal excavation: {:.0f} cu ft ({:.0f} cu yd)\n", total,
               total / cubicFeetPerCubicYard);
}

void writeResultsCsv(const std::filesystem::path &file, const Project &project,
                     const NetworkOrder &order, const DesignResult &result)
{
    std::ofstream out(file, std::ios::binary);
    if (!out)
        throw OutputError(fmt::format("{}: cannot be written", file.string()));
    std::string text = "id,parent,name";
    for (const CsvColumn &c : csvColumns())
        text += fmt::format(",{}", c.name);
    text += "\r\n";  // RFC 4180 line ends
    for (std::size_t i = 0; i < result.records.size(); ++i) {
        if (i == order.outfall)
            continue;
        const ManholeSewer &r = result.records[i];
        text += fmt::format("{},{},{}", std::int32_t{r.id},
                            std::int32_t{result.records[order.parent[i]].id},
                            csvText(project.elements[i].name));
        for (const CsvColumn &c : csvColumns())
            text += fmt::format(",{}", c.value(r));
        text += "\r\n";
    }
    out << text;
    if (!out.flush())
        throw OutputError(fmt::format("{}: cannot be written", file.string()));
}

}  // namespace zev::cli
