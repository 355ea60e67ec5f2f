#!/usr/bin/python3
"""Writes the circles and lines of a layout scratch file as a DXF drawing
with ezdxf, for comparison with the program's own DXF export.

Usage: ezdxf_write.py SCRATCH OUT.DXF   (prints the seconds spent writing)
"""
import re
import sys
import time

import ezdxf

LAYERS = {"TubeHole": "Tube_Holes", "TieRod": "Tie_Rods", "BoltHole": "Bolt_Holes",
          "BoltCircle": "Center", "TubeSheetDia": "Main", "OTL": "Main"}


def main(scratch, out):
    with open(scratch, "rb") as f:
        items = [i for i in re.split(r"[ ,\r\n]+", f.read().decode("ascii")) if i]
    start = time.perf_counter()
    doc = ezdxf.new()
    msp = doc.modelspace()
    pos = 0
    while pos < len(items):
        word = items[pos]
        pos += 1
        if word in LAYERS:
            x, y, d = (float(v.replace("D", "E")) for v in items[pos:pos + 3])
            pos += 4
            msp.add_circle((x, y), d / 2, dxfattribs={"layer": LAYERS[word]})
        elif word == "CenterLine":
            x1, y1, x2, y2 = (float(v.replace("D", "E")) for v in items[pos:pos + 4])
            pos += 5
            msp.add_line((x1, y1), (x2, y2), dxfattribs={"layer": "CENTER"})
    doc.saveas(out)
    print("%.3f" % (time.perf_counter() - start))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
