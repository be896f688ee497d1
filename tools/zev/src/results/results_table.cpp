#include "results/results_table.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <array>
#include <functional>
#include <string>

#include <fmt/compile.h>
#include <fmt/format.h>
#include <fmt/os.h>

#include "base/errors.hpp"
#include "base/csv_cell.hpp"
#include "base/printable.hpp"
#include "project/materials.hpp"
#include "project/plan_data.hpp"
#include "results/sewer_quantities.hpp"

namespace zev::cli {

namespace {

// The table's columns, left to right; each is wide enough for its heading, its unit and a value.
constexpr std::array<const SewerQuantity *, 25> tableQuantities{
    &quantity::sizeInUse,      &quantity::computedSize,
    &quantity::slope,          &quantity::runoffCoefficient,
    &quantity::area,           &quantity::localCa,
    &quantity::designDuration, &quantity::intensity,
    &quantity::carriedCa,      &quantity::designFlow,
    &quantity::capacity,       &quantity::flowOverCapacity,
    &quantity::timeInSewer,    &quantity::fullSectionVelocity,
    &quantity::normalVelocity, &quantity::capacityVelocity,
    &quantity::normalDepth,    &quantity::criticalDepth,
    &quantity::upHgl,          &quantity::downHgl,
    &quantity::upEgl,          &quantity::downEgl,
    &quantity::upCover,        &quantity::downCover,
    &quantity::excavation,
};

// Width in characters on a terminal: UTF-8 continuation bytes take no column.
int displayWidth(std::string_view s)
{
    int width = 0;
    for (const unsigned char c : s)
        width += (c & 0xC0) != 0x80;
    return width;
}

// `s` right-aligned in `width` columns.
std::string rightAligned(std::string_view s, int width)
{
    return std::string(static_cast<std::size_t>(std::max(width - displayWidth(s), 0)), ' ') +
           std::string(s);
}

// `s` right-aligned in `width` columns, appended to `text`.
void appendRightAligned(fmt::memory_buffer &text, std::string_view s, int width)
{
    for (int pad = width - displayWidth(s); pad > 0; --pad)
        text.push_back(' ');
    text.append(s.data(), s.data() + s.size());
}

// A heading over two lines, split at its first space: "HGL down" as "HGL" over "down".
std::pair<std::string_view, std::string_view> headingLines(std::string_view heading)
{
    const auto space = heading.find(' ');
    if (space == heading.npos)
        return {heading, {}};
    return {heading.substr(0, space), heading.substr(space + 1)};
}

int columnWidth(const SewerQuantity &q)
{
    constexpr int narrowest = 6;  // a value such as 105.25
    constexpr int gap = 2;
    const auto [top, bottom] = headingLines(q.heading);
    return std::max({displayWidth(top), displayWidth(bottom), displayWidth(q.unit), narrowest}) +
           gap;
}

// The CSV columns: name with unit, value at full precision.
struct CsvColumn {
    std::string_view name;
    std::function<double(const ManholeSewer &)> value;
};

const std::array<CsvColumn, 27> &csvColumns()
{
    static const std::array<CsvColumn, 27> columns{{
        {"rise_in", [](const ManholeSewer &r) { return r.rise; }},
        {"span_in", [](const ManholeSewer &r) { return r.span; }},
        {"calc_rise_in", [](const ManholeSewer &r) { return r.calcRise; }},
        {"calc_span_in", [](const ManholeSewer &r) { return r.calcSpan; }},
        {"slope_ft_per_ft", [](const ManholeSewer &r) { return r.slope; }},
        {"design_flow_cfs", [](const ManholeSewer &r) { return r.designFlow; }},
        {"capacity_cfs", [](const ManholeSewer &r) { return capacity(r); }},
        {"flow_over_capacity", [](const ManholeSewer &r) { return r.designFlow / capacity(r); }},
        {"design_duration_min", [](const ManholeSewer &r) { return r.designTc; }},
        {"intensity_in_per_hr", [](const ManholeSewer &r) { return r.designIntensity; }},
        {"runoff_coeff", [](const ManholeSewer &r) { return r.caFactor1; }},
        {"area_ac", [](const ManholeSewer &r) { return r.caFactor2; }},
        {"local_ca_ac", [](const ManholeSewer &r) { return r.caFactor1 * r.caFactor2; }},
        {"carried_ca_ac", [](const ManholeSewer &r) { return carriedRunoffArea(r); }},
        {"time_in_sewer_min", [](const ManholeSewer &r) { return timeInSewer(r); }},
        // Q/A_full, the velocity routing times the flow at; not the capacity velocity.
        {"travel_velocity_q_over_a_full_ft_per_s",
         [](const ManholeSewer &r) { return r.fullState.velocity; }},
        {"normal_velocity_ft_per_s", [](const ManholeSewer &r) { return r.normalState.velocity; }},
        {"capacity_velocity_ft_per_s",
         [](const ManholeSewer &r) { return r.capacityState.velocity; }},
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

// The widest material name, at least its heading's.
int materialColumnWidth(const Project &project)
{
    int widest = displayWidth("material");
    for (const ElementInput &e : project.elements)
        widest = std::max(widest, displayWidth(e.material));
    return widest;
}

}  // namespace

namespace {

void writeResultsTable(const Sink &out, const Project &project, const NetworkOrder &order,
                       const DesignResult &result)
{
    fmt::memory_buffer text;
    const auto put = std::back_inserter(text);
    fmt::format_to(put, "{}\n",
                   project.title.empty() ? "Storm sewer design" : printable(project.title));
    // One line per outfall, in project order, each with the sewers of its tree.
    std::vector<std::size_t> sewers(order.outfalls.size(), 0);
    for (std::size_t i = 0; i < result.records.size(); ++i)
        if (!order.isOutfall(i))
            ++sewers[order.tree[i]];
    for (std::size_t t = 0; t < order.outfalls.size(); ++t) {
        const std::size_t o = order.outfalls[t];
        const ManholeSewer &outfall = result.records[o];
        // Fields of the packed records go to fmt by value: it would bind references to them.
        fmt::format_to(put, "Outfall {}: tailwater {:.2f} ft, design flow {:.2f} cfs; {} sewers\n",
                       std::int32_t{outfall.id},
                       outfallTailwater(project.elements[o], result.system.tailwaterElev),
                       double{outfall.designFlow}, sewers[t]);
        flushWhenFull(out, text);
    }
    text.push_back('\n');

    const int tagWidth = nameWidth(project);
    std::string heading = fmt::format("{:>{}}{:>{}}", "from", tagWidth, "to", tagWidth);
    std::string heading2 = fmt::format("{:>{}}", "", 2 * tagWidth);
    std::string units = heading2;
    for (const SewerQuantity *q : tableQuantities) {
        const auto [top, bottom] = headingLines(q->heading);
        heading += rightAligned(top, columnWidth(*q));
        heading2 += rightAligned(bottom, columnWidth(*q));
        units += rightAligned(q->unit, columnWidth(*q));
    }
    const int materialWidth = anyMaterial(project) ? materialColumnWidth(project) : 0;
    if (materialWidth > 0) {
        heading += fmt::format("  {:<{}}", "material", materialWidth);
        heading.erase(heading.find_last_not_of(' ') + 1);
    }
    heading2.erase(heading2.find_last_not_of(' ') + 1);
    fmt::format_to(put, "{}\n{}\n{}\n{}\n", heading, heading2, units,
                   std::string(static_cast<std::size_t>(displayWidth(heading)), '-'));
    const std::vector<double> accumulated = accumulatedRunoffAreas(project, order);
    std::array<int, tableQuantities.size()> widths{};
    for (std::size_t k = 0; k < widths.size(); ++k)
        widths[k] = columnWidth(*tableQuantities[k]);
    for (std::size_t i = 0; i < result.records.size(); ++i) {
        if (order.isOutfall(i))
            continue;
        fmt::format_to(put, "{:>{}}{:>{}}", elementTag(project.elements[i]), tagWidth,
                       elementTag(project.elements[order.parent[i]]), tagWidth);
        const SewerFacts facts = sewerFacts(i, project, order, result.records, accumulated);
        for (std::size_t k = 0; k < widths.size(); ++k)
            appendRightAligned(text, shownText(*tableQuantities[k], facts), widths[k]);
        if (materialWidth > 0 && !project.elements[i].material.empty())
            fmt::format_to(put, "  {}", printable(project.elements[i].material));
        text.push_back('\n');
        flushWhenFull(out, text);
    }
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
    // The material column only where the project names materials: other tables stay as they were.
    const bool materials = anyMaterial(project);
    fmt::format_to(put, "{}", materials ? "id,parent,name,material" : "id,parent,name");
    for (const CsvColumn &c : csvColumns())
        fmt::format_to(put, ",{}", c.name);
    fmt::format_to(put, "\r\n");  // RFC 4180 line ends
    for (std::size_t i = 0; i < result.records.size(); ++i) {
        if (order.isOutfall(i))
            continue;
        const ManholeSewer &r = result.records[i];
        fmt::format_to(put, "{},{},{}", std::int32_t{r.id},
                       std::int32_t{result.records[order.parent[i]].id},
                       csvCell(project.elements[i].name));
        if (materials)
            fmt::format_to(put, ",{}", csvCell(project.elements[i].material));
        for (const CsvColumn &c : csvColumns()) {
            // Formatted on the stack and appended: fmt's iterator into the buffer costs more.
            char cell[32] = {','};
            text.append(cell, fmt::format_to(cell + 1, FMT_COMPILE("{}"), c.value(r)));
        }
        text.append(std::string_view("\r\n"));
        flushWhenFull(out, text);
    }
    out.write({text.data(), text.size()});
}

}  // namespace zev::cli
