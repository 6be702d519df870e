#!/usr/bin/env python3
"""Writes the small seed inputs of the fuzz targets under fuzz/corpus/<target>/ from the committed
test fixtures and a few hand-made files. Run it from the repository root when a format changes."""
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")
JPEG = open(os.path.join(ROOT, "tests", "common", "data", "small.jpg"), "rb").read()
SCAN_INI = open(os.path.join(ROOT, "tests", "common", "data", "scan.ini"), "rb").read()


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def grey(w, h):
    return bytes((x * 7 + y * 13) & 0xFF for y in range(h) for x in range(w))


def info_header(w, h, bits, colours):
    stride = (w * bits + 31) // 32 * 4
    return struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, stride * h, 0, 0, colours, 0), stride


def packed_dib(w, h, bits):
    colours = 1 << bits if bits <= 8 else 0
    head, stride = info_header(w, h, bits, colours)
    table = b"".join(struct.pack("<BBBB", *(((i * 255) // max(colours - 1, 1),) * 3), 0) for i in range(colours))
    line = bytes(((x * 37) & 0xFF) for x in range(stride))
    return head + table + line * h


def bmp(dib):
    colours = struct.unpack_from("<I", dib, 32)[0]
    return b"BM" + struct.pack("<IHHI", 14 + len(dib), 0, 0, 14 + 40 + 4 * colours) + dib


def png(w, h):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    pixels = grey(w, h)
    raw = b"".join(b"\0" + pixels[y * w:(y + 1) * w] for y in range(h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def tiff(w, h):
    pixels = grey(w, h)
    entries = [(256, 3, 1, w), (257, 3, 1, h), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
               (273, 4, 1, 8), (277, 3, 1, 1), (278, 3, 1, h), (279, 4, 1, len(pixels))]
    ifd = struct.pack("<H", len(entries)) + b"".join(
        struct.pack("<HHII", tag, kind, count, value) for tag, kind, count, value in entries) + b"\0\0\0\0"
    return b"II*\0" + struct.pack("<I", 8 + len(pixels)) + pixels + ifd


def field(text):
    data = text.encode("utf-8")
    return struct.pack(">H", len(data)) + data


def scrambled(image, name, head="tqz", tail="vmk"):
    key = (head + name + tail).encode()
    body = bytes(b ^ key[i % len(key)] for i, b in enumerate(image))
    return b"[qv]" + bytes([len(name)]) + name.encode() + body


# INI files and scan.ini
put("ini_file", "scan.ini", SCAN_INI)
put("ini_file", "gb18030.ini", "[Content]\r\npch=3\r\nsss=一号考场\r\n".encode("gb18030"))
put("ini_file", "dtkmap.ini", "[DtkMap]\nksh=20123456789\nmap=;A1:1;B2:2,A\n")

# page map setting
put("page_map", "pages", "A1:1;A2:2,A;B1:3,B")
put("page_map", "odd", ":1;;X:;Y:,;A1:9,B;A1:1")

# answer texts: key, value and text for FuzzedDataProvider (strings end at "\" + one byte; the page
# count is the last byte)
put("answer_text", "definition", "1\\xS#1-3:A,B|M#4-5:1,7\\xS#1-3:ABC|M#4-5:1,2,8|X#6:2|F#7-8:3\x02")
put("answer_text", "pages", "2\\xS#1-2;M#3\\x{1}S#1-3:A,B,C|M#4-5:1,2{1}{2}S#6-7:1,2{2}\x03")
put("answer_text", "ranges", "1\\x1-2:AB|3-4:CD\\x3-4:CD|1-2:AB||5-5:E\x01")

# servlet fields: a text, numbers, a flag and a file
put("http_fields", "fields", field("成绩") + field("42") + field("-3.5") + field("true") + bytes([4, 1, 2, 3, 4]))
put("http_fields", "surrogates", field("a") + struct.pack(">H", 6) + b"\xed\xa0\xbd\xed\xb8\x80")

# BMP files, packed DIBs and the flat image form
put("dib_reader", "grey8.bmp", bmp(packed_dib(13, 5, 8)))
put("dib_reader", "mono1.bmp", bmp(packed_dib(19, 4, 1)))
put("dib_reader", "colour24.dib", packed_dib(5, 3, 24))
put("dib_reader", "grey8.dib", packed_dib(6, 2, 8))
put("dib_reader", "flat.img", b"IMG\0" + b"1.0\0" + struct.pack("<iiii", 5, 2, 8, 128) + grey(8, 2))

# encoded images
put("image_decode", "small.jpg", JPEG)
put("image_decode", "grey.png", png(9, 7))
put("image_decode", "grey.tif", tiff(6, 4))
put("image_decode", "grey8.bmp", bmp(packed_dib(13, 5, 8)))

# scrambled images: the first byte picks the examinee number the reader expects
for mode in range(4):
    put("scrambled_image", "small-%d.jpg" % mode, bytes([mode]) + scrambled(JPEG, "20123456789"))
put("scrambled_image", "grey.png", b"\x01" + scrambled(png(9, 7), "1"))

# servlet replies: one per call (the first byte picks it), result 1 and a run of small fields
for call in range(70):
    put("ws_client", "call-%02d" % call,
        bytes([call]) + field("1") + field("ok") + field("1") * 6 + field("a") + field("1") * 6)
put("ws_client", "refused", bytes([0]) + field("-1") + field("用户名或密码错误"))

# servlet replies read without a call: a login-like reply and a query reply
put("servlet_reply", "login", field("1") + field("sess") + field("u1") + field("张三") + field("1") * 8)
put("servlet_reply", "query", field("1") + field("") + field("1") + field("2") + field("2") + field("a") * 4)
