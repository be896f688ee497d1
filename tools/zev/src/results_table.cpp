#include "results_table.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <array>
#include <functional>
#include <string>

#include <fmt/format.h>
#include <fmt/os.h>

#include "conduit_size.hpp"
#include "errors.hpp"
#include "printable.hpp"
#include "plan_data.hpp"

namespace zev::cli {

namespace {

// Capacity of the sewer flowing full by Manning's equation, cfs (area in sq in).
double capacity(const ManholeSewer &r)
{
    return r.capacityState.velocity * r.capacityState.area /
           (ZEV_INCHES_PER_FOOT * ZEV_INCHES_PER_FOOT);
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
        {"size", "in", 7,
         [](const ManholeSewer &r) { return conduitSizeText(r.shape, r.rise, r.span); }},
        {"calc", "in", 7,
         [](const ManholeSewer &r) { return conduitSizeText(r.shape, r.calcRise, r.calcSpan); }},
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

// Rows are formatted this many bytes at a time before they go to the file.
constexpr std::size_t bufferedBytes = 256 * 1024;

using Sink = std::function<void(std::string_view)>;

void flushWhenFull(const Sink &out, fmt::memory_buffer &text)
{
    if (text.size() < bufferedBytes)
        return;
    out({text.data(), text.size()});
    text.clear();
}

void flushWhenFull(OutputFile &out, fmt::memory_buffer &text)
{
    flushWhenFull([&](std::string_view bytes) { out.write(bytes); }, text);
}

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

namespace {

void writeResultsTable(const Sink &out, const Project &project, const NetworkOrder &order,
                       const DesignResult &result)
{
    const ManholeSewer &outfall = result.records[order.outfall];
    const std::size_t sewers = result.records.size() - 1;
    fmt::memory_buffer text;
    const auto put = std::back_inserter(text);
    fmt::format_to(put, "{}\n",
                   project.title.empty() ? "Storm sewer design" : printable(project.title));
    // Fields of the packed records go to fmt by value: it would bind references to them.
    fmt::format_to(put, "Outfall {}: tailwater {:.2f} ft, design flow {:.2f} cfs; {} sewers\n\n",
                   std::int32_t{outfall.id}, double{result.system.tailwaterElev},
                   double{outfall.designFlow}, sewers);

    const int tagWidth = nameWidth(project);
    std::string heading = fmt::format("{:>{}}{:>{}}", "from", tagWidth, "to", tagWidth);
    std::string units = fmt::format("{:>{}}", "", 2 * tagWidth);
    for (const Column &c : tableColumns()) {
        heading += fmt::format("{:>{}}", c.heading, c.width);
        units += fmt::format("{:>{}}", c.unit, c.width);
    }
    fmt::format_to(put, "{}\n{}\n{}\n", heading, units, std::string(heading.size(), '-'));
    for (std::size_t i = 0; i < result.records.size(); ++i) {
        if (i == order.outfall)
            continue;
        const ManholeSewer &r = result.records[i];
        fmt::format_to(put, "{:>{}}{:>{}}", elementTag(project.elements[i]), tagWidth,
                       elementTag(project.elements[order.parent[i]]), tagWidth);
        for (const Column &c : tableColumns())
            fmt::format_to(put, "{:>{}}", c.text(r), c.width);
        text.push_back('\n');
        flushWhenFull(out, text);
    }
    constexpr double cubicFeetPerCubicYard = 27.0;
    const double total = result.system.totalExcavation;  // cu ft
    fmt::format_to(put, "\nTotal excavation: {:.0f} cu ft ({:.0f} cu yd)\n", total,
                   total / cubicFeetPerCubicYard);
    out({text.data(), text.size()});
}

}  // namespace

void printResultsTable(OutputFile &out, const Project &project, const NetworkOrder &order,
                       const DesignResult &result)
{
    writeResultsTable([&](std::string_view bytes) { out.write(bytes); }, project, order, result);
}

void printResultsTable(std::FILE *out, const Project &project, const NetworkOrder &order,
                       const DesignResult &result)
{
    writeResultsTable(
        [&](std::string_view bytes) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
                throw OutputError(
                    fmt::format("the results table cannot be written ({})", std::strerror(errno)));
        },
        project, order, result);
}

void writeResultsCsv(OutputFile &out, const Project &project, const NetworkOrder &order,
                     const DesignResult &result)
{
    fmt::memory_buffer text;
    const auto put = std::back_inserter(text);
    fmt::format_to(put, "id,parent,name");
    for (const CsvColumn &c : csvColumns())
        fmt::format_to(put, ",{}", c.name);
    fmt::format_to(put, "\r\n");  // RFC 4180 line ends
    for (std::size_t i = 0; i < result.records.size(); ++i) {
        if (i == order.outfall)
            continue;
        const ManholeSewer &r = result.records[i];
        fmt::format_to(put, "{},{},{}", std::int32_t{r.id},
                       std::int32_t{result.records[order.parent[i]].id},
                       csvText(project.elements[i].name));
        for (const CsvColumn &c : csvColumns())
            fmt::format_to(put, ",{}", c.value(r));
        fmt::format_to(put, "\r\n");
        flushWhenFull(out, text);
    }
    out.write({text.data(), text.size()});
}

}  // namespace zev::cli
