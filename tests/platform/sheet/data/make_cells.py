#!/usr/bin/python3
"""Writes cells.gnumeric, from which ssconvert makes cells.xls (see README.md).

Sheet "扫描结果": an export's sheet as a user left it, with formulas whose last values are a
number, a text, a boolean and two errors. Sheet "数值": numbers that spreadsheet programs store
in short records (RK, several to a record as MULRK) and in full (NUMBER), dates and times,
booleans, an error, and formatted empty cells (BLANK, MULBLANK). Sheet "字符串": enough
different texts, some of them long, that the shared string table runs over several CONTINUE
records with strings split between them.
"""
import os
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))


def cell(row, col, value, kind=None):
    if kind is None:
        return '<gnm:Cell Row="%d" Col="%d">%s</gnm:Cell>' % (row, col, escape(value))
    return '<gnm:Cell Row="%d" Col="%d" ValueType="%d">%s</gnm:Cell>' % (row, col, kind, escape(value))


def text(row, col, value):
    return cell(row, col, value, 60)


def number(row, col, value):
    return cell(row, col, value, 40)


def style(col0, row0, col1, row1, fmt):
    return ('<gnm:StyleRegion startCol="%d" startRow="%d" endCol="%d" endRow="%d">'
            '<gnm:Style Format="%s"/></gnm:StyleRegion>' % (col0, row0, col1, row1, escape(fmt, {'"': "&quot;"})))


def sheet(name, cells, styles=(), max_col=255, max_row=65535):
    return ("<gnm:Sheet><gnm:Name>%s</gnm:Name><gnm:MaxCol>%d</gnm:MaxCol><gnm:MaxRow>%d</gnm:MaxRow>"
            "<gnm:Styles>%s</gnm:Styles><gnm:Cells>\n%s\n</gnm:Cells></gnm:Sheet>"
            % (name, max_col, max_row, "".join(styles), "\n".join(cells)))


def results():
    cells = [text(0, c, v) for c, v in enumerate(["考生号", "选择1", "选择2", "总分"])]
    rows = [("001", "A", "B", "=1+2"), ("002", "A", "C", '="甲"&"乙"'), ("003", "B", "", "=1>0"),
            ("004", "", "D", "=1/0"), ("005", "C", "A", "=NA()")]
    for r, (ksh, a, b, formula) in enumerate(rows, 1):
        cells += [text(r, 0, ksh), cell(r, 3, formula)]
        cells += [text(r, c, v) for c, v in ((1, a), (2, b)) if v]
    return sheet("扫描结果", cells, max_col=3, max_row=5)


def numbers():
    cells = [number(0, c, str(v)) for c, v in enumerate([1, 2, 3, 4, -7, 123456789])]
    cells += [number(1, c, v) for c, v in enumerate(["0.5", "1.25", "1.23", "0.1", "1e20", "-2.75"])]
    cells += [number(2, 0, "46000"), number(2, 1, "0.75"), number(2, 2, "46000.5"), number(2, 3, "1000000")]
    cells += [cell(3, 0, "TRUE", 20), cell(3, 1, "FALSE", 20), cell(3, 2, "#N/A", 50)]
    cells += [text(5, 2, "after blanks")]
    styles = [style(0, 2, 0, 2, "yyyy-mm-dd"), style(1, 2, 1, 2, "hh:mm:ss"),
              style(2, 2, 2, 2, "yyyy-mm-dd hh:mm"), style(0, 4, 3, 4, "0.00"),
              style(0, 5, 1, 5, "0.00"), style(3, 5, 5, 6, "0.00")]
    return sheet("数值", cells, styles, max_col=5, max_row=6)


def strings():
    cells = []
    for i in range(400):
        value = "第%04d行 字符串填充" % i
        if i % 50 == 7:
            value = ("长文本%04d" % i) * 25
        cells.append(text(i, 0, value))
        cells.append(text(i, 1, "text %d" % i))
    return sheet("字符串", cells, max_col=1, max_row=399)


def main():
    names = ["扫描结果", "数值", "字符串"]
    body = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">\n<gnm:SheetNameIndex>%s'
            "</gnm:SheetNameIndex>\n<gnm:Sheets>\n%s\n</gnm:Sheets>\n</gnm:Workbook>\n"
            % ("".join("<gnm:SheetName>%s</gnm:SheetName>" % n for n in names),
               "\n".join([results(), numbers(), strings()])))
    with open(os.path.join(HERE, "cells.gnumeric"), "w", encoding="utf-8") as out:
        out.write(body)


if __name__ == "__main__":
    main()
