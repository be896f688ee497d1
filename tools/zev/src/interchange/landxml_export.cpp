#include "interchange/landxml_export.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "base/output_file.hpp"
#include "base/printable.hpp"
#include "interchange/landxml_names.hpp"
#include "interchange/text_escape.hpp"
#include "project/plan_data.hpp"

namespace zev::cli::landxml {

namespace {

// Every number as the shortest text that reads back to the same double, so that an export
// imported again gives the network it came from; xs:double's words for the non-finite.
std::string number(double v)
{
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "INF" : "-INF";
    return fmt::format("{}", v);
}

double downstreamInvert(const ManholeSewer &r) { return r.upInvert - r.length * r.slope; }

std::string pipeName(const std::string &tag) { return fmt::format("{}{}", pipeNamePrefix, tag); }

class Writer {
public:
    void open(std::string_view element) { start(element); }
    // An attribute of the element just opened.
    void attribute(std::string_view name, const std::string &escapedValue)
    {
        text_ += fmt::format(" {}=\"{}\"", name, escapedValue);
    }
    void attribute(std::string_view name, double v) { attribute(name, number(v)); }
    void text(std::string_view name, const std::string &value)
    {
        attribute(name, xmlAttributeText(value));
    }
    // Ends the start tag; children follow.
    void children()
    {
        text_ += ">\n";
        stack_.push_back(pending_);
    }
    // Ends the element just opened without children.
    void empty() { text_ += "/>\n"; }
    void close()
    {
        const std::string_view element = stack_.back();
        stack_.pop_back();
        indent();
        text_ += fmt::format("</{}>\n", element);
    }
    void content(std::string_view element, const std::string &value)
    {
        start(element);
        text_ += fmt::format(">{}</{}>\n", value, element);
    }
    const std::string &str() const { return text_; }

private:
    void start(std::string_view element)
    {
        indent();
        text_ += fmt::format("<{}", element);
        pending_ = element;
    }
    void indent() { text_.append(2 * stack_.size(), ' '); }
    std::string text_;
    std::vector<std::string_view> stack_;
    std::string_view pending_;
};

void property(Writer &w, std::string_view label, const std::string &value)
{
    w.open("Property");
    w.text("label", std::string(label));
    w.text("value", value);
    w.empty();
}

// The names of the structures: each element's tag, unique.
std::vector<std::string> structNames(const Project &project)
{
    std::vector<std::string> names;
    std::unordered_map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < project.elements.size(); ++i) {
        names.push_back(elementTag(project.elements[i]));
        const auto [it, added] = seen.emplace(names.back(), i);
        if (!added)
            throw InputError(fmt::format(
                "{}: its LandXML structure name \"{}\" is also that of {}; rename one of them",
                project.elements[i].label(), names.back(), project.elements[it->second].label()));
    }
    return names;
}

struct Document {
    const Project &project;
    const NetworkOrder &order;
    const DesignResult &result;
    std::vector<const storms::StormRun *> checks;
    std::vector<std::string> names;

    const std::vector<ManholeSewer> &records() const { return result.records; }

    // The lowest invert of the sewers meeting at element i's manhole, ft.
    double sumpElevation(std::size_t i) const
    {
        double lowest = order.isOutfall(i) ? HUGE_VAL : double{records()[i].upInvert};
        for (std::size_t c : order.children[i])
            lowest = std::min(lowest, downstreamInvert(records()[c]));
        return lowest;
    }

    // The loss coefficient K of the sewers entering, when they share one.
    std::optional<double> sharedLossCoeff(std::size_t i) const
    {
        const auto &in = order.children[i];
        if (in.empty())
            return std::nullopt;
        const double k = records()[in.front()].lossCoeff;
        for (std::size_t c : in)
            if (records()[c].lossCoeff != k)
                return std::nullopt;
        return k;
    }

    // The water level in element i's manhole under `records`: the tailwater at the outfall.
    double waterLevel(std::size_t i, const std::vector<ManholeSewer> &r, double tailwater) const
    {
        return order.isOutfall(i) ? outfallTailwater(project.elements[i], tailwater)
                                  : double{r[i].upHgl};
    }

    const std::string &stormName(const storms::StormRun &run) const
    {
        return project.storms[run.storm].name;
    }

