#include "interchange/landxml_import.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include "base/errors.hpp"
#include "base/units.hpp"
#include "interchange/landxml_names.hpp"
#include "project/materials.hpp"
#include "project/plan_data.hpp"
#include "project/project.hpp"

namespace zev::cli::landxml {

namespace {

constexpr std::int32_t circleShape = 0;

// Manning's n of concrete pipe, for a pipe whose file gives none: a placeholder, said so.
constexpr double placeholderManningN = 0.013;

// A slope attribute counts as the slope of the inverts when it is within this of theirs, ft/ft:
// then it is taken as written, so that an export reads back to the same slope.
constexpr double slopeAgreement = 1e-6;

// ---- Units ---------------------------------------------------------------------------------

// Each length the file gives, to ft (inches for sizes), from the unit words of the schema.
struct Scale {
    double linear = 1.0;     // ft per linearUnit: lengths and plan coordinates
    double elevation = 1.0;  // ft per elevationUnit
    double diameter = 1.0;   // in per diameterUnit: pipe sizes
    bool metric = false;
    bool elevationStated = true;
};

constexpr double feetPerUsSurveyFoot = 1200.0 / 3937.0 / metresPerFoot;

std::optional<double> feetPerUnit(std::string_view unit)
{
    static const std::map<std::string_view, double> feet{
        {"foot", 1.0},
        {"feet", 1.0},
        {"USSurveyFoot", feetPerUsSurveyFoot},
        {"inch", inchesToFeet(1.0)},
        {"mile", 5280.0},
        {"miles", 5280.0},
        {"millimeter", metresToFeet(0.001)},
        {"centimeter", metresToFeet(0.01)},
        {"meter", metresToFeet(1.0)},
        {"kilometer", metresToFeet(1000.0)},
    };
    const auto it = feet.find(unit);
    return it == feet.end() ? std::nullopt : std::optional<double>(it->second);
}

// ---- The document --------------------------------------------------------------------------

struct DocFree {
    void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
};
struct CtxtFree {
    void operator()(xmlParserCtxt *c) const { xmlFreeParserCtxt(c); }
};

std::string_view localName(const xmlNode *n) { return reinterpret_cast<const char *>(n->name); }

bool inLandXml(const xmlNode *n)
{
    if (!n->ns || !n->ns->href)
        return true;  // some writers leave the namespace out
    const std::string_view href = reinterpret_cast<const char *>(n->ns->href);
    return href.substr(0, namespaceStem.size()) == namespaceStem;
}

bool isElement(const xmlNode *n, std::string_view name)
{
    return n->type == XML_ELEMENT_NODE && inLandXml(n) && localName(n) == name;
}

std::vector<const xmlNode *> childrenNamed(const xmlNode *parent, std::string_view name)
{
    std::vector<const xmlNode *> out;
    for (const xmlNode *c = parent->children; c; c = c->next)
        if (isElement(c, name))
            out.push_back(c);
    return out;
}

const xmlNode *firstChild(const xmlNode *parent, std::string_view name)
{
    for (const xmlNode *c = parent->children; c; c = c->next)
        if (isElement(c, name))
            return c;
    return nullptr;
}

std::uint32_t lineOf(const xmlNode *n) { return static_cast<std::uint32_t>(xmlGetLineNo(n)); }

std::optional<std::string> attributeText(const xmlNode *n, const char *name)
{
    xmlChar *v = xmlGetNoNsProp(n, reinterpret_cast<const xmlChar *>(name));
    if (!v)
        return std::nullopt;
    std::string s(reinterpret_cast<const char *>(v));
    xmlFree(v);
    return s;
}

std::string nodeText(const xmlNode *n)
{
    xmlChar *v = xmlNodeGetContent(n);
    std::string s = v ? reinterpret_cast<const char *>(v) : "";
    xmlFree(v);
    return s;
}

std::string_view trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// An xs:double as the file writes it; none unless the whole text is a finite number.
std::optional<double> finiteNumber(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double v = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<std::int32_t> wholeNumber(std::string_view text)
{
    text = trimmed(text);
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

// The Property values of a Feature named `feature` under `n`, by label.
std::map<std::string, std::string> featureProperties(const xmlNode *n, std::string_view feature)
{
    std::map<std::string, std::string> out;
    for (const xmlNode *f : childrenNamed(n, "Feature")) {
        if (attributeText(f, "name").value_or("") != feature)
            continue;
        for (const xmlNode *p : childrenNamed(f, "Property")) {
            const auto label = attributeText(p, "label");
            const auto value = attributeText(p, "value");
            if (label && value)
                out.emplace(*label, *value);
        }
    }
    return out;
}

// ---- What is read, before it becomes elements ----------------------------------------------

struct InvertRead {
    double elev;  // ft
    std::string flowDir;
    std::string pipe;
    std::uint32_t line;
};

struct StructRead {
    std::string name;
    std::uint32_t line;
    std::optional<double> rim;  // ft
    PlanPoint at;               // ft
    bool outlet;
    std::optional<double> lossCoeff;  // of its CircStruct or RectStruct
    std::optional<double> hglOut;     // ft
    std::vector<InvertRead> inverts;
    std::optional<std::int32_t> id;  // as the zev Feature gives it
};

struct PipeRead {
    std::string name;
    std::uint32_t line;
    std::string start, end;        // struct names
    std::optional<double> length;  // ft
    std::optional<double> slope;   // as written
    std::int32_t shape;
    double riseIn, spanIn;
    std::optional<double> manningN;
    std::string material;  // as the file names it; empty: none
    std::optional<double> lossCoeff, junctionCoeff;
};

class Reader {
public:
    explicit Reader(const std::string &file) : file_(file) {}

    swmm::ImportedProject run(const std::string &bytes)
    {
        refuseDoctype(bytes);
        parse(bytes);
        const xmlNode *root = xmlDocGetRootElement(doc_.get());
        if (!root || !isElement(root, "LandXML"))
            fail(root, "the document is not LandXML: its root element is not <LandXML>");
        readProjectInfo(root);
        const xmlNode *network = chooseNetwork(root);
        const Scale top = scaleOf(root, nullptr);
        const xmlNode *structs = firstChild(network, "Structs");
        const xmlNode *pipes = firstChild(network, "Pipes");
        if (!structs || !pipes)
            fail(network, "the PipeNetwork has no Structs or no Pipes");
        structScale_ = scaleOf(structs, &top);
        pipeScale_ = scaleOf(pipes, &top);
        for (const xmlNode *s : childrenNamed(structs, "Struct"))
            readStruct(s);
        for (const xmlNode *p : childrenNamed(pipes, "Pipe"))
            readPipe(p);
        if (pipes_.empty())
            fail(pipes, "the PipeNetwork has no pipes");
        connect();
        makeElements();
        return std::move(out_);
    }

private:
    [[noreturn]] void fail(const xmlNode *n, const std::string &what) const
    {
        failAt(n ? lineOf(n) : 0, what);
    }
    [[noreturn]] void failAt(std::uint32_t line, const std::string &what) const
    {
        throw InputError(fmt::format("{}: {}", placeText(file_, {line, 0}), what),
                         MessageParts{file_, line, 0, std::nullopt, {}, {}});
    }

    // A DOCTYPE is where entities and external DTDs are declared; LandXML needs none, so none
    // is read at all.
    void refuseDoctype(const std::string &bytes) const
    {
        const auto at = bytes.find("<!DOCTYPE");
        if (at == std::string::npos)
            return;
        const auto line = 1 + std::count(bytes.begin(), bytes.begin() + at, '\n');
        failAt(static_cast<std::uint32_t>(line),
               "the document declares a DOCTYPE, which is not read (no DTD, no entities): "
               "LandXML needs none");
    }

    void parse(const std::string &bytes)
    {
        std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
        if (!ctxt)
            throw InputError(fmt::format("{}: no memory to read it", file_));
        // No network, no entity substitution, no DTD loaded or defaulted, no XInclude; the
        // parser's limits on text and depth stay (no XML_PARSE_HUGE).
        const int options =
            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;
        doc_.reset(xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()),
                                     nullptr, nullptr, options));
        if (!doc_ || !ctxt->wellFormed) {
            const xmlError *e = xmlCtxtGetLastError(ctxt.get());
            std::string why = e && e->message ? e->message : "not well-formed XML";
            while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
                why.pop_back();
            failAt(e ? static_cast<std::uint32_t>(e->line) : 0,
                   fmt::format("not well-formed XML: {}", why));
        }
        if (doc_->intSubset || doc_->extSubset)
            failAt(0, "the document declares a DTD, which is not read");
    }

    void readProjectInfo(const xmlNode *root)
    {
        Project &p = out_.project;
        for (const xmlNode *c = root->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE)
                continue;
            const std::string name(localName(c));
            if (!inLandXml(c) ||
                (name != "Units" && name != "CoordinateSystem" && name != "Project" &&
                 name != "Application" && name != "PipeNetworks")) {
                auto it = std::find_if(out_.notRead.begin(), out_.notRead.end(),
                                       [&](const auto &e) { return e.first == name; });
                if (it == out_.notRead.end())
                    out_.notRead.emplace_back(name, 1);
                else
                    ++it->second;
            }
        }
        if (const xmlNode *proj = firstChild(root, "Project")) {
            p.info.project = attributeText(proj, "name").value_or("");
            p.title = attributeText(proj, "desc").value_or(p.info.project);
        }
        if (const xmlNode *crs = firstChild(root, "CoordinateSystem"))
            if (const auto code = attributeText(crs, "epsgCode")) {
                const auto whole = wholeNumber(*code);
                p.info.crs = whole ? crsFromNumber(*whole) : crsFromText(trimmed(*code));
                if (!p.info.crs)
                    fail(crs, fmt::format("CoordinateSystem: the epsgCode \"{}\" is not an EPSG "
                                          "code",
                                          *code));
            }
    }

