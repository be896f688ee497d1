#include "interchange/inp_read.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/errors.hpp"
#include "base/input_file.hpp"
#include "base/printable.hpp"

namespace zev::cli::swmm {

namespace {

std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

std::string trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

// The tokens of a data line as SWMM's tokenizer finds them: the line ends at the first ';',
// tokens are separated by spaces and tabs, and one that starts with '"' runs to the next '"'.
std::vector<std::string> tokens(std::string_view line)
{
    line = line.substr(0, line.find(';'));
    std::vector<std::string> out;
    std::size_t k = 0;
    while (k < line.size()) {
        if (line[k] == ' ' || line[k] == '\t' || line[k] == '\r') {
            ++k;
            continue;
        }
        if (line[k] == '"') {
            const auto end = line.find('"', k + 1);
            const auto stop = end == std::string_view::npos ? line.size() : end;
            out.emplace_back(line.substr(k + 1, stop - k - 1));
            k = stop + 1;
            continue;
        }
        const auto end = line.find_first_of(" \t\r", k);
        const auto stop = end == std::string_view::npos ? line.size() : end;
        out.emplace_back(line.substr(k, stop - k));
        k = stop;
    }
    return out;
}

// The kind of object each section that zev cannot represent holds.
const std::map<std::string, std::string> &unrepresentableSections()
{
    static const std::map<std::string, std::string> sections{
        {"PUMPS", "pump"},     {"ORIFICES", "orifice"},     {"WEIRS", "weir"},
        {"OUTLETS", "outlet"}, {"STORAGE", "storage unit"}, {"DIVIDERS", "flow divider"},
    };
    return sections;
}

// The sections a project takes; every other one is reported as not read, except the settings of
// a run and of the interface's map, which describe no part of the network.
bool isReadSection(const std::string &s)
{
    static const std::array<std::string_view, 8> read{"TITLE",    "OPTIONS",    "JUNCTIONS",
                                                      "OUTFALLS", "CONDUITS",   "XSECTIONS",
                                                      "LOSSES",   "COORDINATES"};
    return std::find(read.begin(), read.end(), s) != read.end() ||
           unrepresentableSections().count(s) != 0;
}

bool isSettingsSection(const std::string &s)
{
    static const std::array<std::string_view, 9> settings{"MAP",     "REPORT",   "EVAPORATION",
                                                          "TAGS",    "BACKDROP", "LABELS",
                                                          "SYMBOLS", "POLYGONS", "PROFILES"};
    return std::find(settings.begin(), settings.end(), s) != settings.end();
}

class LineReader {
public:
    LineReader(const std::string &file, std::size_t line, const std::string &section,
               std::vector<std::string> toks)
        : file_(file), line_(line), section_(section), toks_(std::move(toks))
    {
    }

    std::size_t size() const { return toks_.size(); }
    const std::string &text(std::size_t k) const { return toks_[k]; }

    void need(std::size_t count, std::string_view columns) const
    {
        if (toks_.size() < count)
            fail(fmt::format("too few values: [{}] needs {}", section_, columns));
    }

    double number(std::size_t k, std::string_view column) const
    {
        const std::string &t = toks_[k];
        double v = 0.0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (ec != std::errc{} || end != t.data() + t.size() || !std::isfinite(v))
            fail(fmt::format("{} \"{}\" is not a number", column, t));
        return v;
    }

