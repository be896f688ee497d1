// Project files: JSON read as a stream of events with nlohmann-json's SAX interface, so that a
// project of a million elements costs no document tree and any structure it should not hold is
// refused as soon as it opens.
//
//   { "title": "...", "system": { SystemParam fields }, "elements": [ { ManholeSewer inputs,
//     "parent": id }, ... ] }      or "elementsCsv": "file.csv" in place of "elements".
//
// This file reads the top level, the project's keys; each section has a unit of its own
// (project_sections.hpp).
#include <algorithm>
#include <array>
#include <bitset>
#include <limits>
#include <new>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "base/name_suggestion.hpp"
#include "base/printable.hpp"
#include "project/cost_prices.hpp"
#include "project/elements_csv.hpp"
#include "project/materials.hpp"
#include "project/plan_data.hpp"
#include "project/project.hpp"
#include "project/project_sections.hpp"

namespace zev::cli {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 8 + planProjectKeys.size()> projectKeys{"title",
                                                                               "system",
                                                                               "elements",
                                                                               "elementsCsv",
                                                                               planProjectKeys[0],
                                                                               planProjectKeys[1],
                                                                               planProjectKeys[2],
                                                                               planProjectKeys[3],
                                                                               planProjectKeys[4],
                                                                               planProjectKeys[5],
                                                                               planProjectKeys[6],
                                                                               planProjectKeys[7],
                                                                               "storms",
                                                                               "designStorm",
                                                                               materialsKeyName,
                                                                               costsKeyName};
enum ProjectKey : std::size_t {
    titleKey,
    systemKey,
    elementsKey,
    elementsCsvKey,
    projectNameKey,
    engineerKey,
    dateKey,
    crsKey,
    checksKey,
    licenseKey,
    firmKey,
    revisionsKey,
    stormsKey,
    designStormKey,
    materialsKey,
    costsKey
};
static_assert(projectKeys[checksKey] == "checks" && projectKeys[projectNameKey] == "project");
static_assert(projectKeys[stormsKey] == "storms" && projectKeys[designStormKey] == "designStorm");
static_assert(projectKeys[licenseKey] == "license" && projectKeys[revisionsKey] == "revisions");

// "materials": { "extend": [ { ... } ] }; "costs": { "pipe": [ { ... } ], "manholes": [ ... ] }.
constexpr std::size_t materialsDepth = 3;
constexpr std::size_t costsDepth = 3;

constexpr const char *notAProject =
    "a project must be a JSON object with \"system\" and \"elements\"";

// What a value of the key being read must be, in words, for the message that refuses another.
std::string expectedRootValue(std::size_t key)
{
    switch (key) {
    case titleKey: return "\"title\" must be text";
    case systemKey: return "\"system\" must be a JSON object";
    case elementsKey: return "\"elements\" must be an array of element objects";
    case elementsCsvKey: return "\"elementsCsv\" must be a file name";
    case crsKey: return crsRule();
    case checksKey: return "\"checks\" must be a JSON object of limits";
    case revisionsKey: return revisionsRule;
    case stormsKey: return "\"storms\" must be an array of storms";
    case designStormKey: return "\"designStorm\" must be text naming one of the storms";
    case materialsKey: return "\"materials\" must be a JSON object";
    case costsKey: return "\"costs\" must be a JSON object of unit prices";
    default: return fmt::format("\"{}\" must be text", projectKeys[key]);
    }
}

// Whether the keys read are those of a whole project file or those that change a project.
enum class Keys { ofFile, ofChange };

// The project's own keys, each once, into `project`; its sections read by theirs.
class RootSection final : public Section {
public:
    RootSection(const JsonContext &json, Project &project, Keys keys, ByteSource *externalCsv)
        : json_(json),
          project_(project),
          keys_(keys),
          externalCsv_(externalCsv),
          system_(json, project.system),
          checks_(json, project.checks),
          storms_(json),
          revisions_(json, project.info.revisions),
          elements_(json, project.elements),
          materials_(json, materialsKeyName, materialsDepth),
          costs_(json, costsKeyName, costsDepth)
    {
    }

