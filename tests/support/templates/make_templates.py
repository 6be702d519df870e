#!/usr/bin/env python3
"""Writes the shared test templates (sheet1.mb, sheet2.mb, rollcall.mb, sheet3_200.mb, sheet3_300.mb,
kwzy.mb).

The layouts are drawn in 150-dpi pixels on A4 (1240 x 1754) and scaled to the
template's resolution, as a template made from scans at that resolution would be.
sheet3 is two pages whose second page carries its own examinee number; its
page-number marks and group sit beside their leader, as on a sheet meant for skewed feeds. Every mark picture is stored the
way the template reader expects it: the pixel buffer bottom row first, each row
padded to a multiple of 4 bytes, in Base64. Run it again after changing a layout;
the files are committed so that the tests need no Python.
"""
import base64
import os

BASE_DPI = 150
DPI = BASE_DPI
PAGE_W, PAGE_H = 1240, 1754


def px(v):
    """A length or position of the 150-dpi layout at the current resolution."""
    return int(round(v * DPI / BASE_DPI))


def set_dpi(dpi):
    global DPI, PAGE_W, PAGE_H
    DPI = dpi
    PAGE_W, PAGE_H = round(210 / 25.4 * dpi), round(297 / 25.4 * dpi)


def stride(w):
    return (w * 8 + 31) // 32 * 4


def encode(pixels, w, h):
    s = stride(w)
    out = bytearray()
    for row in reversed(range(h)):
        line = bytes(pixels[row * w:(row + 1) * w])
        out += line + b"\x00" * (s - w)
    return base64.b64encode(bytes(out)).decode()


def box_patch(w, h, margin):
    """A solid black box with a white margin around it."""
    px = [255] * (w * h)
    for y in range(margin, h - margin):
        for x in range(margin, w - margin):
            px[y * w + x] = 0
    return px


def bars_patch(w, h, widths):
    """A printed bar pattern (check points): black and white bars of the widths given."""
    px = [255] * (w * h)
    x, black = 2, True
    for bw in widths:
        for xx in range(x, min(x + bw, w - 2)):
            if black:
                for y in range(2, h - 2):
                    px[y * w + xx] = 0
        x += bw
        black = not black
    return px


def mark(tag, idx, name, x, y, w, h, mtype, pixels, margin=None, extra=""):
    x, y = px(x), px(y)
    attrs = (f'idx="{idx}" name="{name}" x="{x}" y="{y}" width="{w}" height="{h}" '
             f'width0="{px(40)}" height0="{px(40)}" type="{mtype}" colorbits="8" binaryThrould="128" minrate="85"')
    if margin is not None:
        attrs += f' x1="{x + margin}" y1="{y + margin}" x2="{x + w - margin - 1}" y2="{y + h - margin - 1}"'
    return f'    <{tag} {attrs}{extra} img="{encode(pixels, w, h)}"/>\n'


def scaled_mark(tag, idx, name, x, y, w, h, mtype, margin, extra=""):
    """A solid box mark; x, y, w, h and margin in 150-dpi pixels."""
    w, h, m = px(w), px(h), px(margin)
    return mark(tag, idx, name, x, y, w, h, mtype, box_patch(w, h, m), m, extra)


def corner_marks():
    w, h = 40, 30
    bw, bh = PAGE_W * BASE_DPI / DPI, PAGE_H * BASE_DPI / DPI
    spots = [(1, "左上角", 50, 50), (2, "右上角", bw - 50 - w, 50),
             (3, "左下角", 50, bh - 50 - h), (4, "右下角", bw - 50 - w, bh - 50 - h)]
    return "".join(scaled_mark("mli", i, n, x, y, w, h, 1, 5) for i, n, x, y in spots)


def page_number_marks(page):
    out = scaled_mark("mli", 8, "页码前导", 520, 40, 40, 26, 1, 4)
    out += scaled_mark("mli", 7, "页码", 600 + 60 * (page - 1), 40, 30, 26, 1, 4)
    return out


def compact_page_number(page, pages):
    """A page-number leader with its page marks beside it and the page-number group
    stacked under it, so that a skewed page still shows them where the leader says."""
    out = scaled_mark("mli", 8, "页码前导", 520, 40, 40, 26, 1, 4)
    out += scaled_mark("mli", 7, "页码", 566 + 36 * (page - 1), 40, 30, 26, 1, 4)
    return out, group("PNO", 1, 520, 80, 1, pages, 2, lambda r, c: str(r + 1))


def check_point(page):
    widths = [6, 3, 3, 6, 9, 3, 3, 3, 6, 6, 3, 9, 3, 6] if page == 1 else [3, 6, 9, 3, 3, 6, 3, 9, 6, 3, 3, 6]
    w, h = px(90), px(24)
    widths = [px(bw) for bw in widths]
    return mark("chk", 1, "检查点", 760, 44, w, h, 0, bars_patch(w, h, widths), extra=' ec="1" emsg="答题卡不符"')


def strip():
    blocks = "".join(f"{px(22)},{px(300 + 48 * k)},{px(37)},{px(309 + 48 * k)},100;" for k in range(8))
    return (f'    <dwt idx="1" x="{px(14)}" y="{px(290)}" width="{px(32)}" height="{px(48 * 8 + 10)}" '
            f'direct="2" num="8" dwb="{blocks}"/>\n')