    // The storm network: the only PipeNetwork, or the only one of type "storm".
    const xmlNode *chooseNetwork(const xmlNode *root) const
    {
        std::vector<const xmlNode *> all, storm;
        for (const xmlNode *group : childrenNamed(root, "PipeNetworks"))
            for (const xmlNode *n : childrenNamed(group, "PipeNetwork")) {
                all.push_back(n);
                if (attributeText(n, "pipeNetType").value_or("") == "storm")
                    storm.push_back(n);
            }
        if (all.empty())
            fail(root, "the document has no PipeNetwork");
        if (all.size() == 1 && attributeText(all.front(), "pipeNetType").value_or("") == "water")
            fail(all.front(), "the PipeNetwork is a water network: zev designs gravity storm "
                              "sewers");
        if (all.size() == 1)
            return all.front();
        if (storm.size() == 1)
            return storm.front();
        std::vector<std::string> listed;
        for (const xmlNode *n : storm.empty() ? all : storm)
            listed.push_back(
                fmt::format("\"{}\" (line {})", attributeText(n, "name").value_or(""), lineOf(n)));
        fail(storm.empty() ? all.front() : storm.front(),
             fmt::format("the document has {} pipe networks, {}: a zev project is one network; "
                         "keep one storm network in the file",
                         listed.size(), fmt::join(listed, ", ")));
    }

