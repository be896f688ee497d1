#include "report/report_command.hpp"

#include <optional>

#include "report/design_report.hpp"
#include "report/html_report.hpp"
#include "base/output_file.hpp"
#include "report/pdf_report.hpp"
#include "design/storms.hpp"

namespace zev::cli::reporting {

DesignAttempt writeReport(const Project &project, const NetworkOrder &order,
                          const std::string &source, const ReportFiles &files, Progress *progress)
{
    // Made before the design, so that an output that cannot be written is known before a long run.
    std::optional<OutputFile> html, pdf;
    if (!files.html.empty())
        html.emplace(OutputFile::create(files.html, "--html"));
    if (!files.pdf.empty())
        pdf.emplace(OutputFile::create(files.pdf, "--pdf"));
    std::optional<Project> stormProject;
    const Project &designed = project.storms.empty()
                                  ? project
                                  : stormProject.emplace(storms::designStormProject(project));
    DesignAttempt attempt = attemptDesign(designed, order, progress);
    std::vector<storms::StormRun> checks;
    if (!attempt.refusedBy)
        checks = storms::runCheckStorms(project, order, attempt.result);
    const Document document = designReport(designed, order, attempt, source, project, checks);
    if (html) {
        html->write(htmlReport(document));
        html->commit();
    }
    if (pdf) {
        writePdfReport(document, *pdf);
        pdf->commit();
    }
    return attempt;
}

}  // namespace zev::cli::reporting
