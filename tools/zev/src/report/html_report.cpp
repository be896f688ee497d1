#include "report/html_report.hpp"

#include <memory>
#include <string_view>

#include <cairo-svg.h>
#include <cairo.h>
#include <fmt/format.h>

namespace zev::cli::reporting {

namespace {

constexpr double figureWidth = 960.0;  // pt: the SVG's own size; the page scales it

constexpr const char *styleSheet = R"css(
@page { size: letter portrait; margin: 0.5in; }
@page wide { size: letter landscape; margin: 0.4in; }
@page tabloid { size: 17in 11in; margin: 0.4in; }
body { font-family: "DejaVu Sans", "Helvetica", sans-serif; font-size: 10pt; color: #1a1a1a;
       max-width: 72em; margin: 1.5em auto; padding: 0 1em; line-height: 1.35; }
h1 { font-size: 20pt; margin: 0 0 .2em; }
pre { font-family: "DejaVu Sans Mono", monospace; font-size: 8.5pt; background: #f4f4f4;
      padding: .5em .8em; overflow-x: auto; }
h2 { font-size: 14pt; border-bottom: 2px solid #1a4f9c; padding-bottom: .15em; margin-top: 1.6em; }
h3 { font-size: 11pt; margin: 1.2em 0 .3em; }
section { break-before: page; }
section:first-of-type { break-before: auto; }
section.wide { page: wide; }
section.tabloid { page: tabloid; }
nav ol { columns: 2; }
table { border-collapse: collapse; margin: .4em 0 .6em; font-size: 8.5pt; }
th, td { border: 1px solid #b8b8b8; padding: 2px 5px; vertical-align: top; }
td { white-space: nowrap; }
table.facts td { white-space: normal; }
thead th { background: #e8eef7; font-weight: bold; }
thead tr.units th { font-weight: normal; font-style: italic; background: #f3f6fb; }
td.n { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
thead { display: table-header-group; }
tr { break-inside: avoid; }
table.facts th { text-align: left; background: #f3f6fb; width: 14em; }
.scroll { overflow-x: auto; }
dl.legend { font-size: 8pt; color: #444; margin: 0 0 1.2em; display: grid;
            grid-template-columns: max-content auto; column-gap: 1em; }
dl.legend dt { font-weight: bold; }
dl.legend dd { margin: 0; }
figure { margin: 1em 0; break-inside: avoid; }
figure svg { width: 100%; height: auto; border: 1px solid #ddd; }
figcaption { font-size: 9pt; color: #333; margin-top: .3em; }
.signature { display: flex; gap: 2em; align-items: flex-end; margin: 1.5em 0; break-inside: avoid; }
.seal { width: 1.5in; height: 1.5in; border: 1px solid #1a1a1a; display: flex;
        align-items: center; justify-content: center; color: #777; font-size: 8pt; }
.signer { flex: 1; max-width: 28em; }
.signer .line { border-top: 1px solid #1a1a1a; margin-top: 3em; padding-top: .2em; font-size: 8pt;
                color: #555; }
.signer p { margin: .15em 0; }
.warning { border-left: 4px solid #c0392b; background: #fdecea; padding: .5em .8em; }
@media print { body { max-width: none; margin: 0; padding: 0; } .scroll { overflow: visible; }
               section.wide table, section.tabloid table { font-size: 7pt; } }
)css";

std::string escaped(const std::string &s)
{
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

cairo_status_t appendBytes(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void writeFacts(std::string &out, const Facts &f)
{
    out += "<table class=\"facts\">\n";
    for (const auto &[label, value] : f.rows)
        out += fmt::format("<tr><th>{}</th><td>{}</td></tr>\n", escaped(label), escaped(value));
    out += "</table>\n";
}

void writeTable(std::string &out, const Table &t)
{
    if (!t.caption.empty())
        out += fmt::format("<h3>{}</h3>\n", escaped(t.caption));
    out += "<div class=\"scroll\"><table>\n<thead>\n<tr>";
    bool anyUnit = false;
    for (const Column &c : t.columns) {
        out += fmt::format("<th>{}</th>", escaped(c.heading));
        anyUnit = anyUnit || !c.unit.empty();
    }
    out += "</tr>\n";
    if (anyUnit) {
        out += "<tr class=\"units\">";
        for (const Column &c : t.columns)
            out += fmt::format("<th>{}</th>", escaped(c.unit));
        out += "</tr>\n";
    }
    out += "</thead>\n<tbody>\n";
    for (const std::vector<std::string> &row : t.rows) {
        out += "<tr>";
        for (std::size_t k = 0; k < row.size(); ++k)
            out += fmt::format("<td{}>{}</td>", t.columns[k].number ? " class=\"n\"" : "",
                               escaped(row[k]));
        out += "</tr>\n";
    }
    out += "</tbody>\n</table></div>\n";
    if (!t.legend.empty()) {
        out += "<dl class=\"legend\">\n";
        for (const auto &[heading, meaning] : t.legend)
            out += fmt::format("<dt>{}</dt><dd>{}</dd>\n", escaped(heading), escaped(meaning));
        out += "</dl>\n";
    }
}

// The seal's square beside the signature line, with who signs under it.
void writeSignature(std::string &out, const Signature &g)
{
    out += "<div class=\"signature\">\n<div class=\"seal\">seal</div>\n<div class=\"signer\">\n"
           "<div class=\"line\">signature</div>\n";
    for (const std::string *line : {&g.engineer, &g.license, &g.firm, &g.date})
        if (!line->empty())
            out += fmt::format("<p>{}</p>\n", escaped(*line));
    out += "</div>\n</div>\n";
}

// Every id and every reference to one made unique in the document by `prefix`.
std::string withPrefixedIds(const std::string &svg, const std::string &prefix)
{
    static constexpr std::string_view marks[] = {" id=\"", "href=\"#", "url(#"};
    std::string out;
    out.reserve(svg.size() + svg.size() / 8);
    std::size_t at = 0;
    while (at < svg.size()) {
        std::size_t next = std::string::npos, length = 0;
        for (const std::string_view m : marks)
            if (const auto found = svg.find(m, at); found < next) {
                next = found;
                length = m.size();
            }
        if (next == std::string::npos) {
            out.append(svg, at, std::string::npos);
            break;
        }
        out.append(svg, at, next + length - at);
        out += prefix;
        at = next + length;
    }
    return out;
}

}  // namespace

std::string figureSvg(const Figure &figure, double width, const std::string &idPrefix)
{
    std::string svg;
    const double height = width / figure.aspect;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_svg_surface_create_for_stream(appendBytes, &svg, width, height),
        cairo_surface_destroy);
    {
        std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()),
                                                              cairo_destroy);
        figure.draw(cr.get(), width, height);
    }
    cairo_surface_finish(surface.get());
    if (const auto start = svg.find("<svg"); start != std::string::npos)
        svg.erase(0, start);
    // The page sets the size; the view box keeps the proportions.
    const std::string sizeText = fmt::format(" width=\"{:g}pt\" height=\"{:g}pt\"", width, height);
    if (const auto at = svg.find(sizeText); at != std::string::npos && at < svg.find('>'))
        svg.erase(at, sizeText.size());
    return withPrefixedIds(svg, idPrefix);
}

std::string htmlReport(const Document &d)
{
    std::string out =
        fmt::format("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                    "<title>{}</title>\n<style>{}</style>\n</head>\n<body>\n",
                    escaped(d.title), styleSheet);
    for (std::size_t k = 0; k < d.sections.size(); ++k) {
        const Section &s = d.sections[k];
        out +=
            fmt::format("<section id=\"{}\"{}>\n", s.id,
                        s.tabloid ? " class=\"tabloid\"" : (s.landscape ? " class=\"wide\"" : ""));
        if (k == 0) {
            out += fmt::format("<h1>{}</h1>\n<p>{}</p>\n", escaped(d.title), escaped(d.subject));
        } else {
            out += fmt::format("<h2>{}</h2>\n", escaped(s.title));
        }
        for (const Block &b : s.blocks) {
            if (const auto *p = std::get_if<Paragraph>(&b))
                out += fmt::format("<p{}>{}</p>\n", p->warning ? " class=\"warning\"" : "",
                                   escaped(p->text));
            else if (const auto *f = std::get_if<Facts>(&b))
                writeFacts(out, *f);
            else if (const auto *t = std::get_if<Table>(&b))
                writeTable(out, *t);
            else if (const auto *g = std::get_if<Figure>(&b))
                out += fmt::format(
                    "<figure id=\"{}\">\n{}\n<figcaption>{}</figcaption>\n</figure>\n", g->id,
                    figureSvg(*g, figureWidth, g->id + "-"), escaped(g->caption));
            else if (const auto *h = std::get_if<Heading>(&b))
                out += fmt::format("<h{0}>{1}</h{0}>\n", h->level + 2, escaped(h->text));
            else if (const auto *c = std::get_if<CodeBlock>(&b))
                out += fmt::format("<pre>{}</pre>\n", escaped(c->text));
            else if (const auto *g = std::get_if<Signature>(&b))
                writeSignature(out, *g);
        }
        if (k == 0) {
            out += "<nav>\n<h3>Contents</h3>\n<ol>\n";
            for (std::size_t j = 1; j < d.sections.size(); ++j)
                out += fmt::format("<li><a href=\"#{}\">{}</a></li>\n", d.sections[j].id,
                                   escaped(d.sections[j].title));
            out += "</ol>\n</nav>\n";
        }
        out += "</section>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}

}  // namespace zev::cli::reporting