    void key(std::string &k) override;
    void value(Scalar &v) override;
    Section &open(char opening, TextPosition at) override;

    // The project as a file gives it, once its text is read. Throws InputError.
    void finishFile(const CsvOpener &openCsv, const RainfallOpener &openRainfall);
    // The keys of a change, once read: what they give together. Throws InputError.
    void finishChange();

private:
    [[noreturn]] void refuseValue(TextPosition at, const std::string &got) const
    {
        json_.fail(at, projectKeys[key_], fmt::format("{} (got {})", expectedRootValue(key_), got));
    }
    void finishStormsAndChecks(const RainfallOpener &openRainfall);

    const JsonContext &json_;
    Project &project_;
    Keys keys_;
    ByteSource *externalCsv_;
    std::bitset<projectKeys.size()> seen_;
    std::size_t key_ = 0;
    std::string csvName_;
    std::optional<std::string> designStorm_;
    SystemSection system_;
    ChecksSection checks_;
    StormsSection storms_;
    RevisionsSection revisions_;
    ElementsSection elements_;
    DocumentSection materials_;
    DocumentSection costs_;
};

// The outermost value: the project's object.
class TopSection final : public Section {
public:
    TopSection(const JsonContext &json, RootSection &root) : json_(json), root_(root) {}
    void key(std::string &) override {}
    void value(Scalar &v) override { json_.fail(v.at, {}, notAProject); }
    Section &open(char opening, TextPosition at) override
    {
        if (opening != '{')
            json_.fail(at, {}, notAProject);
        return root_;
    }

private:
    const JsonContext &json_;
    RootSection &root_;
};

void RootSection::key(std::string &k)
{
    const TextPosition at = json_.text.valueStart();
    const auto known = std::find(projectKeys.begin(), projectKeys.end(), k);
    if (known == projectKeys.end()) {
        const std::string hint = nearestName(k, projectKeys);
        json_.fail(at, k,
                   fmt::format("unknown key {}{}", quotedExcerpt(k),
                               hint.empty() ? "" : fmt::format("; did you mean \"{}\"?", hint)));
    }
    key_ = static_cast<std::size_t>(known - projectKeys.begin());
    if (seen_.test(key_))
        json_.fail(at, k, fmt::format("the key \"{}\" appears twice in the project", k));
    const bool elementsKeyHere = key_ == elementsKey || key_ == elementsCsvKey;
    if ((key_ == materialsKey || key_ == costsKey) && keys_ == Keys::ofChange)
        json_.fail(at, k,
                   fmt::format("\"{}\" is not a key a change gives: edit the project file", k));
    if (elementsKeyHere && keys_ == Keys::ofChange)
        json_.fail(at, k,
                   fmt::format("\"{}\" is not a key a change gives: add, change or remove the "
                               "elements one at a time",
                               k));
    if (elementsKeyHere &&
        (externalCsv_ != nullptr || seen_.test(elementsKey) || seen_.test(elementsCsvKey)))
        json_.fail(at, k,
                   "the elements are given more than once (\"elements\", \"elementsCsv\" or "
                   "--elements): give them in one place");
    seen_.set(key_);
}

void RootSection::value(Scalar &v)
{
    const bool text = v.kind == Scalar::Kind::text;
    switch (key_) {
    case titleKey:
        if (!text)
            break;
        project_.title = std::move(v.text);
        return;
    case elementsCsvKey:
        if (!text)
            break;
        csvName_ = std::move(v.text);
        return;
    case projectNameKey:
    case engineerKey:
    case licenseKey:
    case firmKey:
    case dateKey: {
        if (!text)
            break;
        std::string checked = checkedProjectText(projectKeys[key_], std::move(v.text),
                                                 placeText(*json_.file, v.at), json_.partsAt(v.at));
        ProjectInfo &info = project_.info;
        (key_ == projectNameKey ? info.project
         : key_ == engineerKey  ? info.engineer
         : key_ == licenseKey   ? info.license
         : key_ == firmKey      ? info.firm
                                : info.date) = std::move(checked);
        return;
    }
    case designStormKey:
        if (!text)
            break;
        designStorm_ = std::move(v.text);
        return;
    case crsKey: {
        std::optional<std::int32_t> code;
        if (v.kind == Scalar::Kind::integer)
            code = crsFromNumber(v.integer);
        else if (v.kind == Scalar::Kind::unsignedInteger)  // how the parser gives 2263
            code = crsFromNumber(static_cast<std::int64_t>(std::min<std::uint64_t>(
                v.unsignedInteger, std::numeric_limits<std::int64_t>::max())));
        else if (text)
            code = crsFromText(v.text);
        if (!code)
            break;
        project_.info.crs = code;
        return;
    }
    default: break;
    }
    refuseValue(v.at, shown(v));
}

Section &RootSection::open(char opening, TextPosition at)
{
    if (key_ == systemKey && opening == '{')
        return system_;
    if (key_ == checksKey && opening == '{')
        return checks_;
    if (key_ == stormsKey && opening == '[') {
        storms_.begin(at);
        return storms_;
    }
    if (key_ == revisionsKey && opening == '[') {
        revisions_.begin();
        return revisions_;
    }
    if ((key_ == materialsKey || key_ == costsKey) && opening == '{') {
        DocumentSection &section = key_ == materialsKey ? materials_ : costs_;
        section.begin(opening, at);
        return section;
    }
    if (key_ == elementsKey && opening == '[') {
        project_.elements.reserve(1024);
        return elements_;
    }
    refuseValue(at, opening == '{' ? "an object" : "an array");
}

void RootSection::finishStormsAndChecks(const RainfallOpener &openRainfall)
{
    if (seen_.test(stormsKey))
        project_.storms = storms_.storms(designStorm_, openRainfall);
    else if (designStorm_)
        json_.fail({}, "designStorm", "\"designStorm\" without \"storms\"");
    if (seen_.test(checksKey))
        checkLimitsConsistent(project_.checks, *json_.file);
}

void RootSection::finishFile(const CsvOpener &openCsv, const RainfallOpener &openRainfall)
{
    if (!seen_.test(systemKey))
        json_.fail({}, "system", "no \"system\" parameters");
    system_.checkComplete(seen_.test(stormsKey));
    finishStormsAndChecks(openRainfall);
    if (externalCsv_ != nullptr) {
        readElementsCsv(*externalCsv_, project_.elements);
    } else if (seen_.test(elementsCsvKey)) {
        const std::unique_ptr<ByteSource> csv = openCsv(csvName_);
        readElementsCsv(*csv, project_.elements);
    } else if (!seen_.test(elementsKey)) {
        json_.fail({}, "elements", "no \"elements\" and no \"elementsCsv\"");
    }
    if (seen_.test(materialsKey))
        project_.materials =
            projectMaterials(materials_.document(), materials_.label(), materials_.parts());
    for (ElementInput &e : project_.elements)
        applyMaterial(e, project_.materials);
    if (seen_.test(costsKey))
        project_.costs = unitPrices(costs_.document(), project_.materials, costs_.label(),
                                    costs_.parts());
    checkElementPlanData(project_);
    if (project_.storms.empty())
        for (const ElementInput &e : project_.elements)
            if (e.soil)
                throw InputError(
                    fmt::format("{}: gives its soil group and imperviousness, whose runoff "
                                "coefficient follows a storm's return period: give the project "
                                "\"storms\", or caFactor1",
                                e.label()),
                    e.parts(soilGroupFieldName));
}

void RootSection::finishChange()
{
    if (seen_.test(systemKey) && (seen_.test(stormsKey) || !project_.storms.empty()))
        system_.checkNoIntensityFields();
    finishStormsAndChecks({});
}

}  // namespace

