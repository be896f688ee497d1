#include "results/records_json.hpp"

#include <cmath>
#include <optional>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "base/errors.hpp"
#include "project/field_tables.hpp"
#include "results/sewer_quantities.hpp"

namespace zev::cli {

namespace {

using Buffer = fmt::memory_buffer;

// Elements are formatted this many at a time before they go to the file.
constexpr std::size_t bufferedBytes = 256 * 1024;

// A real as JSON: the shortest text that reads back as the same double, with ".0" when that text
// would read as an integer.
void append(Buffer &out, std::string_view text)
{
    out.append(text.data(), text.data() + text.size());
}

void appendReal(Buffer &out, double v)
{
    const std::size_t start = out.size();
    fmt::format_to(std::back_inserter(out), FMT_COMPILE("{}"), v);
    const std::string_view text(out.data() + start, out.size() - start);
    if (text.find_first_of(".e") == std::string_view::npos)
        append(out, ".0");
}

// A JSON string: quotes, backslashes and control characters escaped.
void appendString(Buffer &out, std::string_view s)
{
    out.push_back('"');
    for (const char c : s) {
        switch (c) {
        case '"': fmt::format_to(std::back_inserter(out), "\\\""); break;
        case '\\': fmt::format_to(std::back_inserter(out), "\\\\"); break;
        case '\n': fmt::format_to(std::back_inserter(out), "\\n"); break;
        case '\r': fmt::format_to(std::back_inserter(out), "\\r"); break;
        case '\t': fmt::format_to(std::back_inserter(out), "\\t"); break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                fmt::format_to(std::back_inserter(out), "\\u{:04x}", static_cast<unsigned char>(c));
            else
                out.push_back(c);
        }
    }
    out.push_back('"');
}

void indent(Buffer &out, int level)
{
    constexpr std::string_view spaces = "                ";
    append(out, spaces.substr(0, std::min<std::size_t>(spaces.size(), 2 * level)));
}

void appendFields(Buffer &out, const void *record, std::span<const FieldInfo> fields, int level,
                  bool first = true)
{
    for (const FieldInfo &f : fields) {
        append(out, first ? "\n" : ",\n");
        first = false;
        indent(out, level);
        out.push_back('"');
        append(out, f.name);
        append(out, "\": ");
        switch (f.type) {
        case FieldType::integer:
            fmt::format_to(std::back_inserter(out), FMT_COMPILE("{}"), integerAt(record, f.offset));
            break;
        case FieldType::real: appendReal(out, realAt(record, f.offset)); break;
        case FieldType::realTable7:
            fmt::format_to(std::back_inserter(out), "[");
            for (std::size_t i = 0; i < 7; ++i) {
                fmt::format_to(std::back_inserter(out), "{}\n", i == 0 ? "" : ",");
                indent(out, level + 1);
                appendReal(out, realAt(record, f.offset + i * sizeof(double)));
            }
            fmt::format_to(std::back_inserter(out), "\n");
            indent(out, level);
            fmt::format_to(std::back_inserter(out), "]");
            break;
        case FieldType::flowState:
            fmt::format_to(std::back_inserter(out), "{{");
            appendFields(out, static_cast<const unsigned char *>(record) + f.offset,
                         flowStateFields(), level + 1);
            fmt::format_to(std::back_inserter(out), "\n");
            indent(out, level);
            fmt::format_to(std::back_inserter(out), "}}");
            break;
        }
    }
}

struct NonFinite {
    std::string field;  // "normalState.velocity"
    double value;
};

// The first real field of `record` that is not finite.
std::optional<NonFinite> nonFiniteField(const void *record, std::span<const FieldInfo> fields)
{
    for (const FieldInfo &f : fields) {
        switch (f.type) {
        case FieldType::real:
            if (const double v = realAt(record, f.offset); !std::isfinite(v))
                return NonFinite{std::string(f.name), v};
            break;
        case FieldType::realTable7:
            for (std::size_t i = 0; i < 7; ++i)
                if (const double v = realAt(record, f.offset + i * sizeof(double));
                    !std::isfinite(v))
                    return NonFinite{fmt::format("{}[{}]", f.name, i), v};
            break;
        case FieldType::flowState:
            if (auto inner = nonFiniteField(static_cast<const unsigned char *>(record) + f.offset,
                                            flowStateFields()))
                return NonFinite{fmt::format("{}.{}", f.name, inner->field), inner->value};
            break;
        case FieldType::integer: break;
        }
    }
    return std::nullopt;
}

// ",\n "system": {...},\n "elements": [...]" of one run, its keys at `level` (two spaces each).
void appendRun(OutputFile &out, Buffer &text, const Project &project, const NetworkOrder &order,
               const DesignResult &result, int level)
{
    const std::string pad(2 * static_cast<std::size_t>(level), ' ');
    fmt::format_to(std::back_inserter(text), ",\n{}\"system\": {{", pad);
    appendFields(text, &result.system, systemFields(), level + 1);
    fmt::format_to(std::back_inserter(text), "\n{}}},\n{}\"elements\": [", pad, pad);
    for (std::size_t i = 0; i < result.records.size(); ++i) {
        fmt::format_to(std::back_inserter(text), "{}\n{}  {{", i == 0 ? "" : ",", pad);
        bool first = true;
        const auto key = [&](std::string_view name) {
            fmt::format_to(std::back_inserter(text), "{}\n{}    \"{}\": ", first ? "" : ",", pad,
                           name);
            first = false;
        };
        if (order.parent[i] != noParent) {
            key("parent");
            fmt::format_to(std::back_inserter(text), "{}", result.records[order.parent[i]].id);
        }
        const ElementInput &input = project.elements[i];
        if (!input.name.empty()) {
            key("name");
            appendString(text, input.name);
        }
        if (input.at) {
            key("x");
            appendReal(text, input.at->x);
            key("y");
            appendReal(text, input.at->y);
        }
        if (order.parent[i] != noParent) {
            if (designTcGiven(result.system, result.records[i])) {
                key("designTcGiven");
                append(text, "true");
            }
            if (localTcGiven(result.system, result.records[i])) {
                key("localTcGiven");
                append(text, "true");
            }
        }
        appendFields(text, &result.records[i], elementFields(), level + 2, first);
        fmt::format_to(std::back_inserter(text), "\n{}  }}", pad);
        if (text.size() > bufferedBytes) {
            out.write({text.data(), text.size()});
            text.clear();
        }
    }
    fmt::format_to(std::back_inserter(text), "{}]", result.records.empty() ? "" : "\n" + pad);
}

}  // namespace

void checkRepresentableInJson(const OutputFile &out, const Project &project,
                              const DesignResult &result)
{
    const auto refuse = [&](const std::string &where, const NonFinite &bad) {
        return OutputError(
            fmt::format("{}: {}: the design gives {} = {}, which JSON cannot hold; an input is far "
                        "outside any sensible range, and nothing is written",
                        out.shownName(), where, bad.field, bad.value));
    };
    if (const auto bad = nonFiniteField(&result.system, systemFields()))
        throw refuse("\"system\"", *bad);
    for (std::size_t i = 0; i < result.records.size(); ++i)
        if (const auto bad = nonFiniteField(&result.records[i], elementFields()))
            throw refuse(project.elements[i].label(), *bad);
}

void writeRecordsJson(OutputFile &out, const Project &project, const NetworkOrder &order,
                      const DesignResult &result, std::span<const StormRecords> checkStorms,
                      std::span<const Finding> findings)
{
    Buffer text;
    fmt::format_to(std::back_inserter(text), "{{\n  \"title\": ");
    appendString(text, project.title);
    const ProjectInfo &info = project.info;
    for (const auto &[key, value] :
         {std::pair{"project", &info.project}, std::pair{"engineer", &info.engineer},
          std::pair{"date", &info.date}})
        if (!value->empty()) {
            fmt::format_to(std::back_inserter(text), ",\n  \"{}\": ", key);
            appendString(text, *value);
        }
    if (info.crs)
        fmt::format_to(std::back_inserter(text), ",\n  \"crs\": {}", *info.crs);
    appendRun(out, text, project, order, result, 1);
    fmt::format_to(std::back_inserter(text), ",\n  \"checks\": {}",
                   findingsJson(project, {findings.begin(), findings.end()}, 2));
    if (!checkStorms.empty()) {
        fmt::format_to(std::back_inserter(text), ",\n  \"designStorm\": ");
        appendString(text, project.storms.front().name);
        fmt::format_to(std::back_inserter(text), ",\n  \"checkStorms\": [");
        for (std::size_t k = 0; k < checkStorms.size(); ++k) {
            fmt::format_to(std::back_inserter(text), "{}\n    {{\n      \"name\": ", k ? "," : "");
            appendString(text, checkStorms[k].name);
            fmt::format_to(std::back_inserter(text), ",\n      \"returnPeriod\": {}",
                           checkStorms[k].returnPeriod);
            appendRun(out, text, project, order, *checkStorms[k].result, 3);
            fmt::format_to(std::back_inserter(text), "\n    }}");
        }
        fmt::format_to(std::back_inserter(text), "\n  ]");
    }
    fmt::format_to(std::back_inserter(text), "\n}}\n");
    out.write({text.data(), text.size()});
}

}  // namespace zev::cli
