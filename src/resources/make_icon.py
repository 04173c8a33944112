#!/usr/bin/env python3
"""Draws the program icon and writes pindrake.ico: a 32x32 16-colour image (the classic
form, first in the file) and 32-bit images of 16, 20, 24, 32 and 48 pixels for today's
notification area and high-DPI screens. Run it again after changing the drawing."""
import math
import struct

# The standard 16-colour palette (RGB).
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def shade(x, y):
    """Colour (r, g, b, a) of the drawing at a point of the unit square."""
    # A rounded teal tile.
    cx, cy, half, r = 0.5, 0.5, 0.46, 0.14
    dx, dy = max(abs(x - cx) - (half - r), 0), max(abs(y - cy) - (half - r), 0)
    if math.hypot(dx, dy) > r:
        return (0, 0, 0, 0)
    colour = (0, 128, 128, 255)
    # A clipboard sheet in white with text lines.
    if 0.18 <= x <= 0.62 and 0.14 <= y <= 0.74:
        colour = (255, 255, 255, 255)
        for ly in (0.28, 0.40, 0.52):
            if ly <= y <= ly + 0.05 and 0.25 <= x <= 0.55:
                colour = (128, 128, 128, 255)
    # A yellow magnifier over its lower right corner.
    lx, ly, lr = 0.62, 0.62, 0.17
    d = math.hypot(x - lx, y - ly)
    if lr - 0.06 <= d <= lr:
        colour = (255, 255, 0, 255)
    elif d < lr - 0.06:
        colour = (0, 255, 255, 255) if colour[:3] == (0, 128, 128) else colour
    # Its handle.
    t = ((x - lx) + (y - ly)) / math.sqrt(2)
    n = abs((x - lx) - (y - ly)) / math.sqrt(2)
    if lr <= t <= lr + 0.2 and n <= 0.05:
        colour = (128, 0, 0, 255)
    return colour


def render(size, samples=4):
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    c = shade((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    for i in range(3):
                        acc[i] += c[i] * c[3]
                    acc[3] += c[3]
            a = acc[3] / (samples * samples)
            rgb = [int(acc[i] / acc[3]) if acc[3] else 0 for i in range(3)]
            row.append((rgb[0], rgb[1], rgb[2], int(a)))
        pixels.append(row)
    return pixels


def mask_bytes(pixels, size):
    stride = ((size + 31) // 32) * 4
    out = b""
    for row in reversed(pixels):
        bits = bytearray(stride)
        for x, p in enumerate(row):
            if p[3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bytes(bits)
    return out


def image_32bit(size):
    pixels = render(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    body = b"".join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(pixels) for p in row)
    return header + body + mask_bytes(pixels, size)


def image_16colour(size=32):
    pixels = render(size, samples=1)
    def nearest(p):
        return min(range(16), key=lambda i: sum((VGA[i][k] - p[k]) ** 2 for k in range(3)))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in VGA)
    body = b""
    for row in reversed(pixels):
        idx = [nearest(p) if p[3] >= 128 else 0 for p in row]
        body += bytes((idx[i] << 4) | idx[i + 1] for i in range(0, size, 2))
    return header + palette + body + mask_bytes(pixels, size)


def main():
    images = [(32, 16, 4, image_16colour())] + [(s, 0, 32, image_32bit(s)) for s in (16, 20, 24, 32, 48)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, colours, bpp, data in images:
        out += struct.pack("<BBBBHHII", size, size, colours, 0, 1, bpp, len(data), offset)
        offset += len(data)
    out += b"".join(d for *_, d in images)
    with open("pindrake.ico", "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
