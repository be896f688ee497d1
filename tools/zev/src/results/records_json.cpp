#include "results/records_json.hpp"

#include "results/cost_estimate.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "base/errors.hpp"
#include "design/finite_results.hpp"
#include "project/field_tables.hpp"
#include "results/sewer_quantities.hpp"

namespace zev::cli {

namespace {

using Buffer = fmt::memory_buffer;

void append(Buffer &out, std::string_view text)
{
    out.append(text.data(), text.data() + text.size());
}

// Numbers are formatted into a few bytes on the stack and appended at once: fmt writing through
// an iterator into the growing buffer costs several times more per digit.
constexpr std::size_t numberBytes = 32;  // "-2.2250738585072014e-308" and any int32

// A real as JSON: the shortest text that reads back as the same double, with ".0" when that text
// would read as an integer. At `p`, with room for numberBytes + 2; returns its end.
char *realText(char *p, double v)
{
    char *end = fmt::format_to(p, FMT_COMPILE("{}"), v);
    if (std::find_if(p, end, [](char c) { return c == '.' || c == 'e'; }) == end) {
        *end++ = '.';
        *end++ = '0';
    }
    return end;
}

void appendInteger(Buffer &out, std::int32_t v)
{
    char text[numberBytes];
    out.append(text, fmt::format_to(text, FMT_COMPILE("{}"), v));
}

void appendReal(Buffer &out, double v)
{
    char text[numberBytes + 2];
    out.append(text, realText(text, v));
}

// A JSON string: quotes, backslashes and control characters escaped.
void appendString(Buffer &out, std::string_view s)
{
    out.push_back('"');
    for (const char c : s) {
        switch (c) {
        case '"': append(out, "\\\""); break;
        case '\\': append(out, "\\\\"); break;
        case '\n': append(out, "\\n"); break;
        case '\r': append(out, "\\r"); break;
        case '\t': append(out, "\\t"); break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                fmt::format_to(std::back_inserter(out), "\\u{:04x}", static_cast<unsigned char>(c));
            else
                out.push_back(c);
        }
    }
    out.push_back('"');
}

// Two spaces a level, at most sixteen.
std::string_view indent(int level)
{
    constexpr std::string_view spaces = "                ";
    return spaces.substr(0, std::min<std::size_t>(spaces.size(), 2 * level));
}

// The fields of one kind of record as JSON at one depth, laid out once: the text between two
// values (separator, indent, name, the brackets of a table or a flow state) is the same for every
// record, so a record costs one copy of each such text and one number formatted per value.
class RecordLayout {
public:
    RecordLayout(std::span<const FieldInfo> fields, int level)
    {
        std::string pending;
        bool first = true;
        add(fields, 0, level, pending, first);
        after_ = std::move(pending);
        maxBytes_ = after_.size() + std::size(",\n");
        for (const Value &v : values_)
            maxBytes_ += v.before.size() + numberBytes + 2;
    }

    // Appends the fields of `record`, the first after "\n" when `first`, else after ",\n".
    void append(Buffer &out, const void *record, bool first) const
    {
        if (values_.empty())
            return;
        out.reserve(out.size() + maxBytes_);
        char *p = out.data() + out.size();
        const auto copy = [&](std::string_view text) {
            std::memcpy(p, text.data(), text.size());
            p += text.size();
        };
        copy(first ? "\n" : ",\n");
        const auto *bytes = static_cast<const unsigned char *>(record);
        for (const Value &v : values_) {
            copy(v.before);
            if (v.integer) {
                std::int32_t n = 0;
                std::memcpy(&n, bytes + v.offset, sizeof n);
                p = fmt::format_to(p, FMT_COMPILE("{}"), n);
            } else {
                double x = 0;
                std::memcpy(&x, bytes + v.offset, sizeof x);
                p = realText(p, x);
            }
        }
        copy(after_);
        out.resize(static_cast<std::size_t>(p - out.data()));
    }

private:
    struct Value {
        std::string before;  // the text since the previous value
        std::size_t offset;  // bytes from the start of the record
        bool integer;
    };

    void add(std::span<const FieldInfo> fields, std::size_t base, int level, std::string &pending,
             bool &first)
    {
        for (const FieldInfo &f : fields) {
            // The first value's separator is the caller's: "\n" or ",\n".
            if (!first)
                pending += ",\n";
            first = false;
            pending += indent(level);
            pending += '"';
            pending += f.name;
            pending += "\": ";
            const std::size_t at = base + f.offset;
            switch (f.type) {
            case FieldType::integer: value(pending, at, true); break;
            case FieldType::real: value(pending, at, false); break;
            case FieldType::realTable7:
                pending += '[';
                for (std::size_t i = 0; i < 7; ++i) {
                    pending += "\n";
                    pending += indent(level + 1);
                    value(pending, at + i * sizeof(double), false);
                    if (i + 1 < 7)
                        pending += ',';
                }
                pending += '\n';
                pending += indent(level);
                pending += ']';
                break;
            case FieldType::flowState: {
                pending += "{\n";
                bool innerFirst = true;
                add(flowStateFields(), at, level + 1, pending, innerFirst);
                pending += '\n';
                pending += indent(level);
                pending += '}';
                break;
            }
            }
        }
    }

    void value(std::string &pending, std::size_t offset, bool integer)
    {
        values_.push_back({std::move(pending), offset, integer});
        pending.clear();
    }

