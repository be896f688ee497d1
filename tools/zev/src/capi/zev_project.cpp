// The C interface of the host library (include/zev_project.h): each function checks its
// arguments, runs one step of a ProjectSession and turns every exception into a result class and
// the message of the handle. Nothing else is here: the steps live with their features.
#include "zev_project.h"

#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "base/output_file.hpp"
#include "base/printable.hpp"
#include "compare/compare_run.hpp"
#include "design/project_design.hpp"
#include "design/worker_processes.hpp"
#include "interchange/exchange_steps.hpp"
#include "rainfall/storm_import.hpp"
#include "session/project_editing.hpp"
#include "session/project_session.hpp"
#include "session/project_text.hpp"

using zev::cli::DesignError;
using zev::cli::InputError;
using zev::cli::MessageParts;
using zev::cli::OutputError;
using zev::cli::OutputKind;
using zev::cli::ProjectSession;
using zev::cli::ResultClass;
using zev::cli::SessionMessage;
using zev::cli::UsageError;

struct ZevProject : ProjectSession {
    using ProjectSession::ProjectSession;
};

namespace {

constexpr int32_t usage = ZEV_PROJECT_USAGE;

// The message of a refusal: one line, escaped, cut at the command's length.
void refuse(ZevProject *p, ResultClass c, const char *what, MessageParts parts = {},
            std::string call = {}, int32_t code = 0) noexcept
{
    try {
        SessionMessage m;
        m.resultClass = c;
        m.text = zev::cli::printable(what, zev::cli::longestMessage);
        m.parts = std::move(parts);
        m.call = std::move(call);
        m.code = code;
        p->message = std::move(m);
    } catch (...) {
        p->message.resultClass = c;
        p->message.text.clear();  // no memory even for the message
        p->message.parts = {};
    }
}

// Runs `step` on `p`: the message cleared on success, set from the exception on a refusal.
// `stage` names what was running where memory ran out ("while designing it").
template <class Step> int32_t guarded(ZevProject *p, const char *stage, Step step) noexcept
{
    try {
        step();
        p->message = {};
        return ZEV_PROJECT_OK;
    } catch (const InputError &e) {
        refuse(p, ResultClass::inputRefused, e.what(), e.parts());
    } catch (const DesignError &e) {
        refuse(p, ResultClass::designRefused, e.what(), e.refusal().parts, e.refusal().call,
               e.refusal().code);
    } catch (const OutputError &e) {
        refuse(p, ResultClass::outputFailed, e.what());
    } catch (const UsageError &e) {
        refuse(p, ResultClass::usage, e.what());
    } catch (const std::bad_alloc &) {
        try {
            refuse(p, ResultClass::inputRefused,
                   fmt::format("{}: out of memory {}", p->source(), stage).c_str());
        } catch (...) {
            refuse(p, ResultClass::inputRefused, "out of memory");
        }
    } catch (const std::exception &e) {
        refuse(p, ResultClass::inputRefused, e.what());
    } catch (...) {
        refuse(p, ResultClass::inputRefused, "an unknown failure");
    }
    return static_cast<int32_t>(p->message.resultClass);
}

// A new handle named `source` in messages, or nullptr when there is no memory for one.
ZevProject *newHandle(const char *source) noexcept
{
    try {
        return new ZevProject(zev::cli::printable(source));
    } catch (...) {
        return nullptr;
    }
}

bool validIndex(const ZevProject *p, int32_t index)
{
    return p->hasProject() && index >= 0 &&
           static_cast<std::size_t>(index) < p->project().elements.size();
}

std::size_t stormSlots(const ZevProject *p)
{
    return std::max<std::size_t>(1, p->project().storms.size());
}

}  // namespace