    void write(Writer &w, std::time_t written) const;
    void writeStruct(Writer &w, std::size_t i) const;
    void writePipe(Writer &w, std::size_t i) const;
};

void units(Writer &w)
{
    w.open("Units");
    w.children();
    w.open("Imperial");
    const std::pair<const char *, const char *> stated[] = {
        {"areaUnit", "acre"},
        {"linearUnit", "foot"},
        {"volumeUnit", "cubicFeet"},
        {"temperatureUnit", "fahrenheit"},
        {"pressureUnit", "inHG"},
        {"diameterUnit", "inch"},
        {"widthUnit", "inch"},
        {"heightUnit", "inch"},
        {"velocityUnit", "feetPerSecond"},
        {"flowUnit", "cubicFeetSecond"},
        {"angularUnit", "decimal degrees"},
        {"directionUnit", "decimal degrees"},
        {"elevationUnit", "feet"},
    };
    for (const auto &[name, value] : stated)
        w.attribute(name, value);
    w.empty();
    w.close();
}

void Document::writeStruct(Writer &w, std::size_t i) const
{
    const ElementInput &e = project.elements[i];
    const ManholeSewer &r = records()[i];
    const bool outfall = order.isOutfall(i);
    const auto &in = order.children[i];
    w.open("Struct");
    w.text("name", names[i]);
    w.attribute("elevRim", r.groundElev);
    w.attribute("elevSump", sumpElevation(i));
    w.children();
    w.content("Center", fmt::format("{} {}", number(e.at->y), number(e.at->x)));
    if (outfall) {
        w.open("OutletStruct");
        w.empty();
    } else {
        w.open("CircStruct");
        w.attribute("diameter", manholeDiameterIn);
        if (const auto k = sharedLossCoeff(i))
            w.attribute("lossCoeff", *k);
        w.empty();
    }
    for (std::size_t c : in) {
        w.open("Invert");
        w.attribute("elev", downstreamInvert(records()[c]));
        w.attribute("flowDir", "in");
        w.text("refPipe", pipeName(names[c]));
        w.empty();
    }
    if (!outfall) {
        w.open("Invert");
        w.attribute("elev", r.upInvert);
        w.attribute("flowDir", "out");
        w.text("refPipe", pipeName(names[i]));
        w.empty();
    }

    double lossIn = 0.0, hglIn = -HUGE_VAL;
    for (std::size_t c : in) {
        lossIn = std::max(lossIn, records()[c].lossHead + records()[c].junctionHead);
        hglIn = std::max(hglIn, double{records()[c].downHgl});
    }
    w.open("StructFlow");
    w.attribute("lossIn", lossIn);
    w.attribute("lossOut", 0.0);
    if (!in.empty())
        w.attribute("hglIn", hglIn);
    w.attribute("hglOut", waterLevel(i, records(), result.system.tailwaterElev));
    w.empty();

    w.open("Feature");
    w.text("name", std::string(zevFeature));
    w.children();
    property(w, idProperty, std::to_string(r.id));
    w.close();
    for (const storms::StormRun *run : checks) {
        w.open("Feature");
        w.text("name", std::string(stormFeature));
        w.text("code", stormName(*run));
        w.children();
        property(w, "hglOut",
                 number(waterLevel(i, run->attempt.result.records,
                                   run->attempt.result.system.tailwaterElev)));
        w.close();
    }
    w.close();
}

void Document::writePipe(Writer &w, std::size_t i) const
{
    const ManholeSewer &r = records()[i];
    w.open("Pipe");
    w.text("name", pipeName(names[i]));
    w.text("refStart", names[i]);
    w.text("refEnd", names[order.parent[i]]);
    w.attribute("length", r.length);
    w.attribute("slope", r.slope);
    if (const std::string &material = project.elements[i].material; !material.empty())
        w.text("material", material);
    w.children();
    if (r.shape == ZEV_SHAPE_BOX) {
        w.open("RectPipe");
        w.attribute("height", r.rise);
        w.attribute("width", r.span);
    } else {
        w.open("CircPipe");
        w.attribute("diameter", ZEV_CIRCLE_DIAMETER(r.rise, r.span));
    }
    w.attribute("mannings", r.manningN);
    w.empty();
    w.open("PipeFlow");
    w.attribute("flowIn", r.designFlow);
    if (!project.storms.empty())
        w.text("desc", fmt::format("design storm {}", project.storms.front().name));
    w.attribute("hglDown", r.downHgl);
    w.attribute("hglUp", r.upHgl);
    w.empty();

    w.open("Feature");
    w.text("name", std::string(zevFeature));
    w.children();
    property(w, lossCoeffProperty, number(r.lossCoeff));
    property(w, junctionCoeffProperty, number(r.junctionCoeff));
    w.close();
    for (const storms::StormRun *run : checks) {
        const ManholeSewer &s = run->attempt.result.records[i];
        w.open("Feature");
        w.text("name", std::string(stormFeature));
        w.text("code", stormName(*run));
        w.children();
        property(w, "flowIn", number(s.designFlow));
        property(w, "hglUp", number(s.upHgl));
        property(w, "hglDown", number(s.downHgl));
        w.close();
    }
    w.close();
}

std::string networkName(const Project &project)
{
    if (!project.info.project.empty())
        return project.info.project;
    return project.title.empty() ? std::string("zev storm sewers") : printable(project.title);
}

void Document::write(Writer &w, std::time_t written) const
{
    std::tm utc{};
    gmtime_r(&written, &utc);
    char date[16], time[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
    std::strftime(time, sizeof time, "%H:%M:%S", &utc);

    w.open("LandXML");
    w.attribute("xmlns", std::string(namespace12));
    w.attribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
    w.attribute("xsi:schemaLocation",
                fmt::format("{} {}/LandXML-1.2.xsd", namespace12, namespace12));
    w.attribute("date", date);
    w.attribute("time", time);
    w.attribute("version", "1.2");
    w.attribute("language", "English");
    w.attribute("readOnly", "false");
    w.children();
    units(w);
    if (project.info.crs) {
        w.open("CoordinateSystem");
        w.attribute("epsgCode", std::to_string(*project.info.crs));
        w.attribute("name", fmt::format("EPSG:{}", *project.info.crs));
        w.empty();
    }
    w.open("Project");
    w.text("name", networkName(project));
    if (!project.title.empty())
        w.text("desc", printable(project.title));
    w.empty();
    w.open("Application");
    w.attribute("name", "zev");
    w.attribute("desc", "storm sewer design");
    w.attribute("version",
                fmt::format("{}.{}.{}", ZEV_VERSION_MAJOR, ZEV_VERSION_MINOR, ZEV_VERSION_PATCH));
    w.empty();

    w.open("PipeNetworks");
    w.children();
    w.open("PipeNetwork");
    w.text("name", networkName(project));
    w.attribute("pipeNetType", "storm");
    w.attribute("state", "proposed");
    w.children();
    w.open("Structs");
    w.children();
    for (std::size_t i = 0; i < project.elements.size(); ++i)
        writeStruct(w, i);
    w.close();
    w.open("Pipes");
    w.children();
    for (std::size_t i = 0; i < project.elements.size(); ++i)
        if (!order.isOutfall(i))
            writePipe(w, i);
    w.close();
    w.close();
    w.close();
    w.close();
}

}  // namespace

void checkLandXmlExportPossible(const Project &project)
{
    if (!hasPlanCoordinates(project))
        throw InputError("a LandXML pipe network needs plan data: give every element \"x\" and "
                         "\"y\" (ft) and the project its \"crs\" (EPSG code)");
    if (project.elements.size() < 2)
        throw InputError("a LandXML pipe network needs at least one sewer: the project has the "
                         "outfall alone");
    structNames(project);
}

std::string landXmlText(const Project &project, const NetworkOrder &order,
                        const DesignResult &result, const std::vector<storms::StormRun> &checks,
                        std::time_t written)
{
    checkLandXmlExportPossible(project);
    // A check storm the library refused has no grade lines to give.
    std::vector<const storms::StormRun *> complete;
    for (const storms::StormRun &run : checks)
        if (!run.attempt.refusedBy)
            complete.push_back(&run);
    const Document d{project, order, result, complete, structNames(project)};
    Writer w;
    d.write(w, written);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + w.str();
}

void writeLandXml(const std::filesystem::path &file, const Project &project,
                  const NetworkOrder &order, const DesignResult &result,
                  const std::vector<storms::StormRun> &checks)
{
    const std::string text = landXmlText(project, order, result, checks, std::time(nullptr));
    OutputFile out = OutputFile::create(file.string(), "--landxml");
    out.write(text);
    out.commit();
}

}  // namespace zev::cli::landxml
