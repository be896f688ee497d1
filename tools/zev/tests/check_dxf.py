"""Reads a zev DXF drawing back with ezdxf: the audit clean, the AutoCAD 2000 format in feet, the
entities each layer must hold, every manhole and every sewer end where the plan puts it, and the
profile sheets' statement of their vertical exaggeration; then renders it to a PNG to look at.

    check_dxf.py drawing.dxf expected.json drawing.png
"""
import json
import sys

import ezdxf
from ezdxf import recover

TOLERANCE_FT = 1e-5  # the writer gives coordinates to a millionth of a foot


def close(a, b):
    return all(abs(p - q) <= TOLERANCE_FT for p, q in zip(a, b))


def main(drawing, expected_file, png):
    expected = json.load(open(expected_file))
    doc, auditor = recover.readfile(drawing)
    faults = [f"error: {e.message}" for e in auditor.errors]
    faults += [f"fixed on reading: {f.message}" for f in auditor.fixes]
    audit = doc.audit()
    faults += [f"audit: {e.message}" for e in audit.errors + audit.fixes]
    if doc.dxfversion != "AC1015":
        faults.append(f"format {doc.dxfversion}, not AC1015")
    if doc.header.get("$INSUNITS") != 2:
        faults.append(f"$INSUNITS {doc.header.get('$INSUNITS')}, not 2 (feet)")

    msp = doc.modelspace()
    count = {}
    for e in msp:
        key = (e.dxf.layer, e.dxftype())
        count[key] = count.get(key, 0) + 1
        if e.dxf.layer not in doc.layers:
            faults.append(f"{e.dxftype()} on layer {e.dxf.layer}, which the table lacks")
    for layer, types in expected["layers"].items():
        for kind, n in types.items():
            if count.get((layer, kind), 0) != n:
                faults.append(f"{layer}: {count.get((layer, kind), 0)} {kind}, expected {n}")
    storm_layers = {l for (l, _) in count if l.startswith("ZEV-PROFILE-HGL-")}
    if len(storm_layers) != expected["checkStorms"]:
        faults.append(f"check storm layers {sorted(storm_layers)}, expected {expected['checkStorms']}")

    centers = [tuple(c.dxf.center)[:2] for c in msp.query('CIRCLE[layer=="ZEV-MANHOLE"]')]
    for m in expected["manholes"]:
        if not any(close(m, c) for c in centers):
            faults.append(f"no manhole at {m}")
    ends = []
    for s in msp.query('*[layer=="ZEV-SEWER"]'):
        if s.dxftype() == "LINE":
            ends.append((tuple(s.dxf.start)[:2], tuple(s.dxf.end)[:2]))
        else:
            pts = [tuple(p)[:2] for p in s.get_points("xy")]
            ends.append((pts[0], pts[-1]))
    for a, b, c, d in expected["sewers"]:
        if not any(close((a, b), s) and close((c, d), e) for s, e in ends):
            faults.append(f"no sewer from {(a, b)} to {(c, d)}")

    # The texts as AutoCAD shows them: "%%%" is a percent sign (ezdxf knows %%c and the like, not
    # that); the \U+XXXX escapes were decoded on reading.
    texts = [t.dxf.text.replace("%%%", "%") for t in msp.query("TEXT")]
    stated = [t for t in texts if "vertical exaggeration 10x" in t]
    if len(stated) != expected["sheets"]:
        faults.append(f"{len(stated)} sheets state their vertical exaggeration, expected {expected['sheets']}")
    for name in expected["names"]:
        if name not in texts:
            faults.append(f"no label {name!r}")
    if expected["schematic"] != any("Schematic plan" in t for t in texts):
        faults.append("the plan does not say whether it is schematic")

    render(doc, png)
    for f in faults:
        print(f"{drawing}: {f}")
    return 1 if faults else 0


def render(doc, png):
    import logging

    import matplotlib

    # AutoCAD's txt font is not a system font: matplotlib falls back and would say so per text.
    logging.getLogger("matplotlib.font_manager").setLevel(logging.ERROR)

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from ezdxf.addons.drawing import Frontend, RenderContext
    from ezdxf.addons.drawing.matplotlib import MatplotlibBackend
    from ezdxf.addons.drawing.properties import LayoutProperties

    lo, hi = doc.header["$EXTMIN"], doc.header["$EXTMAX"]
    aspect = (hi[1] - lo[1]) / max(hi[0] - lo[0], 1e-9)
    fig = plt.figure(figsize=(12, max(4, min(12 * aspect, 40))))
    ax = fig.add_axes([0, 0, 1, 1])
    msp = doc.modelspace()
    paper = LayoutProperties.from_layout(msp)
    paper.set_colors("#ffffff")  # white paper: layer colour 7 draws black
    Frontend(RenderContext(doc), MatplotlibBackend(ax)).draw_layout(
        msp, finalize=True, layout_properties=paper)
    fig.savefig(png, dpi=110, facecolor="white")
    plt.close(fig)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