extern "C" {

ZEV_PROJECT_API(int32_t)
zev_project_open(const char *path, const char *elementsCsv, ZevProject **project)
{
    if (project != nullptr)
        *project = nullptr;
    if (path == nullptr || project == nullptr)
        return usage;
    ZevProject *p = newHandle(path);
    if (p == nullptr)
        return ZEV_PROJECT_INPUT_REFUSED;
    *project = p;
    return guarded(p, "while reading it", [&] {
        p->openFile(path, elementsCsv ? std::optional<std::filesystem::path>(elementsCsv)
                                      : std::nullopt);
    });
}

ZEV_PROJECT_API(int32_t)
zev_project_open_text(const char *text, size_t length, const char *name, const char *elements,
                      size_t elementsLength, const char *elementsName, ZevProject **project)
{
    if (project != nullptr)
        *project = nullptr;
    if (project == nullptr)
        return usage;
    ZevProject *p = newHandle(name != nullptr ? name : "project");
    if (p == nullptr)
        return ZEV_PROJECT_INPUT_REFUSED;
    *project = p;
    return guarded(p, "while reading it", [&] {
        if (text == nullptr)
            return p->openEmpty();
        const std::string shownElements =
            zev::cli::printable(elementsName != nullptr ? elementsName : "elements");
        p->openText(std::string_view(text, length),
                    elements != nullptr ? std::string_view(elements, elementsLength)
                                        : std::string_view(),
                    elements != nullptr, shownElements);
    });
}

ZEV_PROJECT_API(void) zev_project_close(ZevProject *project)
{
    delete project;
}

ZEV_PROJECT_API(int32_t) zev_project_set_verbose(ZevProject *project, int32_t verbose)
{
    if (project == nullptr)
        return usage;
    project->setVerbose(verbose != 0);
    return ZEV_PROJECT_OK;
}

ZEV_PROJECT_API(int32_t) zev_project_set_jobs(ZevProject *project, int32_t jobs)
{
    if (project == nullptr || jobs < 0)
        return usage;
    project->setJobs(jobs == 0 ? zev::cli::availableCores() : static_cast<std::size_t>(jobs));
    return ZEV_PROJECT_OK;
}

ZEV_PROJECT_API(const char *) zev_project_version(void)
{
#define ZEV_PROJECT_TEXT2(x) #x
#define ZEV_PROJECT_TEXT(x) ZEV_PROJECT_TEXT2(x)
    return ZEV_PROJECT_TEXT(ZEV_PROJECT_VERSION_MAJOR) "." ZEV_PROJECT_TEXT(
        ZEV_PROJECT_VERSION_MINOR) "." ZEV_PROJECT_TEXT(ZEV_PROJECT_VERSION_PATCH);
}

ZEV_PROJECT_API(const char *) zev_project_message(const ZevProject *project)
{
    return project == nullptr ? "" : project->message.text.c_str();
}

ZEV_PROJECT_API(const char *) zev_project_message_part(const ZevProject *project, int32_t part)
{
    if (project == nullptr)
        return "";
    const SessionMessage &m = project->message;
    switch (part) {
    case ZEV_MESSAGE_FILE: return m.parts.file.c_str();
    case ZEV_MESSAGE_ELEMENT_NAME: return m.parts.elementName.c_str();
    case ZEV_MESSAGE_FIELD: return m.parts.field.c_str();
    case ZEV_MESSAGE_CALL: return m.call.c_str();
    default: return "";
    }
}

ZEV_PROJECT_API(int32_t) zev_project_message_number(const ZevProject *project, int32_t part)
{
    if (project == nullptr)
        return 0;
    const SessionMessage &m = project->message;
    const auto clamp = [](std::uint32_t v) {
        return static_cast<int32_t>(
            std::min<std::uint32_t>(v, std::numeric_limits<int32_t>::max()));
    };
    switch (part) {
    case ZEV_MESSAGE_CLASS: return static_cast<int32_t>(m.resultClass);
    case ZEV_MESSAGE_LINE: return clamp(m.parts.line);
    case ZEV_MESSAGE_COLUMN: return clamp(m.parts.column);
    case ZEV_MESSAGE_HAS_ELEMENT: return m.parts.elementId.has_value() ? 1 : 0;
    case ZEV_MESSAGE_ELEMENT_ID: return m.parts.elementId.value_or(0);
    case ZEV_MESSAGE_CODE: return m.code;
    default: return 0;
    }
}

ZEV_PROJECT_API(int32_t) zev_project_check(ZevProject *project)
{
    if (project == nullptr)
        return usage;
    return guarded(project, "while checking its network", [&] { project->checked(); });
}

ZEV_PROJECT_API(int32_t) zev_project_element_count(const ZevProject *project, int32_t *count)
{
    if (count != nullptr)
        *count = 0;
    if (project == nullptr || count == nullptr || !project->hasProject())
        return usage;
    *count = static_cast<int32_t>(project->project().elements.size());
    return ZEV_PROJECT_OK;
}

ZEV_PROJECT_API(int32_t)
zev_project_element(const ZevProject *project, int32_t index, ManholeSewer *inputs,
                    int32_t *parentId)
{
    if (inputs != nullptr)
        *inputs = ManholeSewer{};
    if (parentId != nullptr)
        *parentId = 0;
    if (project == nullptr || inputs == nullptr || parentId == nullptr ||
        !validIndex(project, index))
        return usage;
    const zev::cli::ElementInput &e = project->project().elements[static_cast<std::size_t>(index)];
    *inputs = e.record;
    *parentId = e.parent.value_or(0);
    return ZEV_PROJECT_OK;
}

ZEV_PROJECT_API(const char *) zev_project_element_text(const ZevProject *project, int32_t index)
{
    if (project == nullptr || !validIndex(project, index))
        return "";
    auto *p = const_cast<ZevProject *>(project);
    try {
        p->returnedText =
            zev::cli::elementJson(p->project().elements[static_cast<std::size_t>(index)])
                .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    } catch (...) {
        p->returnedText.clear();
    }
    return p->returnedText.c_str();
}

ZEV_PROJECT_API(int32_t) zev_project_element_index(const ZevProject *project, int32_t id,
                                                   int32_t *index)
{
    if (index != nullptr)
        *index = -1;
    if (project == nullptr || index == nullptr || !project->hasProject())
        return usage;
    auto *p = const_cast<ZevProject *>(project);
    const auto &elements = project->project().elements;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i].record.id == id) {
            *index = static_cast<int32_t>(i);
            return ZEV_PROJECT_OK;
        }
    return guarded(p, "", [&] {
        throw InputError(fmt::format("{}: no element has id {}", p->source(), id),
                         MessageParts{p->source(), 0, 0, id, "", "id"});
    });
}

