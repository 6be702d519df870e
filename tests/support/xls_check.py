#!/usr/bin/python3
"""Prints what a test compares between two versions of an .xls workbook, in sections.

  xls_check.py records PATH   the records of the file, with readers that share no code with ours:
      "== globals ==": every workbook-globals record, one per line in hex, except those that
      change with the sheets (sheet entries, shared strings, their index, the own-book SUPBOOK,
      the sheet ids); "== sheet NAME ==": the sheet's records from BOF to EOF in hex, with the
      stream positions of its row index counted from its BOF; "== stream NAME ==": every other
      stream of the container in hex.
  xls_check.py cells PATH     every cell as xlrd reads it: "== NAME ==", then one line per cell:
      row, column, cell type, value, number format.
  xls_check.py gnumeric PATH  the workbook as ssconvert reads it (its own XML form): "== NAME ==",
      then the sheet's styles and cells, formulas included.
"""
import gzip
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import xlrd
import xlrd.compdoc

CHANGING = {0x0085, 0x00FC, 0x00FF, 0x01AE, 0x013D}


def records(data, pos):
    depth = 0
    while pos + 4 <= len(data):
        kind, size = struct.unpack_from("<HH", data, pos)
        yield kind, pos, data[pos + 4:pos + 4 + size]
        if kind == 0x0809:
            depth += 1
        elif kind == 0x000A:
            depth -= 1
            if depth == 0:
                return
        pos += 4 + size


def dump_records(path):
    doc = xlrd.compdoc.CompDoc(open(path, "rb").read(), logfile=open(os.devnull, "w"))
    book = doc.get_named_stream("Workbook")
    out = ["== globals =="]
    sheets = []
    previous = None
    for kind, _, body in records(book, 0):
        if kind == 0x0085:
            offset, _, _, count, wide = struct.unpack_from("<IBBBB", body, 0)
            name = body[8:8 + count * (2 if wide else 1)].decode("utf-16-le" if wide else "latin-1")
            sheets.append((name, offset))
        if kind in CHANGING or (kind == 0x003C and previous in CHANGING):
            previous = kind if kind != 0x003C else previous
            continue
        previous = kind
        out.append("%04x %s" % (kind, body.hex()))
    for name, start in sheets:
        out.append("== sheet %s ==" % name)
        for kind, pos, body in records(book, start):
            if kind == 0x020B:
                fields = list(struct.unpack_from("<%dI" % (len(body) // 4), body, 0))
                for i in range(3, len(fields)):
                    if fields[i]:
                        fields[i] -= start
                body = struct.pack("<%dI" % len(fields), *fields)
            out.append("%04x %s" % (kind, body.hex()))
    for entry in doc.dirlist:
        if entry.etype == 2 and entry.name != "Workbook":
            out.append("== stream %s ==" % entry.name)
            out.append(doc.get_named_stream(entry.name).hex())
    return out


def dump_cells(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    out = []
    for sheet in book.sheets():
        out.append("== %s ==" % sheet.name)
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
                out.append("%d %d %d %r %s" % (r, c, cell.ctype, cell.value, fmt))
    return out


def dump_gnumeric(path):
    tool = shutil.which("ssconvert")
    if not tool:
        raise SystemExit("ssconvert is not installed (scripts/setup.sh installs gnumeric)")
    with tempfile.TemporaryDirectory() as folder:
        target = os.path.join(folder, "book.gnumeric")
        subprocess.run([tool, "-T", "Gnumeric_XmlIO:sax", path, target], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        text = gzip.open(target).read().decode("utf-8")
    out = []
    for part in text.split("<gnm:Sheet ")[1:]:
        name = part.split("<gnm:Name>", 1)[1].split("</gnm:Name>", 1)[0]
        out.append("== %s ==" % name)
        for tag in ("Styles", "Cells", "MergedRegions"):
            if "<gnm:%s>" % tag in part:
                out.append(part.split("<gnm:%s>" % tag, 1)[1].split("</gnm:%s>" % tag, 1)[0].strip())
    return out


def main(mode, path):
    lines = {"records": dump_records, "cells": dump_cells, "gnumeric": dump_gnumeric}[mode](path)
    sys.stdout.buffer.write(("\n".join(lines) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
