#!/usr/bin/env python3
"""Draws the about box's picture and writes about_picture.bmp: 60 x 163 pixels, 24-bit.
A tall teal panel: the clipboard sheet with the magnifier of the program's icon at the
top, a push pin and a drake (a male duck) on a pond below. Run it again after changing
the drawing."""
import math
import struct

WIDTH, HEIGHT = 60, 163


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def shade(x, y):
    """Colour (r, g, b) of the drawing at a pixel position (floats)."""
    # Background: teal at the top into deep blue at the bottom.
    colour = mix((0, 150, 150), (10, 40, 110), y / HEIGHT)
    # A pond.
    if y > 128:
        colour = mix((40, 120, 190), (20, 70, 150), (y - 128) / 35)
        if int(y) % 6 == 0 and 8 < (x + y * 0.7) % 22 < 16:
            colour = (150, 200, 240)
    # The clipboard sheet with three text lines.
    if 10 <= x <= 44 and 12 <= y <= 58:
        colour = (250, 250, 250)
        for ly in (22, 30, 38, 46):
            if ly <= y <= ly + 3 and 16 <= x <= 38:
                colour = (130, 130, 130)
    # Its clip.
    if 20 <= x <= 34 and 8 <= y <= 15:
        colour = (120, 70, 30)
    # The magnifier over its lower right corner.
    mx, my, mr = 40, 52, 11
    d = math.hypot(x - mx, y - my)
    if mr - 3.5 <= d <= mr:
        colour = (255, 210, 0)
    elif d < mr - 3.5:
        colour = mix(colour, (180, 255, 255), 0.45)
    t = ((x - mx) + (y - my)) / math.sqrt(2)
    n = abs((x - mx) - (y - my)) / math.sqrt(2)
    if mr <= t <= mr + 9 and n <= 2.2:
        colour = (140, 20, 20)
    # A push pin: round red head and a grey needle.
    if math.hypot(x - 30, y - 80) <= 7:
        colour = (220, 40, 40) if math.hypot(x - 28, y - 78) > 2.5 else (255, 160, 160)
    if abs(x - 30) <= 1 and 87 <= y <= 100:
        colour = (200, 200, 200)
    # The drake on the pond: brown body, green head, yellow bill, white neck ring.
    if ((x - 27) / 15) ** 2 + ((y - 128) / 8) ** 2 <= 1 and y <= 131:
        colour = (150, 100, 60)
        if ((x - 24) / 8) ** 2 + ((y - 126) / 3.5) ** 2 <= 1:
            colour = (110, 110, 130)
    if 121 <= y <= 123 and abs(x - 38) <= 3.5:
        colour = (250, 250, 250)
    if math.hypot(x - 38, y - 116) <= 5.5:
        colour = (20, 130, 60)
        if math.hypot(x - 40, y - 115) <= 1.2:
            colour = (10, 10, 10)
    if 43 <= x <= 49 and 115 <= y <= 118:
        colour = (250, 200, 20)
    return colour


def render(samples=4):
    rows = []
    for py in range(HEIGHT):
        row = []
        for px in range(WIDTH):
            acc = [0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    c = shade(px + (sx + 0.5) / samples, py + (sy + 0.5) / samples)
                    for i in range(3):
                        acc[i] += c[i]
            row.append(tuple(int(round(v / (samples * samples))) for v in acc))
        rows.append(row)
    return rows


def bmp(rows):
    stride = (WIDTH * 3 + 3) // 4 * 4
    body = b""
    for row in reversed(rows):  # bottom-up
        line = b"".join(bytes((b, g, r)) for r, g, b in row)
        body += line + b"\0" * (stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(body), 3780, 3780, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(body), 0, 0, 14 + len(info))
    return header + info + body


def main():
    with open("about_picture.bmp", "wb") as f:
        f.write(bmp(render()))


if __name__ == "__main__":
    main()