ZEV_PROJECT_API(int32_t)
zev_project_add_element(ZevProject *project, const char *entry, size_t length, int32_t *index)
{
    if (index != nullptr)
        *index = -1;
    if (project == nullptr || entry == nullptr || index == nullptr || !project->hasProject())
        return usage;
    return guarded(project, "while adding an element", [&] {
        *index = static_cast<int32_t>(
            zev::cli::addElement(*project, std::string_view(entry, length)));
    });
}

ZEV_PROJECT_API(int32_t)
zev_project_set_element(ZevProject *project, int32_t index, const char *fields, size_t length)
{
    if (project == nullptr || fields == nullptr || !validIndex(project, index))
        return usage;
    return guarded(project, "while changing an element", [&] {
        zev::cli::setElement(*project, static_cast<std::size_t>(index),
                             std::string_view(fields, length));
    });
}

ZEV_PROJECT_API(int32_t) zev_project_remove_element(ZevProject *project, int32_t index)
{
    if (project == nullptr || !validIndex(project, index))
        return usage;
    return guarded(project, "while removing an element", [&] {
        zev::cli::removeElement(*project, static_cast<std::size_t>(index));
    });
}

ZEV_PROJECT_API(int32_t) zev_project_update(ZevProject *project, const char *fields, size_t length)
{
    if (project == nullptr || fields == nullptr || !project->hasProject())
        return usage;
    return guarded(project, "while changing it", [&] {
        zev::cli::updateProject(*project, std::string_view(fields, length));
    });
}

ZEV_PROJECT_API(int32_t) zev_project_system(const ZevProject *project, SystemParam *system)
{
    if (system != nullptr)
        *system = SystemParam{};
    if (project == nullptr || system == nullptr || !project->hasProject())
        return usage;
    *system = project->project().system;
    return ZEV_PROJECT_OK;
}

ZEV_PROJECT_API(int32_t) zev_project_storm_count(const ZevProject *project, int32_t *count)
{
    if (count != nullptr)
        *count = 0;
    if (project == nullptr || count == nullptr || !project->hasProject())
        return usage;
    *count = static_cast<int32_t>(project->project().storms.size());
    return ZEV_PROJECT_OK;
}

