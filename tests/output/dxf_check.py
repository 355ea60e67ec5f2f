#!/usr/bin/python3
"""Checks DXF drawings with a real DXF reader (ezdxf).

Usage: dxf_check.py SCRATCH DXF [SCRATCH DXF ...]

For each pair: the drawing must read without recovery, its audit must report
no error, its layer and linetype tables must hold what the drawing promises,
and its entities must match, in order, the records of the layout scratch file
(parsed here on their own): type, layer, centre, radius, line ends.
Exit 0 when every pair passes; otherwise the reasons on standard output.
"""
import math
import re
import sys

import struct

import ezdxf

CIRCLE_LAYERS = {
    "TubeHole": "Tube_Holes",
    "TieRod": "Tie_Rods",
    "BoltHole": "Bolt_Holes",
    "BoltCircle": "Center",
    "TubeSheetDia": "Main",
    "OTL": "Main",
}

LAYERS = {  # name: (colour, linetype)
    "0": (7, "CONTINUOUS"),
    "MAIN": (7, "CONTINUOUS"),
    "TIE_RODS": (1, "CONTINUOUS"),
    "BOLT_HOLES": (1, "CONTINUOUS"),
    "TUBE_HOLES": (5, "CONTINUOUS"),
    "CENTER": (2, "CENTER"),
}


def number(item):
    """A number item of the scratch file (exponent letter D or E)."""
    return float(item.replace("D", "E").replace("d", "e"))


def scratch_records(path):
    """The records of a scratch file: (keyword, numbers). Items end at a
    blank, a comma or a line end; keywords of other kinds are skipped alone."""
    with open(path, "rb") as f:
        text = f.read().split(b"\x1a")[0].decode("ascii")
    # A keyword runs up to its comma; numbers are the items between.
    items = [i for i in re.split(r"[ ,\r\n]+", text) if i]
    records = []
    pos = 0
    while pos < len(items):
        word = items[pos]
        pos += 1
        if word in CIRCLE_LAYERS:
            x, y, d, _colour = map(number, items[pos:pos + 4])
            pos += 4
            records.append((word, x, y, d))
        elif word == "CenterLine":
            x1, y1, x2, y2, _colour = map(number, items[pos:pos + 5])
            pos += 5
            records.append((word, x1, y1, x2, y2))
    return records


def single(value):
    """The value rounded to single precision."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def seven_digits(value):
    return float("%.7g" % value) if value else 0.0


def check_pair(scratch, dxf):
    problems = []
    try:
        doc = ezdxf.readfile(dxf)
    except Exception as e:  # the reader's own message is the finding
        return ["%s: ezdxf refuses it: %s: %s" % (dxf, type(e).__name__, e)]
    auditor = doc.audit()
    for err in auditor.errors:
        problems.append("%s: audit error %s: %s" % (dxf, err.code, err.message))

    for name, (colour, linetype) in LAYERS.items():
        if not doc.layers.has_entry(name):
            problems.append("%s: no layer %s" % (dxf, name))
            continue
        layer = doc.layers.get(name)
        if layer.color != colour or layer.dxf.linetype.upper() != linetype:
            problems.append("%s: layer %s has colour %s, linetype %s" %
                            (dxf, name, layer.color, layer.dxf.linetype))
    center = doc.linetypes.get("CENTER")
    if center is None:
        problems.append("%s: no linetype CENTER" % dxf)
    else:
        tags = [(t.code, t.value) for t in center.pattern_tags.tags]
        if tags != [(72, 65), (73, 4), (40, 2.0), (49, 1.25), (49, -0.25), (49, 0.25), (49, -0.25)]:
            problems.append("%s: CENTER pattern %s" % (dxf, tags))

    entities = list(doc.modelspace())
    expected = scratch_records(scratch)
    if len(entities) != len(expected):
        problems.append("%s: %d entities for %d records" % (dxf, len(entities), len(expected)))
    for index, (entity, record) in enumerate(zip(entities, expected)):
        where = "%s: entity %d" % (dxf, index + 1)
        kind = record[0]
        if kind == "CenterLine":
            _, x1, y1, x2, y2 = record
            if entity.dxftype() != "LINE" or entity.dxf.layer != "CENTER":
                problems.append("%s: %s on %s for a centre line" % (where, entity.dxftype(), entity.dxf.layer))
                continue
            got = (entity.dxf.start.x, entity.dxf.start.y, entity.dxf.start.z,
                   entity.dxf.end.x, entity.dxf.end.y, entity.dxf.end.z)
            if got != (x1, y1, 0.0, x2, y2, 0.0):
                problems.append("%s: line %s for %s" % (where, got, record[1:]))
        else:
            _, x, y, d = record
            if entity.dxftype() != "CIRCLE" or entity.dxf.layer != CIRCLE_LAYERS[kind]:
                problems.append("%s: %s on %s for %s" % (where, entity.dxftype(), entity.dxf.layer, kind))
                continue
            c = entity.dxf.center
            radius = seven_digits(single(single(d) / 2))
            if (c.x, c.y, c.z) != (x, y, 0.0) or not math.isclose(entity.dxf.radius, radius, rel_tol=1e-9):
                problems.append("%s: circle (%r, %r, %r) r %r for %s (%r, %r) d %r" %
                                (where, c.x, c.y, c.z, entity.dxf.radius, kind, x, y, d))
        if len(problems) > 20:
            problems.append("...")
            break
    return problems


def main(args):
    if len(args) < 2 or len(args) % 2:
        print(__doc__)
        return 2
    problems = []
    for i in range(0, len(args), 2):
        problems += check_pair(args[i], args[i + 1])
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