std::string placeText(const std::string &file, TextPosition at)
{
    if (at.line == 0)
        return file;
    if (at.column == 0)
        return fmt::format("{}:{}", file, at.line);
    return fmt::format("{}:{}:{}", file, at.line, at.column);
}

std::string ElementInput::named() const
{
    const std::int32_t id = record.id;
    const std::string shownName =
        name.empty() ? std::string() : fmt::format(" {}", quotedExcerpt(name));
    if (place.entry != 0)
        return fmt::format("element {}{} (entry {} of \"elements\")", id, shownName, place.entry);
    return fmt::format("element {}{}", id, shownName);
}

std::string ElementInput::label() const
{
    const std::string at = place.file ? placeText(*place.file, place.at) : std::string("(no file)");
    return fmt::format("{}: {}", at, named());
}

std::string ElementInput::where() const
{
    if (place.entry != 0)
        return fmt::format("entry {} of \"elements\", line {}", place.entry, place.at.line);
    return fmt::format("line {}", place.at.line);
}

MessageParts ElementInput::parts(std::string_view field) const
{
    MessageParts parts = partsIn(place.file ? *place.file : std::string("(no file)"), place.at.line,
                                 place.at.column, std::string(field));
    parts.elementId = record.id;
    parts.elementName = name;
    return parts;
}

