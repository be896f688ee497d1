#!/usr/bin/env python3
"""Checks that a profile plot was written as a well-formed SVG and a valid PNG of the given size.

usage: check_plot_files.py SVG PNG WIDTH HEIGHT

The SVG must parse as XML with an <svg> root of WIDTHpt x HEIGHTpt; the PNG must have a valid
signature, an IHDR of WIDTH x HEIGHT, intact chunk checksums and image data that decompresses to
exactly one filter byte plus one row of pixels per line.
"""
import struct
import sys
import xml.etree.ElementTree as ElementTree
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
BYTES_PER_PIXEL = {2: 3, 6: 4}  # colour types: RGB, RGBA; 8 bits per sample


def check_svg(path, width, height):
    root = ElementTree.parse(path).getroot()
    assert root.tag.endswith("svg"), f"root element is {root.tag}"
    assert root.get("width") == f"{width}pt", f"width {root.get('width')}"
    assert root.get("height") == f"{height}pt", f"height {root.get('height')}"


def png_chunks(data):
    pos = len(PNG_SIGNATURE)
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind = data[pos + 4 : pos + 8]
        body = data[pos + 8 : pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length : pos + 12 + length])
        assert zlib.crc32(kind + body) == crc, f"bad checksum in {kind!r}"
        yield kind, body
        pos += 12 + length


def check_png(path, width, height):
    with open(path, "rb") as f:
        data = f.read()
    assert data.startswith(PNG_SIGNATURE), "no PNG signature"
    chunks = list(png_chunks(data))
    assert chunks[0][0] == b"IHDR" and chunks[-1][0] == b"IEND", "IHDR or IEND missing"
    w, h, depth, colour = struct.unpack(">IIBB", chunks[0][1][:10])
    assert (w, h) == (width, height), f"PNG is {w} x {h}"
    assert depth == 8 and colour in BYTES_PER_PIXEL, f"depth {depth}, colour type {colour}"
    pixels = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    assert len(pixels) == h * (1 + w * BYTES_PER_PIXEL[colour]), "image data of the wrong size"


def main():
    svg, png, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    check_svg(svg, width, height)
    check_png(png, width, height)


if __name__ == "__main__":
    main()