    // The units of `holder`'s Units element, else those of `outer`.
    Scale scaleOf(const xmlNode *holder, const Scale *outer)
    {
        const xmlNode *units = firstChild(holder, "Units");
        if (!units) {
            if (outer)
                return *outer;
            fail(holder, "the document has no Units");
        }
        const xmlNode *system = firstChild(units, "Imperial");
        const bool metric = system == nullptr;
        if (metric)
            system = firstChild(units, "Metric");
        if (!system)
            fail(units, "Units holds neither Imperial nor Metric");
        const auto unit = [&](const char *attribute, std::optional<std::string> fallback) {
            const auto word = attributeText(system, attribute);
            const std::string used = word.value_or(fallback.value_or(""));
            const auto f = feetPerUnit(used);
            if (!f)
                fail(system, fmt::format("{}: the {} \"{}\" is not a unit zev reads",
                                         localName(system), attribute, used));
            return *f;
        };
        Scale s;
        s.metric = metric;
        const std::string linear = attributeText(system, "linearUnit").value_or("");
        s.linear = unit("linearUnit", std::nullopt);
        // The schema's default elevation unit is the metre, Imperial or not; files that state
        // Imperial units and leave it out mean their linear unit, and are read so (said so).
        s.elevationStated = attributeText(system, "elevationUnit").has_value();
        s.elevation = unit("elevationUnit", metric ? std::string("meter") : linear);
        s.diameter = feetToInches(unit("diameterUnit", linear));
        if (metric)
            note("lengths, elevations, sizes and coordinates converted from metric units to ft "
                 "and in");
        if (!metric && !s.elevationStated)
            note(fmt::format("line {}: Imperial units without elevationUnit: elevations read in "
                             "the linear unit ({}), not the schema's default, the metre",
                             lineOf(system), linear));
        return s;
    }

