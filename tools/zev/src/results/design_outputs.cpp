#include "results/design_outputs.hpp"

#include <algorithm>
#include <exception>
#include <functional>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "base/printable.hpp"
#include "base/run_together.hpp"
#include "results/design_checks.hpp"
#include "results/records_json.hpp"
#include "results/results_table.hpp"
#include "results/storm_tables.hpp"

namespace zev::cli {

void writeDesignOutputs(const DesignOutputFiles &files, const Project &project,
                        const Project &designed, const NetworkOrder &order,
                        const DesignResult &result, const std::vector<storms::StormRun> &checks,
                        const std::string &source)
{
    std::vector<StormRecords> checkRecords;
    for (const storms::StormRun &run : checks) {
        const Storm &storm = project.storms[run.storm];
        checkRecords.push_back({storm.name, storm.returnPeriod, &run.attempt.result});
    }
    const auto refusedCheck = std::find_if(checks.begin(), checks.end(), [](const auto &run) {
        return run.attempt.refusedBy.has_value();
    });
    const bool checksPass = refusedCheck == checks.end();
    if (files.json && checksPass) {
        checkRepresentableInJson(*files.json, project, result);
        for (const storms::StormRun &run : checks)
            checkRepresentableInJson(*files.json, project, run.attempt.result);
    }
    // The findings of the design storm, then each check storm's freeboard.
    std::vector<Finding> findings = designChecks(designed, order, result, project.checks);
    if (checksPass)
        for (const storms::StormRun &run : checks) {
            const std::vector<Finding> storm =
                stormChecks(designed, order, run.attempt.result, project.checks,
                            project.storms[run.storm].name);
            findings.insert(findings.end(), storm.begin(), storm.end());
        }
    // After a refused check storm only the table is shown.
    std::vector<std::function<void()>> writes;
    if (files.json && checksPass)
        writes.emplace_back([&] {
            writeRecordsJson(*files.json, designed, order, result, checkRecords, findings);
        });
    if (files.checks && checksPass)
        writes.emplace_back([&] {
            files.checks->write(
                fmt::format("{{\n  \"checks\": {}\n}}\n", findingsJson(designed, findings, 2)));
        });
    if (files.csv && checksPass)
        writes.emplace_back([&] { writeResultsCsv(*files.csv, project, order, result); });
    std::exception_ptr tableFailure;
    if (files.table)
        writes.emplace_back([&] {
            try {
                OutputFile &out = *files.table;
                printResultsTable(out, designed, order, result);
                if (!project.storms.empty())
                    out.write(fmt::format("\nDesign storm: {}\n",
                                          storms::stormHeading(project, {0, true, {}, {}})));
                out.write(storms::runoffCoefficientTable(project));
                for (const storms::StormRun &run : checks)
                    out.write(storms::checkStormTable(project, order, run));
                out.write(findingsText(designed, findings));
                out.commit();
            } catch (const OutputError &) {
                tableFailure = std::current_exception();
            }
        });
    runTogether(writes);
    if (files.json && checksPass)
        files.json->commit();
    if (files.csv && checksPass)
        files.csv->commit();
    if (files.checks && checksPass)
        files.checks->commit();
    if (tableFailure)
        std::rethrow_exception(tableFailure);
    if (!checksPass) {
        DesignRefusal refusal = refusalParts(refusedCheck->attempt, refusedCheck->project, source);
        throw DesignError(fmt::format("{}: check storm {}: {}", source,
                                      quotedExcerpt(project.storms[refusedCheck->storm].name),
                                      refusalMessage(refusedCheck->attempt, refusedCheck->project,
                                                     "the check storm")),
                          std::move(refusal));
    }
}

std::string checkLine(const Project &project, const NetworkOrder &order, const std::string &source)
{
    const std::size_t outfalls = order.outfalls.size();
    if (outfalls == 1)
        return fmt::format("{}: {} elements, {} sewers draining to outfall {}: ready to design\n",
                           source, project.elements.size(), project.elements.size() - 1,
                           std::int32_t{project.elements[order.outfall].record.id});
    return fmt::format("{}: {} elements, {} sewers draining to {} outfalls, each the end of a tree "
                       "designed on its own: ready to design\n",
                       source, project.elements.size(), project.elements.size() - outfalls,
                       outfalls);
}

}  // namespace zev::cli