def group(name, otype, x, y, items, options, direct, texts, multi=1, cell=(24, 14), pitch=(36, 24), pad=6,
          spacechar=" "):
    """A fillType 1 group: storage rows = items (direction 1) or options (direction 2)."""
    rows, cols = (items, options) if direct == 1 else (options, items)
    x, y, pad = px(x), px(y), px(pad)
    cell, pitch = (px(cell[0]), px(cell[1])), (px(pitch[0]), px(pitch[1]))
    ax = "".join(f"{pad + pitch[0] * c},{pad + pitch[0] * c + cell[0] - 1}," for c in range(cols))
    ay = "".join(f"{pad + pitch[1] * r},{pad + pitch[1] * r + cell[1] - 1}," for r in range(rows))
    omrmap = "".join(f"{texts(r, c)}," for r in range(rows) for c in range(cols))
    dens = "0," * (rows * cols)
    densS = "255," * (rows * cols)
    w = pad * 2 + pitch[0] * (cols - 1) + cell[0]
    h = pad * 2 + pitch[1] * (rows - 1) + cell[1]
    return (f'    <omr ogname="{name}" omrType="{otype}" x="{x}" y="{y}" width="{w}" height="{h}" '
            f'direct="{direct}" onum="{cols}" inum="{rows}" fillType="1" multi="{multi}" '
            f'minoxlen="{px(16)}" maxoxlen="{px(32)}" minoylen="{px(8)}" maxoylen="{px(20)}" '
            f'mingxlen="{px(8)}" mingylen="{px(5)}" '
            f'dxotherd="20" maxd="60" dxmbd="15" spacechar="{spacechar}" '
            f'omrmap="{omrmap}" ax="{ax}" ay="{ay}" density="{dens}" densityS="{densS}"/>\n')


LETTERS = "ABCD"


def page_xml(page, pages, body, compact=False):
    out = f'  <page dpi="{DPI}" dup="1" minzoom="5" minangle="0.3" binaryThrould="0" fillType="1">\n'
    if compact:
        marks, pno = compact_page_number(page, pages)
    else:
        marks = page_number_marks(page)
        pno = group("PNO", 1, 900, 44, 1, pages, 1, lambda r, c: str(c + 1), pitch=(36, 24))
    out += corner_marks() + marks + check_point(page)
    if page == 1:
        out += strip()
    out += pno
    out += body
    out += "  </page>\n"
    return out


def sheet1_body():
    return (group("KSH", 2, 120, 160, 8, 10, 2, lambda r, c: str(r))
            + group("S#1-5", 5, 120, 480, 5, 4, 1, lambda r, c: LETTERS[c], pitch=(40, 26))
            + group("M#6-8", 6, 120, 660, 3, 4, 1, lambda r, c: LETTERS[c], multi=2, pitch=(40, 26))
            + group("QK", 7, 520, 160, 1, 1, 1, lambda r, c: "1"))


def sheet2_page2_body():
    return (group("S#9-13", 5, 120, 200, 5, 4, 1, lambda r, c: LETTERS[c], pitch=(40, 26))
            + group("M#14-15", 6, 120, 380, 2, 4, 1, lambda r, c: LETTERS[c], multi=2, pitch=(40, 26)))


def sheet3_page2_body():
    return (group("KSH", 2, 120, 160, 11, 10, 2, lambda r, c: str(r))
            + group("S#9-13", 5, 120, 480, 5, 4, 1, lambda r, c: LETTERS[c], pitch=(40, 26)))


def rollcall_body():
    """The roll-call card of a room: the subject number (kind 9) and the room number (kind 3)."""
    return (group("KM", 9, 120, 160, 2, 10, 2, lambda r, c: str(r))
            + group("SSH", 3, 320, 160, 3, 10, 2, lambda r, c: str(r)))


def homework_body(page):
    """A homework card side: the seat (kind 4) and the card's page number "zypno" on the first side,
    then one score group "F#k" per question with the scores 0, 1 and 2, on the rows where the card's
    default question geometry expects them (10 boxes on the first side, 11 on the second)."""
    out = ""
    boxes, top = (10, 192) if page == 1 else (11, 108)
    if page == 1:
        out += group("ZWH", 4, 120, 100, 2, 10, 2, lambda r, c: str(r), pitch=(30, 22))
        out += group("zypno", 11, 420, 100, 1, 10, 2, lambda r, c: str(r), pitch=(30, 22))
    for k in range(1, boxes + 1):
        out += group(f"F#{k}", 11, 640, top + 98 * (k - 1) + 10, 1, 3, 2, lambda r, c: str(r), pitch=(40, 24))
    return out


def write(name, pages, dpi=BASE_DPI, compact=False):
    set_dpi(dpi)
    xml = '<?xml version="1.0" encoding="UTF-8"?>\n'
    xml += f'<mb ver="1.0" flag="QVMB01" dup="1" dpi="{DPI}" minangle="0.3" minzoom="5" locm="0" testh="2026" kmh="01">\n'
    xml += "".join(page_xml(i + 1, len(pages), body, compact) for i, body in enumerate(pages))
    xml += "</mb>\n"
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), "w", encoding="utf-8") as f:
        f.write(xml)


write("sheet1.mb", [sheet1_body()])
write("sheet2.mb", [sheet1_body(), sheet2_page2_body()])
write("rollcall.mb", [rollcall_body()])
for dpi in (200, 300):
    write(f"sheet3_{dpi}.mb", [sheet1_body(), sheet3_page2_body()], dpi, compact=True)
set_dpi(BASE_DPI)
write("kwzy.mb", [homework_body(1), homework_body(2)])
