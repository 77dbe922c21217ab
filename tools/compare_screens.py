#!/usr/bin/env python3
"""Screenshots of the game's screens from two builds of pelmora-driver, compared pixel by pixel:

    tools/compare_screens.py OLD/pelmora-driver build/bin/pelmora-driver

The splash, the level screen, the stop window, the text tip, the consent dialog, the menu (twice,
its play button pulsing) and the lives window over it are shot in English, Arabic, German and
Japanese by each driver (the driver is deterministic, so the same commands give
the same screens). For each screen: the share of pixels whose colour differs by more than 2 in a
channel, by more than 48, and the mean difference. The shots stay in --out for a look.
"""
import argparse
import os
import struct
import subprocess
import sys
import zlib

SCRIPTS = {
    "splash": ([], 'wait 0.3\nscreenshot "{d}/splash-{l}.png"\nquit\n'),
    "level": ([], 'wait 4\nscreenshot "{d}/level-{l}.png"\nsend OpenStopWnd\nwait 1\n'
                  'screenshot "{d}/stop-{l}.png"\nsend TextTip "广告没有准备好,请保证网络通畅"\nwait 0.5\n'
                  'screenshot "{d}/tip-{l}.png"\nquit\n'),
    "consent": (["--consent", "ask"], 'wait 1\nscreenshot "{d}/consent-{l}.png"\nquit\n'),
    # A second start on the menu (today's sign-in done, so the calendar stays shut), its play button
    # pulsing, and the lives window opened over it.
    "menu": (["--pref", "_ONCE_LOAD=int:1", "--pref", "_SignDay=int:1", "--pref", "_SignDate=int:20260101",
              "--pref", "_DADAD_LEVEL=int:8", "--pref", "_DADAD_MAX_LEVEL=int:40"],
             'wait 3\nscreenshot "{d}/menu-{l}.png"\nwait 6.3\nscreenshot "{d}/menu-later-{l}.png"\n'
             'send OpenDadadHeart\nwait 1\nscreenshot "{d}/menu-lives-{l}.png"\nquit\n'),
}
LANGUAGES = ["English", "Arabic", "German", "Japanese"]


def shoot(driver, out):
    os.makedirs(out, exist_ok=True)
    for lang in LANGUAGES:
        for options, script in SCRIPTS.values():
            subprocess.run([driver, "--lang", lang, *options], input=script.format(d=out, l=lang).encode(),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)


def read_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG without interlacing (what the driver writes)."""
    data = open(path, "rb").read()
    pos, idat = 8, b""
    while pos < len(data):
        (n,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, color = struct.unpack(">IIBB", body[:10])
            if depth != 8 or color not in (2, 6):
                sys.exit(f"{path}: not an 8-bit RGB(A) PNG")
        elif kind == b"IDAT":
            idat += body
    bpp = 4 if color == 6 else 3
    raw, stride = zlib.decompress(idat), w * bpp
    out, prev = bytearray(), bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += line
        prev = line
    return w, h, bpp, bytes(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--out", default="/tmp/pelmora-screens")
    args = parser.parse_args()
    dirs = [os.path.join(args.out, "old"), os.path.join(args.out, "new")]
    for driver, d in zip([args.old, args.new], dirs):
        shoot(driver, d)
    print(f"{'screen':24s} {'differ > 2':>10s} {'differ > 48':>11s} {'mean':>6s}")
    for name in sorted(os.listdir(dirs[0])):
        w, h, bpp, p = read_png(os.path.join(dirs[0], name))
        w2, h2, bpp2, q = read_png(os.path.join(dirs[1], name))
        if (w, h) != (w2, h2):
            print(f"{name:24s} sizes differ")
            continue
        small = large = total = 0
        for i, j in zip(range(0, len(p), bpp), range(0, len(q), bpp2)):
            m = max(abs(p[i] - q[j]), abs(p[i + 1] - q[j + 1]), abs(p[i + 2] - q[j + 2]))
            small += m > 2
            large += m > 48
            total += m
        n = w * h
        print(f"{name:24s} {100 * small / n:9.2f}% {100 * large / n:10.2f}% {total / n:6.2f}")


if __name__ == "__main__":
    main()
