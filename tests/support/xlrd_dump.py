#!/usr/bin/python3
"""Prints every sheet of a workbook as xlrd reads it, for the tests to compare.

One line "[name]" per sheet, then one line per row: the cells joined by tabs, trailing
empty cells dropped, with backslash, tab and line break escaped as \\, \\t and \\n.
A number cell is shown as "#" and the number, so that it never passes for text.
"""
import sys

import xlrd


def text(value):
    if isinstance(value, float):
        value = "#" + repr(value)
    return str(value).replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def main(path):
    book = xlrd.open_workbook(path)
    out = []
    for sheet in book.sheets():
        out.append("[" + sheet.name + "]")
        for r in range(sheet.nrows):
            cells = [text(v) for v in sheet.row_values(r)]
            while cells and cells[-1] == "":
                cells.pop()
            out.append("\t".join(cells))
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv[1])