    void note(const std::string &n)
    {
        if (std::find(out_.notes.begin(), out_.notes.end(), n) == out_.notes.end())
            out_.notes.push_back(n);
    }

    double requiredNumber(const xmlNode *n, const char *attribute) const
    {
        const auto text = attributeText(n, attribute);
        if (!text)
            fail(n, fmt::format("{} without {}", localName(n), attribute));
        return checkedNumber(n, attribute, *text);
    }
    std::optional<double> optionalNumber(const xmlNode *n, const char *attribute) const
    {
        const auto text = attributeText(n, attribute);
        if (!text)
            return std::nullopt;
        return checkedNumber(n, attribute, *text);
    }
    double checkedNumber(const xmlNode *n, const char *attribute, const std::string &text) const
    {
        const auto v = finiteNumber(text);
        if (!v)
            fail(n, fmt::format("{}: {} \"{}\" is not a finite number", localName(n), attribute,
                                text));
        return *v;
    }

    std::string requiredName(const xmlNode *n, const char *attribute) const
    {
        const auto v = attributeText(n, attribute);
        if (!v || v->empty())
            fail(n, fmt::format("{} without {}", localName(n), attribute));
        return *v;
    }

    void readStruct(const xmlNode *n)
    {
        StructRead s{};
        s.name = requiredName(n, "name");
        s.line = lineOf(n);
        const Scale &sc = structScale_;
        if (const auto rim = optionalNumber(n, "elevRim"))
            s.rim = *rim * sc.elevation;
        const xmlNode *center = firstChild(n, "Center");
        if (!center)
            fail(n, fmt::format("Struct \"{}\" has no Center", s.name));
        s.at = centerPoint(center, s.name);
        s.outlet = firstChild(n, "OutletStruct") != nullptr;
        for (const char *kind : {"CircStruct", "RectStruct"})
            if (const xmlNode *k = firstChild(n, kind))
                s.lossCoeff = optionalNumber(k, "lossCoeff");
        for (const xmlNode *inv : childrenNamed(n, "Invert"))
            s.inverts.push_back({requiredNumber(inv, "elev") * sc.elevation,
                                 attributeText(inv, "flowDir").value_or(""),
                                 requiredName(inv, "refPipe"), lineOf(inv)});
        if (const xmlNode *flow = firstChild(n, "StructFlow"))
            if (const auto h = optionalNumber(flow, "hglOut"))
                s.hglOut = *h * sc.elevation;
        const auto zev = featureProperties(n, zevFeature);
        if (const auto it = zev.find(std::string(idProperty)); it != zev.end())
            s.id = wholeNumber(it->second);
        const auto [it, added] = structIndex_.emplace(s.name, structs_.size());
        if (!added)
            fail(n, fmt::format("Struct \"{}\" is also named on line {}: structure names are "
                                "unique",
                                s.name, structs_[it->second].line));
        structs_.push_back(std::move(s));
    }

