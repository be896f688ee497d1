#!/usr/bin/env python3
"""The design report as its readers open it: the HTML in headless Chromium, the PDF with poppler.

usage: check_report_viewers.py ZEV PROJECT [EXPECTED_EXIT]

Writes the report of PROJECT with the zev command ZEV, then checks
- the HTML file alone: no script, nothing referenced outside the file, the computation sheet one
  table with a row for every sewer once, the structure schedule a row for every manhole, every figure (intensity curve, plan, one profile per path)
  drawn as inline SVG, each table's second heading row holding units;
- the HTML in Chromium: the DOM it builds holds the same rows and figures, a screenshot is drawn,
  and its print to PDF has landscape pages for the wide sections;
- the PDF: pdfinfo (title, page count, landscape pages, a named destination per section),
  pdftotext (each sewer's design flow and size as `zev design --csv` gives them, on the computation
  sheet), pdftoppm (the first page and a profile page render to PNG);
- the cover, in the HTML and on the PDF's first page: the license and firm the project gives, with
  the square marked "seal", and each of its revisions (number, date, description).
Exits 77, which ctest counts as skipped, when chromium or poppler-utils are missing.
"""
import csv
import html
import html.parser
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
SECTIONS = ["criteria", "sheet", "supporting", "manholes", "plan", "profiles", "checks",
            "excavation"]
TABLOID = (1224.0, 792.0)  # pt, 17 x 11 in
TOOLS = ["chromium", "pdfinfo", "pdftotext", "pdftoppm"]


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=120, **kw)


class ReportParser(html.parser.HTMLParser):
    """Collects what the checks look at: tags, references, sections, tables and figures."""

    def __init__(self):
        super().__init__()
        self.scripts = 0
        self.references = []  # every src, href and url() that the file names
        self.section = None
        self.figures = {}  # id -> number of <svg> inside
        self.figure = None
        self.tables = []  # (section, [rows of cell texts])
        self.row = None
        self.cell = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "script":
            self.scripts += 1
        for key in ("src", "href", "xlink:href", "action", "data"):
            if key in a:
                self.references.append(a[key])
        if "style" in a:
            self.references += re.findall(r"url\(([^)]*)\)", a["style"])
        if tag == "section":
            self.section = a.get("id")
        elif tag == "figure":
            self.figure = a.get("id")
            self.figures[self.figure] = 0
        elif tag == "svg" and self.figure is not None:
            self.figures[self.figure] += 1
        elif tag == "table":
            self.tables.append((self.section, []))
        elif tag == "tr":
            self.row = []
        elif tag in ("td", "th"):
            self.cell = ""

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.row is not None and self.cell is not None:
            self.row.append(self.cell.strip())
            self.cell = None
        elif tag == "tr" and self.row is not None:
            self.tables[-1][1].append(self.row)
            self.row = None
        elif tag == "figure":
            self.figure = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def parse(text):
    p = ReportParser()
    p.feed(text)
    return p


def external(ref):
    return not (ref.startswith("#") or ref.startswith("data:"))


def sewers_of(design_csv):
    """(name shown, design flow, size) per sewer, as the design table gives them."""
    with open(design_csv, newline="") as f:
        rows = list(csv.DictReader(f))
    out = []
    for r in rows:
        name = r["name"] or f"MH {r['id']}"
        out.append((name, float(r["design_flow_cfs"]), float(r["rise_in"])))
    return out


def check_html(text, sewers, refused):
    p = parse(text)
    assert p.scripts == 0, "a script in the report"
    outside = [r for r in p.references if external(r)]
    assert not outside, f"references outside the file: {outside[:5]}"
    assert not re.search(r"@import|https?://(?!www\.w3\.org/)", text), "an import or a web address"
    sheet = [rows for section, rows in p.tables if section == "sheet"]
    assert len(sheet) == 1, f"{len(sheet)} tables on the computation sheet, not one"
    for rows in sheet + [rows for section, rows in p.tables if section == "supporting"]:
        first = [r[0] for r in rows[2:]]  # below the heading and the unit rows
        assert sorted(first) == sorted(s[0] for s in sewers), f"sheet rows {first}: one per sewer"
        assert rows[1][2:] and any(u for u in rows[1][2:]), "no unit row"
    schedule = [rows for section, rows in p.tables if section == "manholes"][0]
    assert len(schedule) - 2 == len(sewers) + 1, "the structure schedule: a row per manhole"
    for heading in ("x", "y", "rim", "sump", "invert out", "inverts in", "HGL", "EGL", "freeboard"):
        assert heading in schedule[0], f"no {heading} in the structure schedule"
    for section in SECTIONS:
        assert re.search(rf'<section id="{section}"', text), f"no section {section}"
    assert p.figures.get("intensity") == 1, "no intensity-duration figure"
    assert p.figures.get("plan") == 1, "no plan"
    profiles = [f for f in p.figures if f.startswith("profile-")]
    if refused:
        assert "refused" in text
    else:
        assert profiles and all(p.figures[f] == 1 for f in profiles), "no profiles"
    return p, profiles