Project parseProject(ByteSource &source, ByteSource *elementsCsv, const CsvOpener &openCsv,
                     const RainfallOpener &openRainfall)
{
    ScannedJson text(source);
    const JsonContext json(text);
    Project project;
    RootSection root(json, project, Keys::ofFile, elementsCsv);
    TopSection top(json, root);
    SectionEvents events(json, top);
    try {
        readSections(json, events);
        if (!events.finished())
            json.fail(text.here(), {}, "the project ends before its closing '}'");
        root.finishFile(openCsv, openRainfall);
    } catch (const std::bad_alloc &) {
        throw outOfMemory(json);
    }
    return project;
}

void applyProjectKeys(Project &project, ByteSource &keys)
{
    // Read into a copy of all but the elements, so that a refused change leaves the project as
    // it was.
    Project changed;
    changed.title = project.title;
    changed.info = project.info;
    changed.checks = project.checks;
    changed.system = project.system;
    changed.storms = project.storms;
    ScannedJson text(keys);
    const JsonContext json(text);
    RootSection root(json, changed, Keys::ofChange, nullptr);
    TopSection top(json, root);
    SectionEvents events(json, top);
    try {
        readSections(json, events);
        if (!events.finished())
            json.fail(text.here(), {}, "the change ends before its closing '}'");
        root.finishChange();
    } catch (const std::bad_alloc &) {
        throw outOfMemory(json);
    }
    project.title = std::move(changed.title);
    project.info = std::move(changed.info);
    project.checks = changed.checks;
    project.system = changed.system;
    project.storms = std::move(changed.storms);
}

Project loadProject(const fs::path &file, const std::optional<fs::path> &elementsCsv)
{
    InputFile project = InputFile::open(file);
    std::vector<FileId> files{project.id()};
    std::optional<InputFile> csv;
    if (elementsCsv) {
        csv.emplace(InputFile::open(*elementsCsv));
        files.push_back(csv->id());
    }
    const CsvOpener openNamedCsv = [&](const std::string &name) {
        auto named = std::make_unique<InputFile>(InputFile::openInside(
            file.parent_path(), name, fmt::format("{}: \"elementsCsv\"", project.name()),
            partsIn(project.name(), 0, 0, "elementsCsv")));
        files.push_back(named->id());
        return std::unique_ptr<ByteSource>(std::move(named));
    };
    const RainfallOpener openRainfall = [&](const std::string &name) {
        auto named = std::make_unique<InputFile>(InputFile::openInside(
            file.parent_path(), name, fmt::format("{}: \"atlas14\"", project.name()),
            partsIn(project.name(), 0, 0, "atlas14")));
        files.push_back(named->id());
        return std::unique_ptr<ByteSource>(std::move(named));
    };
    Project p = parseProject(project, csv ? &*csv : nullptr, openNamedCsv, openRainfall);
    p.files = std::move(files);
    return p;
}

}  // namespace zev::cli