    PlanPoint centerPoint(const xmlNode *center, const std::string &structName) const
    {
        const std::string text = nodeText(center);
        std::vector<double> values;
        std::string_view rest = text;
        while (!(rest = trimmed(rest)).empty()) {
            const auto end = rest.find_first_of(" \t\r\n");
            const auto v = finiteNumber(rest.substr(0, end));
            if (!v)
                fail(center, fmt::format("Struct \"{}\": the Center \"{}\" is not \"northing "
                                         "easting\"",
                                         structName, std::string(trimmed(text))));
            values.push_back(*v);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        }
        if (values.empty() && attributeText(center, "pntRef"))
            fail(center, fmt::format("Struct \"{}\": its Center is a reference to a point "
                                     "(pntRef), which is not read: give the coordinates "
                                     "\"northing easting\"",
                                     structName));
        if (values.size() != 2 && values.size() != 3)
            fail(center, fmt::format("Struct \"{}\": the Center \"{}\" is not \"northing "
                                     "easting\"",
                                     structName, std::string(trimmed(text))));
        return {values[1] * structScale_.linear, values[0] * structScale_.linear};
    }

    void readPipe(const xmlNode *n)
    {
        PipeRead p{};
        p.name = requiredName(n, "name");
        p.line = lineOf(n);
        p.start = requiredName(n, "refStart");
        p.end = requiredName(n, "refEnd");
        const Scale &sc = pipeScale_;
        if (const auto l = optionalNumber(n, "length"))
            p.length = *l * sc.linear;
        p.slope = optionalNumber(n, "slope");
        const xmlNode *section = nullptr;
        if ((section = firstChild(n, "CircPipe"))) {
            p.shape = circleShape;
            p.riseIn = p.spanIn = requiredNumber(section, "diameter") * sc.diameter;
        } else if ((section = firstChild(n, "RectPipe"))) {
            p.shape = ZEV_SHAPE_BOX;
            p.riseIn = requiredNumber(section, "height") * sc.diameter;
            p.spanIn = requiredNumber(section, "width") * sc.diameter;
        } else {
            for (const char *kind : {"EggPipe", "ElliPipe", "Channel"})
                if (const xmlNode *k = firstChild(n, kind))
                    fail(k, fmt::format("Pipe \"{}\": its section is {}; zev's sewers are circular "
                                        "(CircPipe) or boxes (RectPipe)",
                                        p.name, kind));
            fail(n, fmt::format("Pipe \"{}\" has no CircPipe or RectPipe", p.name));
        }
        if (p.riseIn <= 0.0 || p.spanIn <= 0.0)
            fail(section, fmt::format("Pipe \"{}\" has a section without a size", p.name));
        p.manningN = optionalNumber(section, "mannings");
        p.material = attributeText(n, "material").value_or("");
        const auto zev = featureProperties(n, zevFeature);
        const auto coefficient = [&](std::string_view label) -> std::optional<double> {
            const auto it = zev.find(std::string(label));
            return it == zev.end() ? std::nullopt : finiteNumber(it->second);
        };
        p.lossCoeff = coefficient(lossCoeffProperty);
        p.junctionCoeff = coefficient(junctionCoeffProperty);
        const auto [it, added] = pipeIndex_.emplace(p.name, pipes_.size());
        if (!added)
            fail(n, fmt::format("Pipe \"{}\" is also named on line {}: pipe names are unique",
                                p.name, pipes_[it->second].line));
        pipes_.push_back(std::move(p));
    }

    std::size_t structOf(const PipeRead &p, const std::string &name, const char *end) const
    {
        const auto it = structIndex_.find(name);
        if (it == structIndex_.end())
            failAt(p.line, fmt::format("Pipe \"{}\": its {} \"{}\" names no Struct of the network",
                                       p.name, end, name));
        return it->second;
    }

    const InvertRead *invertFor(std::size_t s, const std::string &pipe) const
    {
        for (const InvertRead &inv : structs_[s].inverts)
            if (inv.pipe == pipe)
                return &inv;
        return nullptr;
    }

