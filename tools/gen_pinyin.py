#!/usr/bin/env python3
"""Generate src/base/pinyin_table.cpp, the pinyin-initials table of U+4E00..U+9FA5.

Input: the Unihan reading fields, Unihan_Readings.txt of the Unicode Character
Database, as Debian's `unicode-data` package installs it:
    /usr/share/unicode/Unihan_Readings.txt.bz2   (or .txt, or Unihan.zip)

Rerun by hand from the repository root (the build never runs it):
    python3 tools/gen_pinyin.py [path/to/Unihan_Readings.txt[.bz2] | Unihan.zip]
and commit the rewritten src/base/pinyin_table.cpp.

The table holds 3 characters per code point: the initial of the first reading,
then the initials of further readings with a different initial (at most two),
blank where there are none.

First reading: kMandarin (its first value), except for the few characters in
FIRST_READING_OVERRIDES, whose customary dictionary reading differs from the
frequency-based kMandarin value.

Further readings, in this order, keeping each new initial once:
  the other kMandarin values, kHanyuPinlu (most frequent first), kXHC1983,
  kTGHZ2013.
These are the readings of the modern standard dictionaries. kHanyuPinyin is
deliberately not used for further readings: it lists every historical reading of
the Hanyu Da Zidian and would make thousands of common characters look polyphonic.

Characters without a kMandarin value take, as their first reading, the first
reading of kHanyuPinlu, kXHC1983, kTGHZ2013 or kHanyuPinyin; when none of those
exists (a handful of Japanese-made unit characters such as 兙 "decagram"), the
initial of the Cantonese (kCantonese, jyutping) reading is used, which for these
characters is the closest available sound. A character with no reading at all
stops the generator with an error, so that it gets an entry in
FIRST_READING_OVERRIDES rather than an invented letter.

Initials: the first letter of the reading without tone marks. Syllables that
would begin with i, u or ü/v are spelt yi, wu and yu in pinyin, so those map to
y, w and y; the table therefore only holds a-h, j-t and w-z.
"""

import bz2
import collections
import io
import os
import re
import sys
import unicodedata
import zipfile

FIRST = 0x4E00
LAST = 0x9FA5
WIDTH = 3
ALLOWED = set("abcdefghjklmnopqrstwxyz")

# Characters whose customary (dictionary-first) reading is not kMandarin's
# frequency-based one: 长 is "cháng" (long) first, "zhǎng" (grow, chief) second.
FIRST_READING_OVERRIDES = {
    0x957F: "cháng",  # 长
}

DEFAULT_INPUTS = [
    "/usr/share/unicode/Unihan_Readings.txt.bz2",
    "/usr/share/unicode/Unihan_Readings.txt",
    "/usr/share/unicode/Unihan.zip",
]

OUTPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "base", "pinyin_table.cpp")


def open_readings(path):
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as z:
            return io.StringIO(z.read("Unihan_Readings.txt").decode("utf-8"))
    if path.endswith(".bz2"):
        return io.TextIOWrapper(bz2.open(path, "rb"), encoding="utf-8")
    return open(path, encoding="utf-8")


def load(path):
    fields = collections.defaultdict(dict)
    version = ""
    for line in open_readings(path):
        if line.startswith("#"):
            m = re.match(r"#\s*Unicode version:\s*(\S+)", line)
            if m:
                version = m.group(1)
            continue
        parts = line.rstrip("\n").split("\t")
        if len(parts) != 3:
            continue
        cp = int(parts[0][2:], 16)
        if FIRST <= cp <= LAST:
            fields[cp][parts[1]] = parts[2]
    return fields, version


