#!/usr/bin/env python3
"""Checks one compiled-in text table (texts/library/*.cpp, texts/program/*.cpp).

Usage: check_table.py FILE [FILE...]        check tables, exit 1 on any fault
       check_table.py --dump FILE            print the texts, one per line,
                                             placeholders and markup removed
                                             (input for a spell checker)

The language and kind are taken from the file's path and table name. The
checks: entries sorted by id and unique; exactly the ids the language
translates; every placeholder, markup tag and literal field token of the
English text kept (same count); the blanks at both ends kept; valid UTF-8,
NFC, no bidi control characters, no empty text.
"""
import re
import sys
import unicodedata
from pathlib import Path


def ids(spec):
    out = set()
    for part in spec.split(","):
        part = part.strip()
        if not part:
            continue
        if "-" in part:
            a, b = part.split("-")
            out.update(range(int(a), int(b) + 1))
        else:
            out.add(int(part))
    return out


ENGLISH_LIBRARY = ids("1-408, 416-478, 488-515, 517-826, 898-907")
ENGLISH_PROGRAM = ids("908-976, 1082-1084")

# Library ids each language keeps in English.
LIBRARY_KEPT_ENGLISH = {
    "DE": ids("295"),
    "ES": ids("119, 295, 304, 337"),
    "FR": ids("119, 295, 304, 337"),
    "PTBR": ids(
        "17-24, 45, 51-52, 59, 66, 68, 73-78, 83-84, 89, 96-101, 109-110,"
        "115-116, 119, 124, 132, 134, 136-147, 149, 153, 156, 161, 187, 197,"
        "206, 216, 242-244, 252-254, 256-260, 284-285, 295, 302-304,"
        "308-318, 322, 330, 332, 334, 337, 348-349, 360, 382, 393-394,"
        "416-420, 423-429, 431-433, 448-452, 458, 477, 498, 527, 529-530,"
        "544, 584, 586, 606-607, 642, 661, 668-669, 675, 677, 679-702, 711,"
        "757-758, 810, 812, 815-817, 898-907"),
    "IT": ids(
        "17-24, 45, 51-52, 59-60, 66, 68, 73-78, 83-84, 88-89, 96-101,"
        "109-110, 115-116, 119, 124, 132, 134, 136-147, 149, 153, 156, 161,"
        "187, 197, 206, 216, 242-244, 252-254, 256-260, 269-270, 284-285,"
        "295-297, 300-304, 308-318, 322, 330, 332, 334, 337-338, 348-349,"
        "360, 367, 382, 393-394, 416-420, 423-429, 431-433, 448-452, 458,"
        "477, 498, 527-534, 544, 562-563, 584, 586, 606-607, 618, 638, 642,"
        "661, 668-669, 675, 677, 679-702, 711, 714-718, 723, 755, 757-758,"
        "810, 812, 815-817, 898-907"),
    "DA": ids(
        "13, 17-25, 34, 45, 49, 51-52, 54, 56-57, 59-62, 66, 68-69, 71-78,"
        "83-84, 88-89, 94, 96-103, 109-110, 113-116, 119, 124, 129-153, 156,"
        "159, 161, 187, 193-195, 197, 199, 202, 204-206, 211, 215-216,"
        "233-234, 240, 242-244, 246, 252-254, 256-260, 269-270, 273-282,"
        "284-288, 292, 295-304, 307-318, 321-322, 330, 332, 334, 337-338,"
        "344-345, 348-349, 356, 360, 367, 382, 386-387, 392-394, 416-420,"
        "423-429, 431-433, 443-460, 477-478, 492, 497-500, 515, 517,"
        "527-534, 543-544, 558, 562-563, 584, 586, 606-607, 618, 623,"
        "626-627, 631-639, 642, 654, 658-662, 668-669, 672-675, 677-702,"
        "711, 714-718, 722-725, 745-746, 757-758, 775, 810, 812, 815-817,"
        "898-907"),
}
LIBRARY_COUNTS = {"DE": 818, "ES": 815, "FR": 815, "PTBR": 644, "IT": 618,
                  "DA": 508}