    std::vector<Value> values_;
    std::string after_;  // the text after the last value
    std::size_t maxBytes_ = 0;
};

// ",\n "system": {...},\n "elements": [...]" of one run, its keys at `level` (two spaces each).
// Elements [begin, end) of one run, each after its separator, the keys of their fields at `level`.
void appendElements(Buffer &text, const Project &project, const NetworkOrder &order,
                    const DesignResult &result, const RecordLayout &layout, int level,
                    std::size_t begin, std::size_t end)
{
    const std::string pad(2 * static_cast<std::size_t>(level - 2), ' ');
    for (std::size_t i = begin; i < end; ++i) {
        append(text, i == 0 ? "\n" : ",\n");
        append(text, pad);
        append(text, "  {");
        bool first = true;
        const auto key = [&](std::string_view name) {
            append(text, first ? "\n" : ",\n");
            append(text, pad);
            append(text, "    \"");
            append(text, name);
            append(text, "\": ");
            first = false;
        };
        if (order.parent[i] != noParent) {
            key("parent");
            appendInteger(text, result.records[order.parent[i]].id);
        }
        const ElementInput &input = project.elements[i];
        if (!input.name.empty()) {
            key("name");
            appendString(text, input.name);
        }
        if (!input.material.empty()) {
            key("material");
            appendString(text, input.material);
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
        layout.append(text, &result.records[i], first);
        text.push_back('\n');
        append(text, pad);
        append(text, "  }");
    }
}

// The elements are formatted a slice at a time, two slices at once, and written in order: the
// records' JSON is the longest of the outputs written together, and halving its time shortens the
// run where cores are free. Two slices of this many elements are held at a time (about 2.4 KB of
// JSON each).
constexpr std::size_t sliceElements = 1024;

// ",\n "system": {...},\n "elements": [...]" of one run, its keys at `level` (two spaces each).
void appendRun(OutputFile &out, Buffer &text, const Project &project, const NetworkOrder &order,
               const DesignResult &result, int level)
{
    const std::string pad(2 * static_cast<std::size_t>(level), ' ');
    fmt::format_to(std::back_inserter(text), ",\n{}\"system\": {{", pad);
    RecordLayout(systemFields(), level + 1).append(text, &result.system, true);
    fmt::format_to(std::back_inserter(text), "\n{}}},\n{}\"elements\": [", pad, pad);
    const RecordLayout layout(elementFields(), level + 2);
    const std::size_t n = result.records.size();
    Buffer second;
    for (std::size_t begin = 0; begin < n; begin += 2 * sliceElements) {
        const std::size_t middle = std::min(n, begin + sliceElements);
        const std::size_t end = std::min(n, middle + sliceElements);
        const auto formatSecond = [&] {
            appendElements(second, project, order, result, layout, level + 2, middle, end);
        };
        std::future<void> later;
        if (middle < end) {
            try {
                later = std::async(std::launch::async, formatSecond);
            } catch (const std::system_error &) {
                formatSecond();  // no thread to be had: both slices here
            }
        }
        appendElements(text, project, order, result, layout, level + 2, begin, middle);
        out.write({text.data(), text.size()});
        text.clear();
        if (later.valid())
            later.get();
        out.write({second.data(), second.size()});
        second.clear();
    }
    fmt::format_to(std::back_inserter(text), "{}]", n == 0 ? "" : "\n" + pad);
}

}  // namespace

void checkRepresentableInJson(const OutputFile &out, const Project &project,
                              const DesignResult &result)
{
    const std::optional<NonFiniteResult> bad = firstNonFiniteResult(result);
    if (!bad)
        return;
    throw OutputError(fmt::format(
        "{}: {}: the design gives {} = {}, which JSON cannot hold; an input is far outside any "
        "sensible range, and nothing is written",
        out.shownName(), bad->element ? project.elements[*bad->element].label() : "\"system\"",
        bad->field, bad->value));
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
          std::pair{"license", &info.license}, std::pair{"firm", &info.firm},
          std::pair{"date", &info.date}})
        if (!value->empty()) {
            fmt::format_to(std::back_inserter(text), ",\n  \"{}\": ", key);
            appendString(text, *value);
        }
    if (!info.revisions.empty()) {
        fmt::format_to(std::back_inserter(text), ",\n  \"revisions\": [");
        for (std::size_t k = 0; k < info.revisions.size(); ++k) {
            const Revision &r = info.revisions[k];
            fmt::format_to(std::back_inserter(text), "{}\n    {{\"number\": ", k ? "," : "");
            appendString(text, r.number);
            fmt::format_to(std::back_inserter(text), ", \"date\": ");
            appendString(text, r.date);
            fmt::format_to(std::back_inserter(text), ", \"description\": ");
            appendString(text, r.description);
            fmt::format_to(std::back_inserter(text), "}}");
        }
        fmt::format_to(std::back_inserter(text), "\n  ]");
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
    if (project.costs) {
        // The estimate beside the records, its keys at the records' indentation.
        std::string cost = costEstimate(project, order, result.records).dump(2);
        for (std::size_t at = cost.find('\n'); at != cost.npos; at = cost.find('\n', at + 3))
            cost.insert(at + 1, "  ");
        fmt::format_to(std::back_inserter(text), ",\n  \"cost\": {}", cost);
    }
    fmt::format_to(std::back_inserter(text), "\n}}\n");
    out.write({text.data(), text.size()});
}

}  // namespace zev::cli
