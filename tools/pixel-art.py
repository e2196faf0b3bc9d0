#!/usr/bin/env python3
"""Redraws the window's XPM pictures at another size, pixel for pixel.

  tools/pixel-art.py double app/images/open.xpm app/images/open@2x.xpm
  tools/pixel-art.py svg app/images/icon.xpm app/images/velmar-html-compressor.svg
  tools/pixel-art.py ico build/icon.ico half:app/images/icon.xpm \
      app/images/icon.xpm app/images/icon@2x.xpm

"double" makes each pixel a 2x2 square (the @2x pictures Qt shows on
high-density screens); "svg" makes each run of same-coloured pixels a
rectangle, so the icon stays sharp at every size. Both keep the look of the
hand-drawn original exactly. "ico" puts pictures into one Windows icon file
(32-bit colour with alpha, one image per size, the Win32 window's
pictures); a picture named as "half:FILE" goes in at half its size, each
2x2 square blended into one pixel, for the 16-pixel caption icon that
Windows asks for.
"""
import re
import struct
import sys


def read_xpm(path):
    strings = re.findall(r'"((?:[^"\\]|\\.)*)"', open(path).read())
    width, height, colours, per_pixel = map(int, strings[0].split()[:4])
    palette = {}
    for line in strings[1:1 + colours]:
        key, rest = line[:per_pixel], line[per_pixel:].split()
        palette[key] = rest[rest.index("c") + 1]
    rows = strings[1 + colours:1 + colours + height]
    pixels = [[row[x * per_pixel:(x + 1) * per_pixel] for x in range(width)] for row in rows]
    name = re.search(r"\*\s*(\w+)\s*\[\]", open(path).read()).group(1)
    return name, width, height, per_pixel, palette, pixels, strings[1:1 + colours]


def double(source, target):
    name, width, height, per_pixel, palette, pixels, colour_lines = read_xpm(source)
    lines = ["/* XPM */", "static const char *%s_2x[] = {" % name,
             '"%d %d %d %d",' % (width * 2, height * 2, len(palette), per_pixel)]
    lines += ['"%s",' % line for line in colour_lines]
    rows = []
    for row in pixels:
        wide = "".join(key * 2 for key in row)
        rows += [wide, wide]
    lines += ['"%s",' % row for row in rows[:-1]] + ['"%s"' % rows[-1], "};"]
    open(target, "w").write("\n".join(lines) + "\n")


def svg(source, target):
    _, width, height, _, palette, pixels, _ = read_xpm(source)
    shapes = []
    for y, row in enumerate(pixels):
        x = 0
        while x < width:
            colour = palette[row[x]]
            end = x
            while end < width and row[end] == row[x]:
                end += 1
            if colour.lower() != "none":
                shapes.append('<rect x="%d" y="%d" width="%d" height="1" fill="%s"/>'
                              % (x, y, end - x, colour))
            x = end
    open(target, "w").write(
        '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %d %d" width="%d" height="%d" '
        'shape-rendering="crispEdges">\n%s\n</svg>\n'
        % (width, height, width, height, "\n".join(shapes)))


def rgba(colour):
    if colour.lower() == "none":
        return (0, 0, 0, 0)
    return (int(colour[1:3], 16), int(colour[3:5], 16), int(colour[5:7], 16), 255)


def halved(width, height, image):
    """Each 2x2 square as one pixel: colours weighted by their alpha."""
    result = []
    for y in range(0, height, 2):
        row = []
        for x in range(0, width, 2):
            square = [image[y + dy][x + dx] for dy in (0, 1) for dx in (0, 1)]
            alpha = sum(p[3] for p in square)
            if alpha == 0:
                row.append((0, 0, 0, 0))
                continue
            row.append(tuple((sum(p[k] * p[3] for p in square) + alpha // 2) // alpha
                             for k in range(3)) + ((alpha + 2) // 4,))
        result.append(row)
    return width // 2, height // 2, result


def icon_image(width, height, image):
    """One image of an icon file: the header, BGRA rows bottom-up, then
    the 1-bit mask of the transparent pixels (also bottom-up), which
    Windows still reads where it draws without alpha."""
    mask_stride = (width + 31) // 32 * 4
    pixels = b"".join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(image) for p in row)
    mask = b""
    for row in reversed(image):
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def ico(target, *sources):
    images = []
    for source in sources:
        half = source.startswith("half:")
        _, width, height, _, palette, pixels, _ = read_xpm(source[5:] if half else source)
        image = [[rgba(palette[key]) for key in row] for row in pixels]
        if half:
            width, height, image = halved(width, height, image)
        images.append((width, height, icon_image(width, height, image)))
    images.sort(key=lambda entry: entry[0])
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for width, height, data in images:
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32,
                                 len(data), offset)
        offset += len(data)
    open(target, "wb").write(directory + b"".join(data for _, _, data in images))


if __name__ == "__main__":
    if sys.argv[1] == "ico":
        ico(sys.argv[2], *sys.argv[3:])
    else:
        {"double": double, "svg": svg}[sys.argv[1]](sys.argv[2], sys.argv[3])