    // Each pipe from its upper structure to its lower: refStart to refEnd, unless the Inverts
    // say the water runs the other way ("in" at refStart, "out" at refEnd).
    void connect()
    {
        for (const StructRead &s : structs_)
            for (const InvertRead &inv : s.inverts)
                if (!pipeIndex_.count(inv.pipe))
                    failAt(inv.line, fmt::format("Struct \"{}\": its Invert names the pipe \"{}\", "
                                                 "which is not a Pipe of the network",
                                                 s.name, inv.pipe));
        leaving_.assign(structs_.size(), std::nullopt);
        for (std::size_t k = 0; k < pipes_.size(); ++k) {
            const PipeRead &p = pipes_[k];
            std::size_t up = structOf(p, p.start, "refStart");
            std::size_t down = structOf(p, p.end, "refEnd");
            if (up == down)
                failAt(p.line, fmt::format("Pipe \"{}\" starts and ends at Struct \"{}\"", p.name,
                                           p.start));
            const InvertRead *upInv = invertFor(up, p.name);
            const InvertRead *downInv = invertFor(down, p.name);
            if (upInv && downInv && upInv->flowDir == "in" && downInv->flowDir == "out") {
                std::swap(up, down);
                std::swap(upInv, downInv);
                reversed_.push_back(p.name);
            }
            for (const auto &[s, inv] : {std::pair{up, upInv}, std::pair{down, downInv}})
                if (!inv)
                    failAt(structs_[s].line,
                           fmt::format("Struct \"{}\" has no Invert for the pipe \"{}\" (line "
                                       "{}) that meets it",
                                       structs_[s].name, p.name, p.line));
            if (leaving_[up])
                failAt(p.line, fmt::format("Struct \"{}\" has two pipes leaving it, \"{}\" (line "
                                           "{}) and \"{}\" (line {}): in zev's network every "
                                           "manhole drains through one sewer",
                                           structs_[up].name, pipes_[*leaving_[up]].name,
                                           pipes_[*leaving_[up]].line, p.name, p.line));
            if (structs_[up].outlet)
                failAt(p.line, fmt::format("Pipe \"{}\" leaves the outlet Struct \"{}\": an "
                                           "outfall takes water in and passes none on",
                                           p.name, structs_[up].name));
            leaving_[up] = k;
            upper_.push_back(up);
            lower_.push_back(down);
            upInvert_.push_back(upInv->elev);
            downInvert_.push_back(downInv->elev);
        }
        std::vector<std::size_t> sinks;
        for (std::size_t s = 0; s < structs_.size(); ++s)
            if (!leaving_[s])
                sinks.push_back(s);
        if (sinks.empty())
            failAt(pipes_.front().line, "a pipe leaves every structure: zev's network drains to "
                                        "one outfall, a structure no pipe leaves");
        if (sinks.size() != 1) {
            std::vector<std::string> listed;
            for (std::size_t s : sinks)
                listed.push_back(
                    fmt::format("\"{}\" (line {})", structs_[s].name, structs_[s].line));
            failAt(structs_[sinks.front()].line,
                   fmt::format("no pipe leaves the structures {}: zev's network drains to one "
                               "outfall, and every other structure through one pipe",
                               fmt::join(listed, ", ")));
        }
        outfall_ = sinks.front();
        refuseLoops();
        if (!reversed_.empty())
            note(fmt::format("the pipes {} run from refEnd to refStart, as their Inverts' flowDir "
                             "says",
                             fmt::join(reversed_, ", ")));
    }

    // One pipe leaves every structure but the outfall, so following them either reaches the
    // outfall or comes round again.
    void refuseLoops() const
    {
        enum : char { unvisited, onPath, done };
        std::vector<char> state(structs_.size(), unvisited);
        state[outfall_] = done;
        for (std::size_t start = 0; start < structs_.size(); ++start) {
            std::vector<std::size_t> path;
            std::size_t s = start;
            while (state[s] == unvisited) {
                state[s] = onPath;
                path.push_back(s);
                s = lower_[*leaving_[s]];
            }
            if (state[s] == onPath) {
                std::vector<std::string> loop;
                for (auto k = std::find(path.begin(), path.end(), s); k != path.end(); ++k)
                    loop.push_back(fmt::format("\"{}\"", pipes_[*leaving_[*k]].name));
                failAt(pipes_[*leaving_[s]].line,
                       fmt::format("the pipes {} form a loop that never reaches the outfall: "
                                   "zev's network is a tree",
                                   fmt::join(loop, ", ")));
            }
            for (std::size_t p : path)
                state[p] = done;
        }
    }

