#include "session/project_session.hpp"

#include <algorithm>
#include <exception>
#include <memory>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "assistant/revised_project.hpp"
#include "base/input_file.hpp"
#include "base/output_file.hpp"
#include "base/printable.hpp"
#include "base/progress.hpp"
#include "design/project_design.hpp"
#include "design/tree_designs.hpp"
#include "drawing/profile_outputs.hpp"
#include "interchange/exchange_steps.hpp"
#include "report/report_command.hpp"
#include "results/cost_estimate.hpp"
#include "results/design_outputs.hpp"
#include "session/project_text.hpp"

namespace zev::cli {

std::string_view defaultOption(OutputKind kind)
{
    switch (kind) {
    case OutputKind::check: return "check";
    case OutputKind::table: return "the results table";
    case OutputKind::json: return "--json";
    case OutputKind::csv: return "--csv";
    case OutputKind::profileSvg: return "--svg";
    case OutputKind::profilePng: return "--png";
    case OutputKind::profileCsv: return "--csv";
    case OutputKind::reportHtml: return "--html";
    case OutputKind::reportPdf: return "--pdf";
    case OutputKind::swmm: return "--swmm";
    case OutputKind::gpkg: return "--gpkg";
    case OutputKind::geojson: return "--geojson";
    case OutputKind::project: return "the project";
    case OutputKind::suggestions: return "--suggest";
    case OutputKind::suggestionsJson: return "the suggestions";
    case OutputKind::revisedProject: return "--apply";
    case OutputKind::dxf: return "--dxf";
    case OutputKind::landxml: return "--landxml";
    case OutputKind::checksJson: return "the checks";
    case OutputKind::costJson: return "the cost estimate";
    }
    return "the output";
}

void ProjectSession::openFile(const std::filesystem::path &file,
                              const std::optional<std::filesystem::path> &elementsCsv)
{
    file_ = file;
    project_ = loadProject(file, elementsCsv);
}

void ProjectSession::openText(std::string_view text, std::string_view elements, bool hasElements,
                              const std::string &elementsName)
{
    text_ = std::string(text);
    TextSource source(text_, source_);
    TextSource csv(elements, elementsName);
    // Elements given with a project that names "elementsCsv" are that file; with one that names
    // none, they are the project's elements.
    const bool namesCsv = text_.find("\"elementsCsv\"") != std::string::npos;
    const CsvOpener openCsv = [&](const std::string &) -> std::unique_ptr<ByteSource> {
        if (!hasElements)
            throw InputError(fmt::format("{}: \"elementsCsv\" names a file, and a project read "
                                         "from memory has no folder to look in: give its "
                                         "elements with the project",
                                         source_),
                             MessageParts{source_, 0, 0, std::nullopt, "", "elementsCsv"});
        return std::make_unique<TextSource>(elements, elementsName);
    };
    project_ = parseProject(source, hasElements && !namesCsv ? &csv : nullptr, openCsv);
}

void ProjectSession::openEmpty() { project_ = Project{}; }

const Project &ProjectSession::project() const
{
    if (!project_)
        throw UsageError(fmt::format("{}: the project was refused when opened", source_));
    return *project_;
}

Project &ProjectSession::editable()
{
    project();
    changed();
    // The project no longer is the text it was read from.
    file_.clear();
    text_.clear();
    return *project_;
}

void ProjectSession::changed()
{
    order_.reset();
    stormProject_.reset();
    design_.reset();
    checks_.reset();
    assistantProject_.reset();
    assistant_.reset();
}

const NetworkOrder &ProjectSession::checked()
{
    const Project &p = project();
    if (!order_)
        order_ = checkedNetwork(p, source_, verbose_);
    return *order_;
}

const Project &ProjectSession::designed() const
{
    return stormProject_ ? *stormProject_ : *project_;
}

const DesignAttempt &ProjectSession::designAttemptRun()
{
    const NetworkOrder &order = checked();
    if (!design_) {
        // Sized for the design storm; without storms, the project as read (a copy would double
        // the host's memory).
        if (!project_->storms.empty() && !stormProject_)
            stormProject_ = storms::designStormProject(*project_);
        design_ = designAttempt(designed(), order, source_, verbose_, jobs_);
    }
    return *design_;
}

const std::vector<storms::StormRun> &ProjectSession::checkRuns()
{
    const DesignAttempt &attempt = designAttemptRun();
    if (!checks_)
        checks_ = checkStormRuns(*project_, *order_, attempt.result, source_, jobs_, verbose_);
    return *checks_;
}

void ProjectSession::design()
{
    const DesignAttempt &attempt = designAttemptRun();
    if (attempt.refusedBy)
        throw DesignError(refusalMessage(attempt, designed(), source_),
                          refusalParts(attempt, designed(), source_));
    for (const storms::StormRun &run : checkRuns())
        if (run.attempt.refusedBy)
            throw DesignError(
                fmt::format("{}: check storm {}: {}", source_,
                            quotedExcerpt(project_->storms[run.storm].name),
                            refusalMessage(run.attempt, run.project, "the check storm")),
                refusalParts(run.attempt, run.project, source_));
}

const DesignAttempt &ProjectSession::stormAttempt(std::size_t storm) const
{
    if (storm == 0 && design_)
        return *design_;
    if (storm > 0 && checks_)
        for (const storms::StormRun &run : *checks_)
            if (run.storm == storm)
                return run.attempt;
    throw UsageError(fmt::format("storm {} has not been run: design the project first", storm));
}

void ProjectSession::suggest()
{
    const NetworkOrder &order = checked();
    assistant_.reset();
    // The assistant works on the design storm's view of the project, as plain design sizes it.
    assistantProject_ = storms::designStormProject(*project_);
    assistant_ = assistant::runAssistant(*assistantProject_, order, verbose_);
    if (assistant_->run.stoppedAtLimit)
        throw DesignError(fmt::format("{}: {}", source_, assistant::stoppedText(assistant_->run)));
    if (!assistant_->run.completes)
        throw DesignError(
            fmt::format("{}: no change the assistant knows lets the design complete", source_));
}

bool knownOutputKind(std::int32_t kind)
{
    switch (static_cast<OutputKind>(kind)) {
    case OutputKind::check:
    case OutputKind::table:
    case OutputKind::json:
    case OutputKind::csv:
    case OutputKind::profileSvg:
    case OutputKind::profilePng:
    case OutputKind::profileCsv:
    case OutputKind::reportHtml:
    case OutputKind::reportPdf:
    case OutputKind::swmm:
    case OutputKind::gpkg:
    case OutputKind::geojson:
    case OutputKind::project:
    case OutputKind::suggestions:
    case OutputKind::suggestionsJson:
    case OutputKind::revisedProject:
    case OutputKind::dxf:
    case OutputKind::landxml:
    case OutputKind::checksJson:
    case OutputKind::costJson: return true;
    }
    return false;
}

void ProjectSession::addOutput(OutputKind kind, std::optional<std::string> path, std::string option)
{
    outputs_.push_back({kind, std::move(path), std::move(option)});
}

void ProjectSession::setProfile(std::optional<std::string> from, PlotSize size)
{
    profileFrom_ = std::move(from);
    profileSize_ = size;
}

void ProjectSession::keepOutput(std::string bytes)
{
    written_ = {std::move(bytes)};
    inMemory_ = {true};
}

void ProjectSession::keepOutputs(std::vector<std::string> outputs)
{
    written_ = std::move(outputs);
    inMemory_.assign(written_.size(), true);
}

const std::string &ProjectSession::output(std::size_t index) const
{
    if (index >= written_.size() || !inMemory_[index])
        throw UsageError(
            fmt::format("output {}: no output of the last write went to memory there", index));
    return written_[index];
}

namespace {

bool premade(OutputKind kind)
{
    switch (kind) {
    case OutputKind::swmm:
    case OutputKind::gpkg:
    case OutputKind::geojson:
    case OutputKind::revisedProject: return false;
    default: return true;
    }
}

bool needsDesign(OutputKind kind)
{
    switch (kind) {
    case OutputKind::check:
    case OutputKind::project:
    case OutputKind::suggestions:
    case OutputKind::suggestionsJson:
    case OutputKind::revisedProject: return false;
    default: return true;
    }
}

bool isProfile(OutputKind kind)
{
    return kind == OutputKind::profileSvg || kind == OutputKind::profilePng ||
           kind == OutputKind::profileCsv;
}

bool isAssistant(OutputKind kind)
{
    return kind == OutputKind::suggestions || kind == OutputKind::suggestionsJson ||
           kind == OutputKind::revisedProject;
}

}  // namespace

struct ProjectSession::DesignedFiles {
    OutputFile *reportHtml, *reportPdf, *json, *csv, *table, *profileSvg, *profilePng, *profileCsv,
        *checksJson, *costJson;
    const ExportTargets *exports;  // none: no export asked for
};

void ProjectSession::writeDesigned(const DesignedFiles &files, const Project &p,
                                   const Project &designed, const NetworkOrder &order,
                                   const DesignAttempt &attempt,
                                   const std::vector<storms::StormRun> &checks, std::size_t start)
{
    Progress progress(verbose_);
    if (files.reportHtml || files.reportPdf) {
        progress.stage("writing the report");
        reporting::writeReport({files.reportHtml, files.reportPdf}, p, designed, order, attempt,
                               checks, source_);
    }
    progress.stage("writing the results");
    if (files.json || files.csv || files.table || files.checksJson)
        writeDesignOutputs({files.json, files.csv, files.table, files.checksJson}, p, designed,
                           order, attempt.result, checks, source_);
    if (OutputFile *out = files.costJson) {
        const nlohmann::ordered_json cost = {
            {"cost", costEstimate(p, order, attempt.result.records)}};
        out->write(cost.dump(2) + "\n");
        out->commit();
    }
    OutputFile *svg = files.profileSvg;
    OutputFile *png = files.profilePng;
    OutputFile *csv = files.profileCsv;
    if (svg || png) {
        const Profile profile = stormProfile(start, p, order, attempt.result, checks);
        if (svg)
            writeProfileSvg(profile, *svg, profileSize_);
        if (png)
            writeProfilePng(profile, *png, profileSize_);
    }
    if (csv)
        writeProfileCsv(*csv, start, p, order, attempt.result);
    for (OutputFile *out : {svg, png, csv})
        if (out)
            out->commit();
    if (files.exports) {
        progress.stage("writing the exports");
        ExportTargets exports = *files.exports;
        if (exports.dxf || exports.landxml)
            exports.checks = &checks;  // the drawings show each check storm's water
        writeExports(exports, p, order, attempt.result, source_);
    }
    progress.done();
}

void ProjectSession::write()
{
    const std::vector<RequestedOutput> asked = std::move(outputs_);
    outputs_.clear();
    written_.assign(asked.size(), std::string());
    inMemory_.assign(asked.size(), false);
    const Project &p = project();
    const NetworkOrder &order = checked();
    const auto any = [&](bool (*test)(OutputKind)) {
        return std::any_of(asked.begin(), asked.end(),
                           [&](const RequestedOutput &out) { return test(out.kind); });
    };

    // First refused, before anything is written: the path of a profile, outputs that name an
    // input or one file, GIS layers not to a file, the assistant's outputs without its run.
    const std::size_t start = any(isProfile) ? profileStart(p, order, profileFrom_) : 0;
    std::vector<NamedOutput> named;
    for (const RequestedOutput &out : asked)
        if (out.path)
            named.push_back({out.option, *out.path});
    checkOutputsDistinct(named, p.files);
    // The assistant's session writes its account and the revised project; a design's own outputs
    // would be those of the project as given, which the assistant has just shown refused.
    for (const RequestedOutput &out : asked)
        if (any(isAssistant) && (out.kind == OutputKind::json || out.kind == OutputKind::csv))
            throw UsageError(
                fmt::format("{}: not written with the assistant's outputs (--suggest): "
                            "write the revised project with --apply FILE, then "
                            "`zev design FILE {} ...`",
                            out.option, out.option));
    for (const RequestedOutput &out : asked)
        if (out.kind == OutputKind::gpkg || out.kind == OutputKind::geojson)
            checkGisTargets(out.path, !out.path, out.option.c_str());
    if (any(isAssistant) && !assistant_)
        throw UsageError("the assistant's outputs need its run first (zev_project_suggest)");

    // Made before the design, so that an output that cannot be written is known before a long
    // run.
    std::vector<std::optional<OutputFile>> files(asked.size());
    for (std::size_t i = 0; i < asked.size(); ++i) {
        inMemory_[i] = !asked[i].path;
        if (!premade(asked[i].kind))
            continue;
        files[i].emplace(asked[i].path ? OutputFile::create(*asked[i].path, asked[i].option)
                                       : OutputFile::memory(written_[i], asked[i].option));
    }
    const auto file = [&](OutputKind kind) -> OutputFile * {
        for (std::size_t i = 0; i < asked.size(); ++i)
            if (asked[i].kind == kind && files[i])
                return &*files[i];
        return nullptr;
    };
    const auto memoryOf = [&](OutputKind kind) -> std::string * {
        for (std::size_t i = 0; i < asked.size(); ++i)
            if (asked[i].kind == kind && !asked[i].path)
                return &written_[i];
        return nullptr;
    };

    if (OutputFile *out = file(OutputKind::check)) {
        out->write(checkLine(p, order, source_));
        out->commit();
    }
    if (any(needsDesign)) {
        const DesignAttempt &attempt = designAttemptRun();
        ExportTargets exports;
        bool exporting = false;
        for (const RequestedOutput &out : asked) {
            if (out.kind == OutputKind::swmm) {
                exports.swmm = out.path;
                exports.swmmMemory = memoryOf(OutputKind::swmm);
                exports.swmmOption = out.option;
                exporting = true;
            } else if (out.kind == OutputKind::gpkg) {
                exports.gpkg = out.path;
                exporting = true;
            } else if (out.kind == OutputKind::geojson) {
                exports.geojson = out.path;
                exporting = true;
            }
        }
        exports.dxf = file(OutputKind::dxf);
        exports.landxml = file(OutputKind::landxml);
        if (exports.dxf || exports.landxml)
            exporting = true;
        const DesignedFiles outs{file(OutputKind::reportHtml),  file(OutputKind::reportPdf),
                                 file(OutputKind::json),        file(OutputKind::csv),
                                 file(OutputKind::table),       file(OutputKind::profileSvg),
                                 file(OutputKind::profilePng),  file(OutputKind::profileCsv),
                                 file(OutputKind::checksJson),  file(OutputKind::costJson),
                                 exporting ? &exports : nullptr};
        // Of several trees, those that passed are designed and shown as a project of their own;
        // the refusal of the others follows.
        const bool somePassed =
            attempt.refusedBy && attempt.refusedTrees.size() < attempt.treeCount;
        if (somePassed && !attempt.refusedTrees.empty()) {
            const PassingTrees part = passingTrees(designed(), order, attempt);
            const Project read = sameTrees(p, part);
            const bool profileShown = !any(isProfile) || part.index[start] != noParent;
            if (!profileShown)
                throw DesignError(refusalMessage(attempt, designed(), source_),
                                  refusalParts(attempt, designed(), source_));
            const std::vector<storms::StormRun> checks =
                checkStormRuns(read, part.order, part.attempt.result, source_, jobs_, verbose_);
            writeDesigned(outs, read, part.project, part.order, part.attempt, checks,
                          any(isProfile) ? part.index[start] : 0);
            throw DesignError(refusalMessage(attempt, designed(), source_),
                              refusalParts(attempt, designed(), source_));
        }
        if (outs.reportHtml || outs.reportPdf) {
            static const std::vector<storms::StormRun> none;
            const std::vector<storms::StormRun> &checks = attempt.refusedBy ? none : checkRuns();
            Progress progress(verbose_);
            progress.stage("writing the report");
            reporting::writeReport({outs.reportHtml, outs.reportPdf}, p, designed(), order, attempt,
                                   checks, source_);
            progress.done();
            if (attempt.refusedBy)
                throw DesignError(
                    fmt::format("{} (the report shows where)", refusalMessage(attempt, p, source_)),
                    refusalParts(attempt, p, source_));
        }
        if (attempt.refusedBy)
            throw DesignError(refusalMessage(attempt, designed(), source_),
                              refusalParts(attempt, designed(), source_));
        writeDesigned({nullptr, nullptr, outs.json, outs.csv, outs.table, outs.profileSvg,
                       outs.profilePng, outs.profileCsv, outs.checksJson, outs.costJson,
                       outs.exports},
                      p, designed(), order, attempt, checkRuns(), start);
    }
    if (any(isAssistant)) {
        const assistant::AssistantRun &run = *assistant_;
        // The account first, as the engineer reads it; a failed standard output is reported
        // once the revised project is in place.
        std::exception_ptr accountFailure;
        if (OutputFile *out = file(OutputKind::suggestions)) {
            try {
                out->write(assistant::suggestionsText(*assistantProject_, order, run));
                out->commit();
            } catch (const OutputError &) {
                accountFailure = std::current_exception();
            }
        }
        if (OutputFile *out = file(OutputKind::suggestionsJson)) {
            out->write(assistant::suggestionsJson(*assistantProject_, run));
            out->commit();
        }
        for (std::size_t i = 0; i < asked.size(); ++i)
            if (asked[i].kind == OutputKind::revisedProject &&
                (run.run.completes || run.run.stoppedAtLimit)) {
                const nlohmann::ordered_json revised =
                    !file_.empty()
                        ? assistant::revisedProjectJson(file_, *assistantProject_, run.run.revised)
                        : assistant::revisedProjectJson(projectJson(p, text_), *assistantProject_,
                                                        run.run.revised);
                OutputFile out = asked[i].path ? OutputFile::create(*asked[i].path, asked[i].option)
                                               : OutputFile::memory(written_[i], asked[i].option);
                out.write(revised.dump(2));
                out.write("\n");
                out.commit();
            }
        if (accountFailure)
            std::rethrow_exception(accountFailure);
    }
    if (OutputFile *out = file(OutputKind::project)) {
        out->write(projectJson(p, file_.empty() ? text_ : std::string()).dump(2));
        out->write("\n");
        out->commit();
    }
}

}  // namespace zev::cli
