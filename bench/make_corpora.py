#!/usr/bin/env python3
"""Builds the benchmark corpora from an unpacked source tree.

  make_corpora.py SRC OUT
makes OUT/sjis (CRLF, Japanese lines in Shift-JIS), OUT/utf8 (its UTF-8 twin, LF as in
the source), OUT/eucjp (the same text in EUC-JP, LF), OUT/utf16 (the same text in UTF-16
LE without a byte-order mark, CRLF), OUT/small (100,000 small files), OUT/big.txt (about
1 GB), OUT/big-256m.txt (the quick runs' big file) and OUT/aaa/ (runs of "a", N and 2N).
  make_corpora.py SRC OUT WHAT
makes one part: trees (all four trees), encodings (only those of eucjp and utf16 that OUT
lacks, each written under a temporary name and renamed when complete), small, big,
big-small or aaa.
"""
import os
import random
import shutil
import sys

JAPANESE = [
    "// 日本語のコメント: ファイルを読み込む",
    "/* 検索文字列が見つかりました */",
    "// ｶﾀｶﾅの半角とひらがな、漢字の混在した行",
    "// 注意: この関数はスレッドセーフではない",
]


# The trees made from the one converted text: name, encoding, line end.
TREES = (
    ("sjis", "cp932", "\r\n"),
    ("utf8", "utf-8", "\n"),
    ("eucjp", "euc_jp", "\n"),
    ("utf16", "utf-16-le", "\r\n"),  # the codec writes no byte-order mark
)


def check_japanese():
    # Every inserted line must be written exactly in every tree's encoding (EUC-JP has
    # the half-width katakana as 8E xx); an unencodable line would stop the build halfway.
    for _, encoding, _ in TREES:
        for line in JAPANESE:
            if line.encode(encoding).decode(encoding) != line:
                raise SystemExit("%r does not round-trip through %s" % (line, encoding))


def convert_tree(src, outputs, limit_files):
    """Writes the converted text of every file to each (folder, encoding, line end) of
    outputs. The text, and the random choice of its Japanese lines, do not depend on which
    outputs are written, so a tree made alone is the same as one made with the others."""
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
            for base, encoding, eol in outputs:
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
    check_japanese()
    if what in ("all", "trees"):
        outputs = [(os.path.join(out, name), encoding, eol) for name, encoding, eol in TREES]
        n = convert_tree(src, outputs, 40000)
        print("converted %d files" % n)
    if what == "encodings":
        # Only the trees OUT lacks, beside the existing ones, which are left as they are.
        missing = [t for t in TREES[2:] if not os.path.isdir(os.path.join(out, t[0]))]
        for name, _, _ in missing:
            shutil.rmtree(os.path.join(out, name + ".partial"), ignore_errors=True)
        outputs = [(os.path.join(out, name + ".partial"), encoding, eol) for name, encoding, eol in missing]
        if outputs:
            n = convert_tree(src, outputs, 40000)
            for name, _, _ in missing:
                os.rename(os.path.join(out, name + ".partial"), os.path.join(out, name))
            print("converted %d files into %s" % (n, ", ".join(name for name, _, _ in missing)))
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