# Program table ids each language keeps in English (1084 is translated by all).
_PROGRAM_SHORT = ids("916, 920, 925, 932-934, 936-944, 947-952, 958, 976")
PROGRAM_KEPT_ENGLISH = {
    "DE": set(),
    "ES": {925},
    "FR": {925},
    "PTBR": _PROGRAM_SHORT,
    "IT": _PROGRAM_SHORT | {922},
    "DA": _PROGRAM_SHORT | {922} | ids("926-930"),
}
PROGRAM_COUNTS = {"DE": 72, "ES": 71, "FR": 71, "PTBR": 49, "IT": 48, "DA": 43}

# Tokens of the English texts that every translation carries unchanged,
# per id, with their count. "%tab%" is typed by the user literally.
TOKENS = {
    20: ["<X>"], 75: ["<X>"], 89: ["<X>"], 100: ["<X>"], 115: ["<X>"],
    116: ["<X>"], 161: ["<X>", "<Y>"], 257: ["<X>"],
    310: ["<E>", "<C>", "<F>"], 311: ["<E>", "<C1>", "<C2>", "<F>"],
    312: ["<E>", "<C>", "<F>"], 531: ["<X>"], 537: ["<X>"], 538: ["<X>"],
    539: ["<X>"], 617: ["<X>", "<Y>"], 665: ["%tab%"], 694: ["<X>"],
    700: ["<X>"], 701: ["<X>"], 719: ["<X>"], 737: ["<EXT>"],
    738: ["<EXT>"], 741: ["<EXT>"], 742: ["<EXT>"], 805: ["<X>"],
    819: ["<a=<WEB>>", "</a>"], 820: ["<a=<WEB>>", "</a>"],
    822: ["<p2>", "<a=<WEB>>", "</a>"], 824: ["<p2>", "<a=<WEB>>", "</a>"],
    825: ["<WEB>", "\r\n", "\r\n", "\r\n", "\r\n", "\r\n"],
    907: ["<X>", "<Y>"], 1084: ["<a=<WEB>>", "</a>"],
}
# "<a=<WEB>>label</a>" is a link to the project's web address, "<WEB>" the
# bare address; both are filled in when the texts are loaded.
TOKEN_RE = re.compile(
    r"<a=<WEB>>|</a>|<(?:X|Y|E|C|C1|C2|F|EXT|p2|WEB)>|%tab%|\r\n")

# English texts that start or end with a blank; the translation does too.
TRAILING_BLANK = {156, 662, 692, 693, 774, 943}

BIDI = {chr(c) for c in (0x200E, 0x200F, 0x061C, *range(0x202A, 0x202F),
                         *range(0x2066, 0x206A))}

ESCAPES = {"n": "\n", "r": "\r", "t": "\t", '"': '"', "\\": "\\", "'": "'"}


def ranges(values):
    out = []
    for v in sorted(values):
        if out and out[-1][1] == v - 1:
            out[-1][1] = v
        else:
            out.append([v, v])
    return ", ".join(str(a) if a == b else "%d-%d" % (a, b) for a, b in out)


def parse_literals(src, pos):
    """Reads adjacent C string literals from pos; returns (bytes, end)."""
    out = bytearray()
    lit = re.compile(r'\s*"((?:[^"\\\n]|\\.)*)"')
    found = False
    while True:
        m = lit.match(src, pos)
        if not m:
            break
        found = True
        body = m.group(1)
        i = 0
        while i < len(body):
            ch = body[i]
            if ch == "\\":
                nxt = body[i + 1]
                if nxt in ESCAPES:
                    out += ESCAPES[nxt].encode()
                    i += 2
                elif nxt == "x":
                    h = re.match(r"[0-9a-fA-F]+", body[i + 2:]).group(0)
                    out.append(int(h, 16))
                    i += 2 + len(h)
                else:
                    raise ValueError("unsupported escape \\" + nxt)
            else:
                out += ch.encode("utf-8", "surrogateescape")
                i += 1
        pos = m.end()
    if not found:
        raise ValueError("no string literal at offset %d" % pos)
    return bytes(out), pos