    [[noreturn]] void fail(const std::string &what) const
    {
        throw InputError(fmt::format("{}:{}: [{}] {}: {}", file_, line_, section_,
                                     toks_.empty() ? std::string() : toks_[0], what));
    }

private:
    const std::string &file_;
    std::size_t line_;
    const std::string &section_;
    std::vector<std::string> toks_;
};

Shape shapeOf(const std::string &name)
{
    if (name == circularName)
        return Shape::circular;
    if (name == rectClosedName)
        return Shape::rectClosed;
    return Shape::other;
}

// The length of the UTF-8 sequence at `k`, or 0 where the bytes there are not one (a stray
// continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
std::size_t utf8SequenceAt(std::string_view s, std::size_t k)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = byte(k);
    if (b < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF)
        length = 2;
    else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        low = b == 0xE0 ? 0xA0 : 0x80;
        high = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    if (k + length > s.size() || byte(k + 1) < low || byte(k + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(k + i) < 0x80 || byte(k + i) > 0xBF)
            return 0;
    return length;
}

// Refuses a line that is not UTF-8, at the first byte that is not: a model saved in a Windows
// code page holds its accented letters as single bytes.
void checkUtf8(std::string_view line, const std::string &file, std::size_t lineNumber)
{
    for (std::size_t k = 0; k < line.size();) {
        const std::size_t n = utf8SequenceAt(line, k);
        if (n == 0)
            throw InputError(fmt::format("{}:{}:{}: not UTF-8 (byte 0x{:02X}): save the model as "
                                         "UTF-8 to import it",
                                         file, lineNumber, k + 1,
                                         static_cast<unsigned char>(line[k])),
                             partsIn(file, static_cast<std::uint32_t>(lineNumber),
                                     static_cast<std::uint32_t>(k + 1)));
        k += n;
    }
}

// The line ends a text holds, in words: "CR LF", "LF", "CR alone", or several of them.
std::string lineEndsOf(std::string_view text, std::size_t unit, bool bigEndian)
{
    bool crlf = false, lf = false, cr = false;
    const auto at = [&](std::size_t k) -> unsigned {
        const std::size_t byte = unit == 2 ? k * 2 + (bigEndian ? 1 : 0) : k;
        return static_cast<unsigned char>(text[byte]);
    };
    const std::size_t units = text.size() / unit;
    for (std::size_t k = 0; k < units; ++k) {
        if (at(k) == '\r' && k + 1 < units && at(k + 1) == '\n') {
            crlf = true;
            ++k;
        } else if (at(k) == '\r')
            cr = true;
        else if (at(k) == '\n')
            lf = true;
    }
    std::vector<std::string> ends;
    if (crlf)
        ends.emplace_back("CR LF");
    if (lf)
        ends.emplace_back("LF");
    if (cr)
        ends.emplace_back("CR alone");
    if (ends.empty())
        return "no line ends";
    return fmt::format("lines ending in {}", fmt::join(ends, " and "));
}

// Refuses UTF-16 text, known by its byte order mark or by a NUL beside each character of the
// first line, naming its byte order and line ends.
void refuseUtf16(std::string_view text, const std::string &file)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    std::optional<bool> bigEndian;
    bool marked = false;
    if (text.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
        bigEndian = false;
        marked = true;
    } else if (text.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
        bigEndian = true;
        marked = true;
    } else if (text.size() >= 4) {
        // ASCII in UTF-16: every other byte NUL, after the character (little-endian) or before.
        const std::size_t pairs = std::min<std::size_t>(text.size() / 2, 64);
        std::size_t nulFirst = 0, nulSecond = 0;
        for (std::size_t k = 0; k < pairs; ++k) {
            nulFirst += byte(2 * k) == 0 && byte(2 * k + 1) != 0;
            nulSecond += byte(2 * k) != 0 && byte(2 * k + 1) == 0;
        }
        if (nulSecond * 2 > pairs)
            bigEndian = false;
        else if (nulFirst * 2 > pairs)
            bigEndian = true;
    }
    if (!bigEndian)
        return;
    throw InputError(fmt::format("{}:1: UTF-16 text ({}-endian{}, {}): SWMM models are read as "
                                 "UTF-8 or ASCII; save it as UTF-8 to import it",
                                 file, *bigEndian ? "big" : "little",
                                 marked ? ", with a byte order mark" : "",
                                 lineEndsOf(text, 2, *bigEndian)),
                     partsIn(file, 1));
}

// The end of the line that starts at `begin` and the start of the next: a line ends at LF, at
// CR LF, or at a CR alone (as older Mac editors write them).
std::pair<std::size_t, std::size_t> lineAt(const std::string &text, std::size_t begin)
{
    const auto end = text.find_first_of("\r\n", begin);
    if (end == std::string::npos)
        return {text.size(), text.size() + 1};
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
        return {end, end + 2};
    return {end, end + 1};
}

}  // namespace