ZEV_PROJECT_API(const char *) zev_project_storm_name(const ZevProject *project, int32_t storm)
{
    if (project == nullptr || !project->hasProject() || storm < 0 ||
        static_cast<std::size_t>(storm) >= project->project().storms.size())
        return "";
    return project->project().storms[static_cast<std::size_t>(storm)].name.c_str();
}

ZEV_PROJECT_API(int32_t) zev_project_storm_return_period(const ZevProject *project, int32_t storm,
                                                         int32_t *years)
{
    if (years != nullptr)
        *years = 0;
    if (project == nullptr || years == nullptr || !project->hasProject() || storm < 0 ||
        static_cast<std::size_t>(storm) >= project->project().storms.size())
        return usage;
    *years = project->project().storms[static_cast<std::size_t>(storm)].returnPeriod;
    return ZEV_PROJECT_OK;
}

ZEV_PROJECT_API(int32_t) zev_project_design(ZevProject *project)
{
    if (project == nullptr)
        return usage;
    return guarded(project, "while designing it", [&] { project->design(); });
}

namespace {

// The storm's run, or nullptr when the arguments do not name one that has run.
const zev::cli::DesignAttempt *stormRun(const ZevProject *p, int32_t storm) noexcept
{
    try {
        if (p == nullptr || !p->hasProject() || storm < 0 ||
            static_cast<std::size_t>(storm) >= stormSlots(p))
            return nullptr;
        return &p->stormAttempt(static_cast<std::size_t>(storm));
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

ZEV_PROJECT_API(int32_t) zev_project_result(const ZevProject *project, int32_t storm,
                                            int32_t index, ManholeSewer *record)
{
    if (record != nullptr)
        *record = ManholeSewer{};
    const zev::cli::DesignAttempt *run = stormRun(project, storm);
    if (run == nullptr || record == nullptr || index < 0 ||
        static_cast<std::size_t>(index) >= run->result.records.size())
        return usage;
    *record = run->result.records[static_cast<std::size_t>(index)];
    return ZEV_PROJECT_OK;
}

ZEV_PROJECT_API(int32_t) zev_project_result_system(const ZevProject *project, int32_t storm,
                                                   SystemParam *system)
{
    if (system != nullptr)
        *system = SystemParam{};
    const zev::cli::DesignAttempt *run = stormRun(project, storm);
    if (run == nullptr || system == nullptr)
        return usage;
    *system = run->result.system;
    return ZEV_PROJECT_OK;
}

ZEV_PROJECT_API(int32_t) zev_project_outcome(const ZevProject *project, int32_t storm,
                                             int32_t *code, int32_t *stoppedAt)
{
    if (code != nullptr)
        *code = 0;
    if (stoppedAt != nullptr)
        *stoppedAt = -1;
    const zev::cli::DesignAttempt *run = stormRun(project, storm);
    if (run == nullptr || code == nullptr || stoppedAt == nullptr)
        return usage;
    *code = run->refusedBy ? run->code : ZEV_OK;
    *stoppedAt = run->stoppedAt ? static_cast<int32_t>(*run->stoppedAt) : -1;
    return ZEV_PROJECT_OK;
}

ZEV_PROJECT_API(int32_t) zev_project_suggest(ZevProject *project)
{
    if (project == nullptr)
        return usage;
    return guarded(project, "while the assistant ran", [&] { project->suggest(); });
}

ZEV_PROJECT_API(int32_t)
zev_project_add_output(ZevProject *project, int32_t kind, const char *path, const char *option)
{
    if (project == nullptr || !zev::cli::knownOutputKind(kind))
        return usage;
    return guarded(project, "while asking for an output", [&] {
        const auto k = static_cast<OutputKind>(kind);
        project->addOutput(k, path ? std::optional<std::string>(path) : std::nullopt,
                           option ? std::string(option) : std::string(zev::cli::defaultOption(k)));
    });
}

ZEV_PROJECT_API(int32_t) zev_project_set_profile(ZevProject *project, const char *from,
                                                 int32_t width, int32_t height)
{
    constexpr int32_t largest = 10000;
    if (project == nullptr || width < 0 || height < 0 || width > largest || height > largest)
        return usage;
    return guarded(project, "while setting the profile", [&] {
        project->setProfile(from ? std::optional<std::string>(from) : std::nullopt,
                            {width == 0 ? 1600 : width, height == 0 ? 900 : height});
    });
}

ZEV_PROJECT_API(int32_t) zev_project_write(ZevProject *project)
{
    if (project == nullptr)
        return usage;
    return guarded(project, "while writing its outputs", [&] { project->write(); });
}

ZEV_PROJECT_API(int32_t) zev_project_output(const ZevProject *project, int32_t index,
                                            const char **bytes, size_t *size)
{
    if (bytes != nullptr)
        *bytes = nullptr;
    if (size != nullptr)
        *size = 0;
    if (project == nullptr || bytes == nullptr || size == nullptr || index < 0)
        return usage;
    try {
        const std::string &out = project->output(static_cast<std::size_t>(index));
        *bytes = out.data();
        *size = out.size();
        return ZEV_PROJECT_OK;
    } catch (...) {
        return usage;
    }
}

ZEV_PROJECT_API(int32_t) zev_project_compare(ZevProject *a, const char *stormA, ZevProject *b,
                                             const char *stormB, const char *path)
{
    if (a == nullptr || b == nullptr)
        return usage;
    return guarded(a, "while comparing the designs", [&] {
        const zev::cli::NetworkOrder &orderA = a->checked();
        const zev::cli::NetworkOrder &orderB = b->checked();
        const std::string text = zev::cli::compare::compareDesigns(
            {&a->project(), &orderA, a->source(), stormA ? stormA : ""},
            {&b->project(), &orderB, b->source(), stormB ? stormB : ""}, a->verbose());
        if (path == nullptr)
            return a->keepOutput(text);
        zev::cli::OutputFile out = zev::cli::OutputFile::create(path, "compare");
        out.write(text);
        out.commit();
    });
}

ZEV_PROJECT_API(int32_t) zev_project_import(const char *modelPath, const char *projectPath,
                                            ZevProject **project)
{
    if (project != nullptr)
        *project = nullptr;
    if (modelPath == nullptr || projectPath == nullptr || project == nullptr)
        return usage;
    ZevProject *p = newHandle(modelPath);
    if (p == nullptr)
        return ZEV_PROJECT_INPUT_REFUSED;
    *project = p;
    return guarded(p, "while importing it",
                   [&] { p->keepOutput(zev::cli::importModel(modelPath, projectPath)); });
}

ZEV_PROJECT_API(int32_t)
zev_project_storms_from_atlas14(const char *path, const char *returnPeriods, const char *relation,
                                const char *fitRange, const char *outputPath, ZevProject **project)
{
    if (project != nullptr)
        *project = nullptr;
    if (path == nullptr || project == nullptr)
        return usage;
    ZevProject *p = newHandle(path);
    if (p == nullptr)
        return ZEV_PROJECT_INPUT_REFUSED;
    *project = p;
    const auto given = [](const char *s) { return std::string(s != nullptr ? s : ""); };
    return guarded(p, "while reading the rainfall", [&] {
        std::string storms;
        std::string summary = zev::cli::rainfall::stormsFromAtlas14(
            path, given(returnPeriods), given(relation), given(fitRange), given(outputPath),
            storms);
        if (outputPath == nullptr)
            p->keepOutputs({std::move(summary), std::move(storms)});
        else
            p->keepOutput(std::move(summary));
    });
}

ZEV_PROJECT_API(int32_t)
zev_project_import_layers(const char *dataset, const char *manholes, const char *sewers,
                          const char *const *fieldMap, int32_t mapCount, double snapFt,
                          int32_t verbose, const char *projectPath, ZevProject **project)
{
    if (project != nullptr)
        *project = nullptr;
    if (dataset == nullptr || projectPath == nullptr || project == nullptr || mapCount < 0 ||
        (mapCount > 0 && fieldMap == nullptr))
        return usage;
    for (int32_t k = 0; k < mapCount; ++k)
        if (fieldMap[k] == nullptr)
            return usage;
    ZevProject *p = newHandle(dataset);
    if (p == nullptr)
        return ZEV_PROJECT_INPUT_REFUSED;
    *project = p;
    return guarded(p, "while importing it", [&] {
        const std::vector<std::string> map(fieldMap, fieldMap + mapCount);
        p->keepOutput(zev::cli::importGisLayers(dataset, manholes ? manholes : "",
                                                sewers ? sewers : "", map, snapFt, verbose != 0,
                                                projectPath));
    });
}

}  // extern "C"