def parse_table(path):
    raw = Path(path).read_bytes()
    src = raw.decode("utf-8", "surrogateescape")
    name = re.search(r"const TextTable (kLibraryTexts|kProgramTexts)(\w+)",
                     src)
    if not name:
        raise ValueError("%s: no table definition found" % path)
    kind = "library" if name.group(1) == "kLibraryTexts" else "program"
    entries = []
    for m in re.finditer(r"\{\s*(\d+)\s*,", src):
        text, _ = parse_literals(src, m.end())
        entries.append((int(m.group(1)), text))
    return kind, name.group(2), entries, raw


def english_tokens(path):
    """Tokens per id from the English table beside path, if it is filled."""
    english = Path(path).parent / "en.cpp"
    if not english.exists() or Path(path).name == "en.cpp":
        return {}
    _, _, entries, _ = parse_table(english)
    return {i: sorted(TOKEN_RE.findall(t.decode("utf-8", "replace")))
            for i, t in entries}


def check(path):
    faults = []
    kind, lang, entries, raw = parse_table(path)
    from_english = english_tokens(path)
    try:
        raw.decode("utf-8")
    except UnicodeDecodeError as e:
        faults.append("file is not valid UTF-8: %s" % e)
    got = [i for i, _ in entries]
    if got != sorted(got):
        faults.append("ids not in ascending order")
    dups = sorted({i for i in got if got.count(i) > 1})
    if dups:
        faults.append("duplicate ids: %s" % dups)
    if kind == "library":
        expected = ENGLISH_LIBRARY - LIBRARY_KEPT_ENGLISH[lang]
        count = LIBRARY_COUNTS[lang]
    else:
        expected = ENGLISH_PROGRAM - PROGRAM_KEPT_ENGLISH[lang]
        count = PROGRAM_COUNTS[lang]
    if len(expected) != count:
        faults.append("internal: expected set has %d ids, not %d"
                      % (len(expected), count))
    missing = sorted(expected - set(got))
    extra = sorted(set(got) - expected)
    if missing:
        faults.append("missing ids: %s" % ranges(missing))
    if extra:
        faults.append("extra ids: %s" % ranges(extra))
    for i, data in entries:
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError:
            faults.append("%d: invalid UTF-8" % i)
            continue
        if not text:
            faults.append("%d: empty text" % i)
        if unicodedata.normalize("NFC", text) != text:
            faults.append("%d: not NFC" % i)
        if any(c in BIDI for c in text):
            faults.append("%d: bidi control character" % i)
        want = from_english.get(i, sorted(TOKENS.get(i, [])))
        have = sorted(TOKEN_RE.findall(text))
        if want != have:
            faults.append("%d: tokens %s, English has %s" % (i, have, want))
        ends = text[:1].isspace() or text[-1:].isspace()
        if (i in TRAILING_BLANK) != (text[-1:] == " ") or (
                ends and i not in TRAILING_BLANK):
            faults.append("%d: blanks at the ends differ from English" % i)
    return "%s %s: %d entries" % (lang, kind, len(entries)), faults


def dump(path):
    _, _, entries, _ = parse_table(path)
    for _, data in entries:
        text = TOKEN_RE.sub(" ", data.decode("utf-8", "replace"))
        text = re.sub(r"<[^>]*>", " ", text)
        print(" ".join(text.split()))


def main(argv):
    if argv[:1] == ["--dump"]:
        for p in argv[1:]:
            dump(p)
        return 0
    bad = 0
    for p in argv:
        summary, faults = check(p)
        print(("FAIL " if faults else "ok   ") + summary)
        for f in faults:
            print("     " + f)
        bad += bool(faults)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