    // Ids: the one the zev Feature gives, else a name that is a whole number, else the next
    // free number, in the order of the file.
    std::vector<std::int32_t> elementIds() const
    {
        std::vector<std::optional<std::int32_t>> ids(structs_.size());
        std::unordered_set<std::int32_t> taken;
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t s = 0; s < structs_.size(); ++s) {
                const auto id = pass == 0 ? structs_[s].id : wholeNumber(structs_[s].name);
                if (!ids[s] && id && taken.insert(*id).second)
                    ids[s] = id;
            }
        std::int32_t next = 1;
        for (std::int32_t id : taken)
            next = std::max(next, id + 1);
        std::vector<std::int32_t> out;
        for (const auto &id : ids)
            out.push_back(id ? *id : next++);
        return out;
    }

    void makeElements()
    {
        Project &p = out_.project;
        // The SWMM import's fields and the junction loss LandXML also gives.
        out_.fields.assign(swmm::importedSewerFields.begin(), swmm::importedSewerFields.end());
        out_.fields.emplace_back("junctionCoeff");
        const std::vector<std::int32_t> ids = elementIds();
        std::vector<std::string> noRim, noN, noLoss;
        for (std::size_t s = 0; s < structs_.size(); ++s) {
            const StructRead &st = structs_[s];
            ElementInput e{};
            ManholeSewer &r = e.record;
            r.id = ids[s];
            if (st.name != std::to_string(r.id))
                e.name = checkedElementName(
                    st.name, fmt::format("{}: Struct", placeText(file_, {st.line, 0})));
            e.at = st.at;
            if (st.rim)
                r.groundElev = *st.rim;
            else {
                r.groundElev = highestCrown(s);
                noRim.push_back(st.name);
            }
            if (s != outfall_) {
                const std::size_t k = *leaving_[s];
                const PipeRead &pipe = pipes_[k];
                e.parent = ids[lower_[k]];
                r.shape = pipe.shape;
                r.givenRise = pipe.riseIn;
                r.givenSpan = pipe.spanIn;
                r.invertGiven = 1;
                r.upInvert = upInvert_[k];
                r.length = pipeLength(k);
                r.slope = pipeSlope(k, r.length);
                // A material of the shipped table names the element's pipe where the file's n,
                // if it gives one, is that material's; otherwise the n given stands alone.
                const Material *m = findMaterial(shippedMaterials(), pipe.material);
                if (m && (!pipe.manningN || *pipe.manningN == m->manningN)) {
                    e.material = m->name;
                    r.manningN = m->manningN;
                } else {
                    r.manningN = pipe.manningN.value_or(placeholderManningN);
                    if (!pipe.manningN)
                        noN.push_back(pipe.name);
                }
                const auto k0 = pipe.lossCoeff ? pipe.lossCoeff : structs_[lower_[k]].lossCoeff;
                r.lossCoeff = k0.value_or(0.0);
                r.junctionCoeff = pipe.junctionCoeff.value_or(0.0);
                if (!k0 || !pipe.junctionCoeff)
                    noLoss.push_back(pipe.name);
            }
            p.elements.push_back(std::move(e));
        }
        out_.outfall = outfall_;
        const StructRead &o = structs_[outfall_];
        if (o.hglOut)
            p.system.tailwaterElev = *o.hglOut;
        else {
            p.system.tailwaterElev = lowestInvertAt(outfall_);
            out_.placeholders.push_back(fmt::format(
                "system: tailwaterElev {:.2f} ft, the lowest invert at the outfall \"{}\", which "
                "gives no water level (StructFlow hglOut)",
                double{p.system.tailwaterElev}, o.name));
        }
        out_.placeholders.push_back(
            "system: LandXML holds no rainfall relation and no design settings: the project's "
            "own parameter block");
        out_.placeholders.push_back(
            "every element: no catchment (caFactor1, caFactor2, overlandCoeff, overlandLength, "
            "overlandSlope, channelLength, channelVelocity): each manhole's local catchment, or "
            "a givenLocalFlow");
        if (!noRim.empty())
            out_.placeholders.push_back(fmt::format(
                "groundElev of {}: the highest crown there, since the file gives no elevRim",
                fmt::join(noRim, ", ")));
        if (!noN.empty())
            out_.placeholders.push_back(fmt::format("manningN {} (concrete) for the pipes {}, "
                                                    "whose file gives no mannings",
                                                    placeholderManningN, fmt::join(noN, ", ")));
        if (!noLoss.empty())
            out_.placeholders.push_back(fmt::format(
                "lossCoeff or junctionCoeff 0 for the pipes {}: the file gives no manhole loss "
                "coefficients for them",
                fmt::join(noLoss, ", ")));
    }