def syllables(field, value):
    """The readings of one field, in the field's own order."""
    if field == "kMandarin":
        return value.split()
    if field == "kHanyuPinlu":  # "zhōng(4875) zhòng(66)", most frequent first
        items = [(re.sub(r"\(\d+\)", "", x), int(re.search(r"\((\d+)\)", x).group(1)) if "(" in x else 0)
                 for x in value.split()]
        return [s for s, _ in sorted(items, key=lambda t: -t[1])]
    if field in ("kXHC1983", "kTGHZ2013"):  # "0442.080:háng 0460.010:xìng"
        return [x.split(":", 1)[1] for x in value.split()]
    if field == "kHanyuPinyin":  # "10028.100:zhōng,zhòng"
        return [s for x in value.split() for s in x.split(":", 1)[1].split(",")]
    if field == "kCantonese":  # "sap6"
        return [re.sub(r"\d", "", x) for x in value.split()]
    raise ValueError(field)


def initial(reading):
    base = unicodedata.normalize("NFD", reading.strip().lower())
    letters = [c for c in base if "a" <= c <= "z"]
    if not letters:
        return None
    c = letters[0]
    if base.startswith("u\u0308"):  # ü
        return "y"
    return {"i": "y", "u": "w", "v": "y"}.get(c, c)


def entry(cp, r):
    if cp in FIRST_READING_OVERRIDES:
        first = FIRST_READING_OVERRIDES[cp]
    else:
        first = None
        for f in ("kMandarin", "kHanyuPinlu", "kXHC1983", "kTGHZ2013", "kHanyuPinyin", "kCantonese"):
            if f in r:
                first = syllables(f, r[f])[0]
                break
    if first is None or initial(first) is None:
        raise SystemExit("U+%04X %s has no reading: add it to FIRST_READING_OVERRIDES" % (cp, chr(cp)))
    letters = [initial(first)]
    further = []
    if "kMandarin" in r:
        further += syllables("kMandarin", r["kMandarin"])
    for f in ("kHanyuPinlu", "kXHC1983", "kTGHZ2013"):
        if f in r:
            further += syllables(f, r[f])
    for s in further:
        i = initial(s)
        if i and i not in letters and len(letters) < WIDTH:
            letters.append(i)
    text = "".join(letters).ljust(WIDTH)
    assert all(c in ALLOWED for c in text.strip()), (hex(cp), text)
    return text


def main():
    inputs = sys.argv[1:] or [p for p in DEFAULT_INPUTS if os.path.exists(p)][:1]
    if not inputs:
        raise SystemExit("Unihan_Readings not found; install Debian's unicode-data or pass the file")
    path = inputs[0]
    fields, version = load(path)
    table = "".join(entry(cp, fields.get(cp, {})) for cp in range(FIRST, LAST + 1))
    assert len(table) == (LAST - FIRST + 1) * WIDTH

    counts = collections.Counter(len(table[i:i + WIDTH].strip()) for i in range(0, len(table), WIDTH))
    per_line = 32
    out = []
    out.append("// Generated by tools/gen_pinyin.py from Unihan_Readings.txt (Unicode %s); do not edit.\n" % version)
    out.append("// Rerun: python3 tools/gen_pinyin.py\n")
    out.append("// Pinyin initials of U+4E00..U+9FA5, three characters per code point: the initial of\n")
    out.append("// the first reading, then those of further readings (blank when there are none).\n")
    out.append("// Entries with one letter: %d, two: %d, three: %d.\n" % (counts[1], counts[2], counts[3]))
    out.append("#include \"base/textutil.h\"\n\n")
    out.append("namespace {\n")
    out.append("constexpr char kPinyinTable[] =\n")
    step = per_line * WIDTH
    for i in range(0, len(table), step):
        out.append("    \"%s\"  // U+%04X\n" % (table[i:i + step], FIRST + i // WIDTH))
    out.append("    ;\n")
    out.append("static_assert(sizeof(kPinyinTable) == %d + 1);\n" % len(table))
    out.append("}  // namespace\n\n")
    out.append("QLatin1String PinyinTable() { return QLatin1String(kPinyinTable, sizeof(kPinyinTable) - 1); }\n")
    with open(OUTPUT, "w", encoding="utf-8", newline="\n") as f:
        f.write("".join(out))
    print("%s: %d entries; one letter %d, two %d, three %d" %
          (os.path.normpath(OUTPUT), len(table) // WIDTH, counts[1], counts[2], counts[3]))


if __name__ == "__main__":
    main()
