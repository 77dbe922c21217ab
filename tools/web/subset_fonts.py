#!/usr/bin/python3
"""Cuts the game's fonts down to the characters its texts use, for the browser build's download.

The characters are those of every locale file, the UI packages and the tables under the assets
folder, with printable ASCII. Each font keeps its layout tables (Arabic joins and ligatures, the
marks), so the text is shaped as with the whole font. The CJK collection keeps its Japanese,
Korean and Simplified and Traditional Chinese faces, which the text engine picks by family name.
Needs Debian's python3-fonttools.
"""
import argparse
import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

NOTO = pathlib.Path("/usr/share/fonts/truetype/noto")
CJK = pathlib.Path("/usr/share/fonts/opentype/noto")
DEJAVU = pathlib.Path("/usr/share/fonts/truetype/dejavu")
FONTS = [
    NOTO / "NotoSans-Regular.ttf", NOTO / "NotoSans-Bold.ttf",
    NOTO / "NotoSansArabic-Regular.ttf", NOTO / "NotoSansArabic-Bold.ttf",
    CJK / "NotoSansCJK-Regular.ttc", CJK / "NotoSansCJK-Bold.ttc",
    DEJAVU / "DejaVuSans.ttf", DEJAVU / "DejaVuSans-Bold.ttf",
]
CJK_FAMILIES = ("JP", "KR", "SC", "TC")


def game_characters(assets: pathlib.Path) -> str:
    chars = {chr(c) for c in range(0x20, 0x7F)}
    chars |= set("\u00a0\u2026\u00d7\u2013\u2014\u2018\u2019\u201c\u201d\u00b7\u2022")
    files = list((assets / "cfg" / "locales").glob("*")) + list((assets / "UI").rglob("*.json"))
    files += list((assets / "cfg").glob("*.tsv")) + [assets / "settings.json"]
    for f in files:
        if f.is_file():
            chars |= set(f.read_text(encoding="utf-8", errors="ignore"))
    return "".join(sorted(c for c in chars if c.isprintable() or c == " "))


def subsetter(text: str) -> subset.Subsetter:
    opts = subset.Options()
    opts.layout_features = ["*"]
    opts.name_IDs = ["*"]
    opts.name_languages = ["*"]
    opts.notdef_outline = True
    opts.hinting = False  # the text engine draws with light hinting of its own
    opts.recalc_bounds = True
    s = subset.Subsetter(opts)
    s.populate(text=text)
    return s


def family(font: TTFont) -> str:
    name = font["name"].getDebugName(1) or ""
    return name


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--assets", required=True, type=pathlib.Path)
    ap.add_argument("--out", required=True, type=pathlib.Path)
    args = ap.parse_args()
    text = game_characters(args.assets)
    args.out.mkdir(parents=True, exist_ok=True)
    for path in FONTS:
        if not path.exists():
            print(f"subset_fonts: {path} is missing (scripts/install-deps.sh installs it)", file=sys.stderr)
            return 1
        out = args.out / path.name
        if path.suffix == ".ttc":
            count = len(TTCollection(str(path)).fonts)
            faces = []
            for i in range(count):
                face = TTFont(str(path), fontNumber=i, lazy=False)
                if not any(family(face).endswith(" " + k) for k in CJK_FAMILIES):
                    continue
                subsetter(text).subset(face)
                faces.append(face)
            collection = TTCollection()
            collection.fonts = faces
            collection.save(str(out))
        else:
            font = TTFont(str(path))
            subsetter(text).subset(font)
            font.save(str(out))
        print(f"{path.name}: {path.stat().st_size // 1024} KiB -> {out.stat().st_size // 1024} KiB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