    double pipeLength(std::size_t k)
    {
        if (pipes_[k].length)
            return *pipes_[k].length;
        const PlanPoint a = structs_[upper_[k]].at, b = structs_[lower_[k]].at;
        note(fmt::format("Pipe \"{}\" gives no length: the plan distance between its structures",
                         pipes_[k].name));
        return std::hypot(a.x - b.x, a.y - b.y);
    }

    // The slope of the inverts over the length, ft/ft; the slope attribute as written when it
    // says the same (either sign: writers differ on which way a fall counts).
    double pipeSlope(std::size_t k, double length)
    {
        const double fromInverts = (upInvert_[k] - downInvert_[k]) / length;
        const auto &written = pipes_[k].slope;
        if (written && std::abs(*written - fromInverts) <= slopeAgreement)
            return *written;
        if (written && std::abs(-*written - fromInverts) <= slopeAgreement)
            return -*written;
        if (written)
            note(fmt::format("Pipe \"{}\" (line {}): its slope {} is not that of its inverts; "
                             "the inverts' slope {:.6f} is taken",
                             pipes_[k].name, pipes_[k].line, *written, fromInverts));
        return fromInverts;
    }

    double lowestInvertAt(std::size_t s) const
    {
        double lowest = HUGE_VAL;
        for (const InvertRead &inv : structs_[s].inverts)
            lowest = std::min(lowest, inv.elev);
        return lowest;
    }

    double highestCrown(std::size_t s) const
    {
        double crown = lowestInvertAt(s);
        for (std::size_t k = 0; k < pipes_.size(); ++k) {
            if (upper_[k] == s)
                crown = std::max(crown, upInvert_[k] + inchesToFeet(pipes_[k].riseIn));
            if (lower_[k] == s)
                crown = std::max(crown, downInvert_[k] + inchesToFeet(pipes_[k].riseIn));
        }
        return crown;
    }

    const std::string &file_;
    std::unique_ptr<xmlDoc, DocFree> doc_;
    swmm::ImportedProject out_;
    Scale structScale_, pipeScale_;
    std::vector<StructRead> structs_;
    std::vector<PipeRead> pipes_;
    std::unordered_map<std::string, std::size_t> structIndex_, pipeIndex_;
    std::vector<std::optional<std::size_t>> leaving_;  // per struct, the pipe draining it
    std::vector<std::size_t> upper_, lower_;           // per pipe, as the water runs
    std::vector<double> upInvert_, downInvert_;        // per pipe, ft
    std::vector<std::string> reversed_;
    std::size_t outfall_ = 0;
};

std::string allBytes(ByteSource &source)
{
    std::string bytes;
    char chunk[1 << 16];
    while (const std::size_t n = source.read(chunk, sizeof chunk)) {
        bytes.append(chunk, n);
        if (bytes.size() > maxInputBytes)
            throw InputError(fmt::format("{}: larger than the {} bytes a file may have",
                                         source.name(), maxInputBytes));
    }
    return bytes;
}

}  // namespace

swmm::ImportedProject readLandXml(ByteSource &source)
{
    return Reader(source.name()).run(allBytes(source));
}

swmm::ImportedProject importLandXml(const std::filesystem::path &file)
{
    InputFile in = InputFile::open(file);
    swmm::ImportedProject imported = readLandXml(in);
    imported.source = in.id();
    return imported;
}

}  // namespace zev::cli::landxml
