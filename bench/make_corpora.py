#!/usr/bin/env python3
"""Builds the benchmark corpora from an unpacked source tree.

  make_corpora.py SRC OUT
makes OUT/sjis (CRLF, Japanese lines in Shift-JIS), OUT/utf8 (its UTF-8 twin, LF as in
the source), OUT/small (100,000 small files), OUT/big.txt (about 1 GB), OUT/big-256m.txt (the
quick runs' big file) and OUT/aaa/ (runs of "a", N and 2N).
"""
import os
import random
import sys

JAPANESE = [
    "// 日本語のコメント: ファイルを読み込む",
    "/* 検索文字列が見つかりました */",
    "// ｶﾀｶﾅの半角とひらがな、漢字の混在した行",
    "// 注意: この関数はスレッドセーフではない",
]


def convert_tree(src, sjis_out, utf8_out, limit_files):
    rnd = random.Random(1)
    count = 0
    for root, dirs, files in os.walk(src):
        dirs.sort()
        rel = os.path.relpath(root, src)
        for name in sorted(files):
            if not name.endswith((".c", ".h", ".txt", ".rst", ".S", ".py", ".sh")):
                continue
            path = os.path.join(root, name)
            try:
                with open(path, "rb") as f:
                    data = f.read()
                text = data.decode("ascii")
            except (UnicodeDecodeError, OSError):
                continue
            if "\r" in text:
                continue
            lines = text.split("\n")
            out_lines = []
            for i, line in enumerate(lines):
                out_lines.append(line)
                if i % 17 == 5:
                    out_lines.append(rnd.choice(JAPANESE))
            body = "\n".join(out_lines)
            for base, encoding, eol in ((sjis_out, "cp932", "\r\n"), (utf8_out, "utf-8", "\n")):
                d = os.path.join(base, rel)
                os.makedirs(d, exist_ok=True)
                with open(os.path.join(d, name), "wb") as f:
                    f.write(body.replace("\n", eol).encode(encoding))
            count += 1
            if count >= limit_files:
                return count
    return count


def small_files(out, n):
    rnd = random.Random(2)
    words = ["alpha", "beta", "gamma", "delta", "needle_rare", "common", "the", "file"]
    for i in range(n):
        d = os.path.join(out, "d%03d" % (i // 1000), "e%02d" % ((i // 100) % 10))
        os.makedirs(d, exist_ok=True)
        lines = []
        for k in range(rnd.randint(1, 12)):
            lines.append(" ".join(rnd.choice(words[:4] + words[5:]) for _ in range(8)))
        if i % 997 == 0:
            lines.append("here is needle_rare once")
        with open(os.path.join(d, "f%06d.txt" % i), "w") as f:
            f.write("\n".join(lines) + "\n")


def big_file(src_tree, out, size):
    chunk = []
    total = 0
    for root, dirs, files in os.walk(src_tree):
        dirs.sort()
        for name in sorted(files):
            with open(os.path.join(root, name), "rb") as f:
                data = f.read()
            chunk.append(data.replace(b"\r\n", b"\n"))
            total += len(data)
            if total > 64 << 20:
                break
        if total > 64 << 20:
            break
    block = b"".join(chunk)
    with open(out, "wb") as f:
        written = 0
        while written < size:
            f.write(block)
            written += len(block)


def pathological(out, n):
    os.makedirs(out, exist_ok=True)
    line = b"a" * 200 + b"\n"
    for name, count in (("n.txt", n), ("2n.txt", 2 * n)):
        with open(os.path.join(out, name), "wb") as f:
            f.write(line * (count // len(line)))


def main():
    src, out = sys.argv[1], sys.argv[2]
    what = sys.argv[3] if len(sys.argv) > 3 else "all"
    if what in ("all", "trees"):
        n = convert_tree(src, os.path.join(out, "sjis"), os.path.join(out, "utf8"), 40000)
        print("converted %d files" % n)
    if what in ("all", "small"):
        small_files(os.path.join(out, "small"), 100000)
    if what in ("all", "big"):
        big_file(src, os.path.join(out, "big.txt"), 1 << 30)
    if what == "big-small":
        big_file(src, os.path.join(out, "big-256m.txt"), 256 << 20)
    if what in ("all", "aaa"):
        pathological(os.path.join(out, "aaa"), 20 << 20)


if __name__ == "__main__":
    main()
