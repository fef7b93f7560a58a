#!/usr/bin/env python3
"""Draws the image editor's menu glyphs and the BLOB editor's icons as 24-bit bitmaps
in resources/bitmaps. Run from the repository root after changing a picture."""
import struct
import pathlib

COLOURS = {
    'K': (0, 0, 0), 'W': (255, 255, 255), 'G': (128, 128, 128), 'L': (192, 192, 192),
    'R': (192, 0, 0), 'B': (0, 64, 160), 'N': (0, 0, 128), 'Y': (255, 224, 0),
    'O': (160, 112, 0), 'S': (120, 184, 255), 'g': (0, 128, 0),
}
MENU_BACKGROUND = (255, 0, 255)  # the bottom-left pixel: the mask colour of the menu list
BLOB_BACKGROUND = (128, 128, 0)  # olive: the mask colour of the icon list

MENU = {
    'CUT': """
................
...K.......K....
...K.......K....
...KK.....KK....
....K.....K.....
....KK...KK.....
.....K...K......
.....KK.KK......
......KKK.......
......RKR.......
....RRR.RRR.....
...R..R.R..R....
...R..R.R..R....
...R..R.R..R....
....RR...RR.....
................""",
    'COPY': """
................
.KKKKKK.........
.KWWWWKK........
.KWKKWKWK.......
.KWWWWKKKK......
.KWKKKKKKKKK....
.KWWWWKWWWWKK...
.KWKKKKWKKWKWK..
.KWWWWKWWWWKKKK.
.KKKKKKWKKKKKWK.
......KWWWWWWWK.
......KWKKKKKWK.
......KWWWWWWWK.
......KWKKKKKWK.
......KWWWWWWWK.
......KKKKKKKKK.""",
    'PASTE': """
....KKKK........
.OOKLLLLKOO.....
.OKKKKKKKKO.....
.OYYYYYYYYO.....
.OYYYYYYYYO.....
.OYYYYKKKKKKK...
.OYYYYKWWWWWKK..
.OYYYYKWKKKWKWK.
.OYYYYKWWWWWKKK.
.OYYYYKWKKKKKWK.
.OYYYYKWWWWWWWK.
.OOOOOKWKKKKKWK.
......KWWWWWWWK.
......KWKKKKKWK.
......KWWWWWWWK.
......KKKKKKKKK.""",
    'DELETE': """
................
.RR.........RR..
.RRR.......RRR..
..RRR.....RRR...
...RRR...RRR....
....RRR.RRR.....
.....RRRRR......
......RRR.......
.....RRRRR......
....RRR.RRR.....
...RRR...RRR....
..RRR.....RRR...
.RRR.......RRR..
.RR.........RR..
................
................""",
    'LOAD': """
................
................
.........KKK....
........K...K.K.
.KKK.........KK.
KYWYK.......KKK.
KWYWYKKKKKKK....
KYWYWYWYWYWK....
KWYWYWYKKKKKKKKK
KYWYWYKOOOOOOOOK
KWYWYKOOOOOOOOK.
KYWYKOOOOOOOOK..
KWYKOOOOOOOOK...
KYKOOOOOOOOK....
KKKKKKKKKKK.....
................""",
    'SAVE': """
................
.KKKKKKKKKKKKKK.
.KBKWWWWWWWWKBK.
.KBKWWWWWWWWKBK.
.KBKWWWWWWWWKBK.
.KBKWWWWWWWWKBK.
.KBKWWWWWWWWKBK.
.KBBKKKKKKKKBBK.
.KBBBBBBBBBBBBK.
.KBBKKKKKKKKBBK.
.KBBKLLLLKKLBBK.
.KBBKLLLLKKLBBK.
.KBBKLLLLKKLBBK.
..KKKKKKKKKKKKK.
................
................""",
}

PAGE = """
..................
...KKKKKKKKK......
...KWWWWWWWKK.....
...KWWWWWWWKWK....
...KWWWWWWWKKKK...
...KWWWWWWWWWWWK..
...KWWWWWWWWWWWK..
...KWWWWWWWWWWWK..
...KWWWWWWWWWWWK..
...KWWWWWWWWWWWK..
...KWWWWWWWWWWWK..
...KWWWWWWWWWWWK..
...KWWWWWWWWWWWK..
...KWWWWWWWWWWWK..
...KKKKKKKKKKKKK..
.................."""

# Nine by nine, placed on the page at rows 5..13, columns 5..13; '.' leaves the page white.
CONTENT = {
    'BLOB': """
.N..NN.N.
NN.N..NN.
.N.N..N..
.........
NN..N.NN.
.N.NN..N.
.N..N..N.
.........
N.NN.N.NN""",
    'MEMO': """
KKKKKKK..
.........
KKKKK....
.........
KKKKKKKK.
.........
KKKK.....
.........
KKKKKK...""",
    'PICT': """
SSSSSSSSS
SSSSSSYYS
SSSSSSYYS
SSSSSSSSS
SSSgSSSSS
SSgggSSgS
Sggggggg.
ggggggggg
ggggggggg""",
    'OLE': """
RRRRR....
R...R....
R.NNNNN..
R.N.R.N..
RRNRR.N..
..N...N..
..NNNNN..
.........
.........""",
}


def rows_of(picture):
    return [r for r in picture.strip('\n').split('\n')]


def write_bmp(path, rows, background):
    height, width = len(rows), len(rows[0])
    assert all(len(r) == width for r in rows), path
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for ch in row:
            r, g, b = background if ch == '.' else COLOURS[ch]
            line += bytes((b, g, r))
        data += line + bytes(stride - len(line))
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    path.write_bytes(header + info + data)


def blob_icon(kind, empty):
    page = [list(r) for r in rows_of(PAGE)]
    for y, row in enumerate(rows_of(CONTENT[kind])):
        for x, ch in enumerate(row):
            if ch != '.':
                page[5 + y][5 + x] = ch
    # An empty value shows the kind's icon in grey.
    if empty:
        page = [['G' if ch not in '.W' else ch for ch in row] for row in page]
    return [''.join(r) for r in page]


def main():
    out = pathlib.Path(__file__).resolve().parent.parent / 'resources' / 'bitmaps'
    for name, picture in MENU.items():
        write_bmp(out / f'CXMENUIMAGE_{name}.bmp', rows_of(picture), MENU_BACKGROUND)
    for kind in CONTENT:
        write_bmp(out / f'CXBMBLOB_{kind}.bmp', blob_icon(kind, False), BLOB_BACKGROUND)
        write_bmp(out / f'CXBMBLOB_{kind}_NULL.bmp', blob_icon(kind, True), BLOB_BACKGROUND)


if __name__ == '__main__':
    main()
