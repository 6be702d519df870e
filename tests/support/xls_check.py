#!/usr/bin/python3
"""Prints what a test compares between two versions of an .xls workbook, in sections.

  xls_check.py records PATH   the records of the file, with readers that share no code with ours:
      "== globals ==": every workbook-globals record, one per line in hex, except those that
      change with the sheets (sheet entries, shared strings, their index, the own-book SUPBOOK,
      the sheet ids); "== sheet NAME ==": the sheet's records from BOF to EOF in hex, with the
      stream positions of its row index counted from its BOF; "== stream NAME ==": every other
      stream of the container in hex; "== string index ==": "ok" when every entry of the EXTSST
      record points at the start of its string in the shared string table (or there is none).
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


def string_starts(book, blocks):
    """(stream position, offset in its record counting the header) of every shared string."""
    starts = []
    r, p = 0, 8
    unique = struct.unpack_from("<I", book, blocks[0][0] + 8)[0]

    def block(r):
        return blocks[r][0] + 4, blocks[r][1]

    for _ in range(unique):
        base, size = block(r)
        if p == size:
            r, p = r + 1, 0
            base, size = block(r)
        starts.append((base + p, p + 4))
        count, flags = struct.unpack_from("<HB", book, base + p)
        p += 3
        skip = 0
        if flags & 8:
            skip += 4 * struct.unpack_from("<H", book, base + p)[0]
            p += 2
        if flags & 4:
            skip += struct.unpack_from("<I", book, base + p)[0]
            p += 4
        width = 2 if flags & 1 else 1
        while count:
            if p == size:
                r += 1
                base, size = block(r)
                width = 2 if book[base] & 1 else 1
                p = 1
            n = min(count, (size - p) // width)
            p += n * width
            count -= n
        while skip:
            if p == size:
                r, p = r + 1, 0
                base, size = block(r)
            n = min(skip, size - p)
            p += n
            skip -= n
    return starts


def check_string_index(book, found):
    sst = [i for i, (kind, _, _) in enumerate(found) if kind == 0x00FC]
    ext = [body for kind, _, body in found if kind == 0x00FF]
    if not ext:
        return "ok"
    blocks = [(found[sst[0]][1], len(found[sst[0]][2]))]
    for kind, pos, body in found[sst[0] + 1:]:
        if kind != 0x003C:
            break
        blocks.append((pos, len(body)))
    starts = string_starts(book, blocks)
    bucket = struct.unpack_from("<H", ext[0], 0)[0]
    entries = (len(ext[0]) - 2) // 8
    if bucket < 8 or entries != (len(starts) + bucket - 1) // bucket:
        return "%d entries of %d strings for %d strings" % (entries, bucket, len(starts))
    for b in range(entries):
        if struct.unpack_from("<IH", ext[0], 2 + 8 * b) != starts[b * bucket]:
            return "entry %d points elsewhere" % b
    return "ok"


def dump_records(path):
    doc = xlrd.compdoc.CompDoc(open(path, "rb").read(), logfile=open(os.devnull, "w"))
    book = doc.get_named_stream("Workbook")
    out = ["== globals =="]
    sheets = []
    previous = None
    found = list(records(book, 0))
    for kind, _, body in found:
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
    out += ["== string index ==", check_string_index(book, found)]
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