def check_storms(parsed, storms):
    """Each check storm (every storm after the design storm) has its water level per manhole."""
    manholes = [rows for section, rows in parsed.tables if section == "manholes"][0]
    for storm in storms[1:]:
        assert f"HGL {storm['name']}" in manholes[0], f"no water level of the check storm {storm['name']}"


def chromium_args(profile_dir):
    args = ["chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            f"--user-data-dir={profile_dir}"]
    if os.geteuid() == 0:
        args.append("--no-sandbox")
    return args


def check_in_chromium(html_file, work, parsed, profiles):
    url = pathlib.Path(html_file).resolve().as_uri()
    base = chromium_args(work / "chromium-profile")
    dom = run(base + ["--dump-dom", url])
    assert dom.returncode == 0, dom.stderr[-2000:]
    seen = parse(dom.stdout)
    assert seen.scripts == 0
    assert [len(rows) for _, rows in seen.tables] == [len(rows) for _, rows in parsed.tables], \
        "Chromium's DOM holds other tables than the file"
    assert set(seen.figures) == set(parsed.figures) and all(seen.figures.values()), "a figure missing in Chromium"
    shot = work / "report.png"
    r = run(base + ["--hide-scrollbars", "--window-size=1280,2000", f"--screenshot={shot}", url])
    assert r.returncode == 0 and shot.stat().st_size > 50_000, "no screenshot, or a blank one"
    printed = work / "printed.pdf"
    r = run(base + ["--no-pdf-header-footer", f"--print-to-pdf={printed}", url])
    assert r.returncode == 0 and printed.exists(), r.stderr[-2000:]
    sizes = page_sizes(printed)
    assert any(w > h for w, h in sizes) and any(h > w for w, h in sizes), \
        f"printed from Chromium without both portrait and landscape pages: {set(sizes)}"


def page_sizes(pdf):
    info = run(["pdfinfo", "-f", "1", "-l", "9999", str(pdf)]).stdout
    return [(float(w), float(h)) for w, h in re.findall(r"Page\s+\d+ size:\s+([\d.]+) x ([\d.]+)", info)]


def check_pdf(pdf, work, sewers, title, refused):
    info = run(["pdfinfo", str(pdf)])
    assert info.returncode == 0, info.stderr
    assert f"Title:           {title}" in info.stdout, "PDF title"
    pages = int(re.search(r"Pages:\s+(\d+)", info.stdout).group(1))
    sizes = page_sizes(pdf)
    assert len(sizes) == pages and any(w > h for w, h in sizes), "no landscape page"
    assert TABLOID in sizes, "the computation sheet, wider than letter, not on tabloid pages"
    dests = run(["pdfinfo", "-dests", str(pdf)]).stdout
    for section in SECTIONS:
        assert f'"{section}"' in dests, f"no destination for {section}"
    text = run(["pdftotext", "-layout", str(pdf), "-"]).stdout
    sheet = text[text.index("One row per sewer in drainage order"):text.index("Flows, sizes and losses")]
    for name, flow, size in sewers:
        assert name in sheet, f"{name} not on the computation sheet"
        if not refused:
            assert f"{flow:.2f}" in sheet, f"design flow {flow:.2f} of {name} not on the computation sheet"
            assert re.search(rf"(?<![\d.]){size:g}(?![\d.])", sheet), f"size {size:g} of {name}"
    if not refused:
        check_profile_pages(pdf, pages, sewers)
        check_plan_labels(pdf, pages, sewers)
    for first, last in ((1, 1), (pages, pages)):
        r = run(["pdftoppm", "-r", "50", "-png", "-f", str(first), "-l", str(last), str(pdf), str(work / "page")])
        assert r.returncode == 0, r.stderr
    rendered = list(work.glob("page*.png"))
    assert len(rendered) == 2 and all(p.stat().st_size > 2_000 for p in rendered), "pages not rendered"


MARGIN_PT = 40  # the PDF pages' margin
WORD = re.compile(r'<word xMin="([-\d.]+)" yMin="[-\d.]+" xMax="([-\d.]+)" yMax="[-\d.]+">([^<]*)</word>')


def check_profile_pages(pdf, pages, sewers):
    """Every manhole named on a profile (the profiles cover every sewer), and no word of a profile
    page, its title above all, beyond the page's margins, where the figure cuts it off."""
    named = ""
    for page in range(1, pages + 1):
        bbox = run(["pdftotext", "-bbox", "-f", str(page), "-l", str(page), str(pdf), "-"]).stdout
        if "Hydraulic profile" not in bbox.replace("</word>", " "):
            words = [m.group(3) for m in WORD.finditer(bbox)]
            if "Hydraulic" not in words:
                continue
        width = float(re.search(r'<page width="([\d.]+)"', bbox).group(1))
        words = [(float(a), float(b), w) for a, b, w in WORD.findall(bbox)]
        outside = [w for a, b, w in words if a < MARGIN_PT - 1 or b > width - MARGIN_PT + 1]
        assert not outside, f"page {page}: cut off at the margins: {outside[:6]}"
        named += run(["pdftotext", "-layout", "-f", str(page), "-l", str(page), str(pdf), "-"]).stdout
    for name, _, _ in sewers:
        assert name in named, f"{name} not named on any profile"


KEY_LINE = re.compile(r"^\d+\s+(.+?) to (.+?): .* @ .*cfs$")


def check_plan_labels(pdf, pages, sewers):
    """Every sewer identifiable on the plan: each has one label ("24 in @ 0.80%", its flow under
    it) along its line or, where none fits, a number on its line and a line of the key naming it,
    so the plan page holds one "@" per sewer, and every key line names a sewer."""
    for page in range(1, pages + 1):
        text = run(["pdftotext", "-f", str(page), "-l", str(page), str(pdf), "-"]).stdout
        if "Plan, north up" in text or "SCHEMATIC plan" in text:
            break
    else:
        raise AssertionError("no plan page")
    if "too many to label" in text:
        return
    assert text.count("@") == len(sewers), f"{text.count('@')} sewer labels on the plan for {len(sewers)} sewers"
    names = {name for name, _, _ in sewers}
    keyed = [m.group(1) for m in map(KEY_LINE.match, text.splitlines()) if m]
    assert all(k in names for k in keyed), f"key lines naming no sewer: {keyed}"
    assert len(keyed) == len(set(keyed)), f"a sewer twice in the key: {keyed}"


def check_cover(html_text, pdf, data):
    """The cover's signing and revisions, when the project gives them, in the HTML and the PDF."""
    wanted = [data[k] for k in ("license", "firm") if data.get(k)]
    if wanted:
        wanted.append("seal")
    for r in data.get("revisions", []):
        wanted += [r["number"], r["date"], r["description"]]
    if not wanted:
        return
    start = html_text.index('<section id="cover"')
    cover_html = html.unescape(html_text[start:html_text.index("</section>", start)])
    cover_pdf = " ".join(run(["pdftotext", "-f", "1", "-l", "1", str(pdf), "-"]).stdout.split())
    for w in wanted:
        assert w in cover_html, f"the HTML cover does not show {w!r}"
        assert w in cover_pdf, f"the PDF cover does not show {w!r}"


def main():
    zev, project = sys.argv[1], sys.argv[2]
    expected_exit = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        print(f"skipped: {', '.join(missing)} not installed (scripts/install-deps.sh installs them)")
        return SKIP
    with tempfile.TemporaryDirectory() as d:
        work = pathlib.Path(d)
        html_file, pdf = work / "report.html", work / "report.pdf"
        r = run([zev, "report", project, "--html", str(html_file), "--pdf", str(pdf)])
        assert r.returncode == expected_exit, f"exit {r.returncode}: {r.stderr}"
        refused = expected_exit != 0
        design = run([zev, "design", project, "--csv", str(work / "table.csv")])
        if refused:
            data = json.loads(pathlib.Path(project).read_text())
            sewers = [(e.get("name") or f"MH {e['id']}", 0.0, 0.0) for e in data["elements"] if "parent" in e]
            title = data["title"]
        else:
            assert design.returncode == 0, design.stderr
            sewers = sewers_of(work / "table.csv")
            title = design.stdout.splitlines()[0]
        text = html_file.read_text()
        parsed, profiles = check_html(text, sewers, refused)
        check_storms(parsed, json.loads(pathlib.Path(project).read_text()).get("storms", []))
        check_in_chromium(html_file, work, parsed, profiles)
        check_pdf(pdf, work, sewers, title, refused)
        check_cover(text, pdf, json.loads(pathlib.Path(project).read_text()))
    print(f"{project}: HTML and PDF report checked in Chromium and poppler")
    return 0


if __name__ == "__main__":
    sys.exit(main())