ReadModel readInp(const std::string &text, const std::string &file)
{
    ReadModel out;
    Model &m = out.model;
    std::string section;
    std::string description;  // comment lines of one ';' above the coming item
    std::size_t lineNumber = 0;
    refuseUtf16(text, file);
    constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";
    std::size_t begin = text.compare(0, utf8Mark.size(), utf8Mark) == 0 ? utf8Mark.size() : 0;
    bool crAlone = false;
    while (begin <= text.size()) {
        const auto [end, next] = lineAt(text, begin);
        crAlone = crAlone || (end < text.size() && text[end] == '\r' && next == end + 1);
        const std::string_view raw(text.data() + begin, end - begin);
        begin = next;
        ++lineNumber;
        checkUtf8(raw, file, lineNumber);
        const std::string line = trimmed(raw);
        if (line.empty())
            continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            section = upper(
                trimmed(line.substr(1, close == std::string::npos ? line.size() - 1 : close - 1)));
            description.clear();
            if (!isReadSection(section) && !isSettingsSection(section) &&
                std::none_of(out.notRead.begin(), out.notRead.end(),
                             [&](const auto &n) { return n.first == section; }))
                out.notRead.emplace_back(section, 0);
            continue;
        }
        if (line.front() == ';') {
            if (line.size() > 1 && line[1] == ';')
                description.clear();  // the interface's column headings
            else {
                if (!description.empty())
                    description.push_back(' ');
                description.append(trimmed(std::string_view(line).substr(1)));
            }
            continue;
        }
        if (section == "TITLE") {
            m.title.push_back(line);
            continue;
        }
        LineReader r(file, lineNumber, section, tokens(line));
        const std::string itemDescription = std::exchange(description, {});
        if (r.size() == 0)
            continue;
        if (section == "OPTIONS") {
            if (r.size() >= 2 && upper(r.text(0)) == "FLOW_UNITS")
                m.flowUnits = upper(r.text(1));
            if (r.size() >= 2 && upper(r.text(0)) == "LINK_OFFSETS")
                m.linkOffsets = upper(r.text(1));
        } else if (section == "JUNCTIONS") {
            r.need(2, "Name Elevation [MaxDepth ...]");
            m.junctions.push_back({r.text(0), r.number(1, "Elevation"),
                                   r.size() > 2 ? r.number(2, "MaxDepth") : 0.0, itemDescription,
                                   lineNumber});
        } else if (section == "OUTFALLS") {
            r.need(3, "Name Elevation Type [Stage] ...");
            Outfall o{r.text(0),    r.number(1, "Elevation"), upper(r.text(2)),
                      std::nullopt, itemDescription,          lineNumber};
            if (o.type == "FIXED") {
                r.need(4, "Name Elevation FIXED Stage ...");
                o.fixedStage = r.number(3, "Stage");
            }
            m.outfalls.push_back(o);
        } else if (section == "CONDUITS") {
            r.need(7, "Name FromNode ToNode Length Roughness InOffset OutOffset ...");
            Conduit c;
            c.name = r.text(0);
            c.from = r.text(1);
            c.to = r.text(2);
            c.length = r.number(3, "Length");
            c.roughness = r.number(4, "Roughness");
            c.inOffset = r.number(5, "InOffset");
            c.outOffset = r.number(6, "OutOffset");
            c.initFlow = r.size() > 7 ? r.number(7, "InitFlow") : 0.0;
            c.description = itemDescription;
            c.line = lineNumber;
            m.conduits.push_back(c);
        } else if (section == "XSECTIONS") {
            r.need(2, "Link Shape Geom1 ...");
            CrossSection x;
            x.link = r.text(0);
            x.shapeName = upper(r.text(1));
            x.shape = shapeOf(x.shapeName);
            x.line = lineNumber;
            if (x.shape != Shape::other) {
                r.need(3, "Link Shape Geom1 Geom2 Geom3 Geom4 Barrels");
                x.geom1 = r.number(2, "Geom1");
                x.geom2 = r.size() > 3 ? r.number(3, "Geom2") : 0.0;
                if (r.size() > 6)
                    x.barrels = static_cast<int>(r.number(6, "Barrels"));
            }
            m.sections.push_back(x);
        } else if (section == "LOSSES") {
            r.need(3, "Link Kentry Kexit Kavg ...");
            m.losses.push_back({r.text(0), r.number(1, "Kentry"), r.number(2, "Kexit"),
                                r.size() > 3 ? r.number(3, "Kavg") : 0.0, lineNumber});
        } else if (section == "COORDINATES") {
            r.need(3, "Node X-Coord Y-Coord");
            m.coordinates.push_back({r.text(0), r.number(1, "X-Coord"), r.number(2, "Y-Coord")});
        } else if (section == "MAP") {
            if (r.size() >= 2 && upper(r.text(0)) == "UNITS")
                m.mapUnits = upper(r.text(1));
        } else if (const auto kind = unrepresentableSections().find(section);
                   kind != unrepresentableSections().end()) {
            m.unrepresentable.push_back({kind->second, r.text(0), lineNumber});
        } else if (!isReadSection(section) && !isSettingsSection(section)) {
            for (auto &[name, count] : out.notRead)
                if (name == section)
                    ++count;
        }
    }
    if (crAlone)
        out.notes.emplace_back("lines ending in CR alone (as older Mac editors write them) read as "
                               "lines");
    return out;
}

ReadModel readInpFile(const std::filesystem::path &file)
{
    InputFile in = InputFile::open(file);
    std::string text;
    char buffer[1 << 16];
    for (std::size_t n; (n = in.read(buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ReadModel read = readInp(text, in.name());
    read.source = in.id();
    return read;
}

}  // namespace zev::cli::swmm
