// The host library's drawings in the WebAssembly build: cairo and Pango have no WebAssembly build
// here, so the outputs drawn with them (the profile as SVG or PNG, the design report as HTML or
// PDF, whose figures cairo draws) are refused with a message; the web page draws its own plan and
// profile from the records. Every other output is the host library's own.
#include "base/errors.hpp"
#include "drawing/profile_plot.hpp"
#include "report/html_report.hpp"
#include "report/intensity_plot.hpp"
#include "report/pdf_report.hpp"
#include "report/plan_drawing.hpp"

namespace zev::cli {

namespace {
[[noreturn]] void refuse(const char *what)
{
    throw OutputError(std::string("this build of the host library (WebAssembly) draws no ") + what +
                      ": cairo is not part of it");
}
}  // namespace

void drawProfile(cairo_t *, const Profile &, PlotSize) { refuse("profile"); }
void writeProfileSvg(const Profile &, OutputFile &, PlotSize) { refuse("profile SVG"); }
void writeProfilePng(const Profile &, OutputFile &, PlotSize) { refuse("profile PNG"); }

namespace reporting {
std::string htmlReport(const Document &) { refuse("design report (its figures)"); }
void writePdfReport(const Document &, OutputFile &) { refuse("design report PDF"); }
double planAspect(const PlanView &) { refuse("plan of the design report"); }
void drawPlan(cairo_t *, const PlanView &, double, double) { refuse("plan"); }
void drawIntensityCurve(cairo_t *, const SystemParam &, const std::vector<DesignPoint> &, double,
                        double)
{
    refuse("intensity curve");
}
}  // namespace reporting

}  // namespace zev::cli
