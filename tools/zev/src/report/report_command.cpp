#include "report/report_command.hpp"

#include "report/design_report.hpp"
#include "report/html_report.hpp"
#include "report/pdf_report.hpp"

namespace zev::cli::reporting {

void writeReport(const ReportOutputs &files, const Project &project, const Project &designed,
                 const NetworkOrder &order, const DesignAttempt &attempt,
                 const std::vector<storms::StormRun> &checks, const std::string &source)
{
    const Document document = designReport(designed, order, attempt, source, project, checks);
    if (files.html) {
        files.html->write(htmlReport(document));
        files.html->commit();
    }
    if (files.pdf) {
        writePdfReport(document, *files.pdf);
        files.pdf->commit();
    }
}

}  // namespace zev::cli::reporting
