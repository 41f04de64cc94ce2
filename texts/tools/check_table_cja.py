#!/usr/bin/env python3
"""Checks the Simplified Chinese, Japanese and Arabic text tables.

Usage: check_table_cja.py [--dump] FILE...

Each FILE is texts/library/<lang>.cpp or texts/program/<lang>.cpp for lang in
zhsimp, ja, ar. The table is read from its {id, "text"} lines (adjacent string
literals are joined, C escapes decoded) and checked for:

- ids strictly ascending (sorted, no duplicates);
- exactly the ids that language translates (missing and extra ids listed);
- every placeholder and markup token of the English text kept, no new ones;
- valid UTF-8 in NFC, no bidi control characters, no other control
  characters except the CR LF pairs of text 825;
- the fixed wording of text 617, and texts 189/190 unchanged by lower-casing
  (the composed yes/no texts are their lower case).

With --dump the decoded texts are printed as "id<TAB>text" lines (for review
and spell checking). Exit status 0 when every file passes.
"""
import os
import re
import sys
import unicodedata


def ids(ranges):
    """'1-3, 7' -> {1, 2, 3, 7}"""
    out = set()
    for part in ranges.replace(" ", "").split(","):
        if not part:
            continue
        if "-" in part:
            lo, hi = part.split("-")
            out.update(range(int(lo), int(hi) + 1))
        else:
            out.add(int(part))
    return out


# Library ids the English table fills.
ENGLISH_LIBRARY = ids("1-408, 416-478, 488-515, 517-826, 898-907")

# Library ids that every one of the six later languages leaves in English.
COMMON_ENGLISH = ids(
    "17-23, 51, 52, 68, 74-78, 89, 100, 101, 109, 110, 115, 116, 119, 132,"
    "137-147, 149, 156, 161, 187, 216, 253, 258, 308-318, 382, 393, 394,"
    "423-429, 449-452, 458, 498, 529, 530, 544, 584, 586, 606, 607, 642, 661,"
    "679, 683, 686, 688-694, 698-702")

RU_ENGLISH = ids(
    "24, 45, 59, 66, 73, 97, 99, 134, 197, 206, 242-244, 254, 256, 257, 284,"
    "285, 295, 302-304, 322, 337, 360, 448, 527, 668, 669, 675, 711, 900-907")

FURTHER_ENGLISH = {
    "zhsimp": RU_ENGLISH | {687, 806},
    "ja": ids(
        "24, 45, 59, 66, 73, 83, 84, 96-99, 134, 153, 197, 206, 242-244, 252,"
        "254, 256, 257, 259, 260, 284, 285, 295, 302-304, 322, 330, 332, 334,"
        "337, 348, 349, 360, 416-420, 448, 477, 527, 668, 669, 675, 687, 711,"
        "806, 898-907"),
    "ar": {687, 806},
}

# Program table texts; 1084 (the help paragraph) is translated by every
# language that has a program table.
ENGLISH_PROGRAM = ids("908-976, 1082-1084")
PROGRAM_ENGLISH = {
    "zhsimp": ids("916, 920, 925, 932-934, 936-944, 947-952, 958, 976"),
    "ja": ids("916, 920, 925, 932-934, 936-944, 947-952, 958, 976"),
    "ar": ids("916, 958, 976"),
}

EXPECTED_COUNT = {
    ("library", "zhsimp"): 685, ("library", "ja"): 664, ("library", "ar"): 724,
    ("program", "zhsimp"): 49, ("program", "ja"): 49, ("program", "ar"): 69,
}

TABLE_NAME = {"zhsimp": "ZHSIMP", "ja": "JA", "ar": "AR"}

TEXT_617 = {
    "zhsimp": "第 <X> 页，共 <Y> 页",
    "ja": "ページ <X> / <Y>",
    "ar": "<Y> من <X> الصفحة",
}

# Placeholders and markup of the English texts, by id (a token twice in the
# English text must appear twice in the translation).
TOKENS = {
    20: ["<X>"], 75: ["<X>"], 89: ["<X>"], 100: ["<X>"], 115: ["<X>"],
    116: ["<X>"], 161: ["<X>", "<Y>"], 257: ["<X>"],
    310: ["<E>", "<C>", "<F>"], 311: ["<E>", "<C1>", "<C2>", "<F>"],
    312: ["<E>", "<C>", "<F>"], 531: ["<X>"], 537: ["<X>"], 538: ["<X>"],
    539: ["<X>"], 617: ["<X>", "<Y>"], 694: ["<X>"], 700: ["<X>"],
    701: ["<X>"], 719: ["<X>"], 737: ["<EXT>"], 738: ["<EXT>"],
    741: ["<EXT>"], 742: ["<EXT>"], 805: ["<X>"], 907: ["<X>", "<Y>"],
    819: ["<a=<WEB>>", "</a>"], 820: ["<a=<WEB>>", "</a>"],
    822: ["<p2>", "<a=<WEB>>", "</a>"], 824: ["<p2>", "<a=<WEB>>", "</a>"],
    825: ["<WEB>"], 1084: ["<a=<WEB>>", "</a>"],
}
# Literal text a translation must carry unchanged.
LITERALS = {665: ["%tab%"]}

# "<a=<WEB>>label</a>" links to the project's web address and "<WEB>" is the
# bare address; the loader fills both in or drops them.
TOKEN_RE = re.compile(r"<a=<WEB>>|</a>|<(?:X|Y|E|F|C|C1|C2|EXT|p2?|b|/b|WEB)>")
BIDI = set([0x200E, 0x200F, 0x061C]) | set(range(0x202A, 0x202F)) | set(
    range(0x2066, 0x206A))

ENTRY_RE = re.compile(r'^\s*\{\s*(\d+)\s*,\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\},?\s*$')
LITERAL_RE = re.compile(r'"((?:[^"\\]|\\.)*)"')
ESCAPES = {"n": b"\n", "r": b"\r", "t": b"\t", '"': b'"', "\\": b"\\",
           "'": b"'", "?": b"?"}


def decode_literal(body, errors, where):
    out = bytearray()
    raw = body.encode("utf-8")
    i = 0
    while i < len(raw):
        c = raw[i:i + 1]
        if c != b"\\":
            out += c
            i += 1
            continue
        e = chr(raw[i + 1])
        if e in ESCAPES:
            out += ESCAPES[e]
            i += 2
        else:
            errors.append(f"{where}: unsupported escape \\{e}")
            i += 2
    return bytes(out)


def read_table(path, errors):
    entries = []
    src = open(path, "rb").read()
    try:
        text = src.decode("utf-8")
    except UnicodeDecodeError as e:
        errors.append(f"{path}: not valid UTF-8 ({e})")
        return entries, ""
    inside = False
    for n, line in enumerate(text.split("\n"), 1):
        if "kEntries[]" in line:
            inside = True
            continue
        if inside and line.strip().startswith("};"):
            inside = False
            continue
        if not inside or not line.strip():
            continue
        m = ENTRY_RE.match(line)
        if not m:
            errors.append(f"{path}:{n}: unreadable entry line: {line.strip()[:60]}")
            continue
        data = b"".join(decode_literal(b, errors, f"{path}:{n}")
                        for b in LITERAL_RE.findall(m.group(2)))
        entries.append((int(m.group(1)), data, n))
    return entries, text


def english_tokens(path):
    """Tokens per id of the English table beside path, if it is filled."""
    en = os.path.join(os.path.dirname(path), "en.cpp")
    if not os.path.exists(en):
        return {}
    entries, _ = read_table(en, [])
    return {i: sorted(TOKEN_RE.findall(d.decode("utf-8", "replace")))
            for i, d, _ in entries}


def check(path, dump):
    errors = []
    m = re.search(r"(library|program)/(zhsimp|ja|ar)\.cpp$", path)
    if not m:
        return [f"{path}: not a zhsimp/ja/ar table file"]
    kind, lang = m.groups()
    entries, text = read_table(path, errors)
    want_name = f"kLibraryTexts{TABLE_NAME[lang]}" if kind == "library" else \
        f"kProgramTexts{TABLE_NAME[lang]}"
    if f"const TextTable {want_name}{{kEntries}};" not in text:
        errors.append(f"{path}: does not define {want_name}{{kEntries}}")
    if kind == "library":
        expected = ENGLISH_LIBRARY - COMMON_ENGLISH - FURTHER_ENGLISH[lang]
    else:
        expected = ENGLISH_PROGRAM - PROGRAM_ENGLISH[lang]
    if len(expected) != EXPECTED_COUNT[(kind, lang)]:
        errors.append(f"internal: expected set has {len(expected)} ids")

    from_english = english_tokens(path)
    prev = None
    seen = set()
    for i, data, n in entries:
        where = f"{path}:{n} (id {i})"
        if prev is not None and i <= prev:
            errors.append(f"{where}: id not above the previous id {prev}")
        prev = i
        seen.add(i)
        try:
            s = data.decode("utf-8")
        except UnicodeDecodeError:
            errors.append(f"{where}: text is not valid UTF-8")
            continue
        if dump:
            print(f"{i}\t{s!r}" if ("\r" in s or "\n" in s) else f"{i}\t{s}")
        if not s:
            errors.append(f"{where}: empty text")
        if unicodedata.normalize("NFC", s) != s:
            errors.append(f"{where}: text is not NFC")
        for ch in s:
            cp = ord(ch)
            if cp in BIDI:
                errors.append(f"{where}: bidi control U+{cp:04X}")
            elif unicodedata.category(ch) == "Cc" and not (
                    i == 825 and ch in "\r\n"):
                errors.append(f"{where}: control character U+{cp:04X}")
        if i == 825 and s.replace("\r\n", "").count("\n") + s.replace(
                "\r\n", "").count("\r"):
            errors.append(f"{where}: line breaks must be CR LF pairs")
        got = sorted(TOKEN_RE.findall(s))
        want = from_english.get(i, sorted(TOKENS.get(i, [])))
        if got != want:
            errors.append(f"{where}: placeholders/markup {got}, "
                          f"English has {want}")
        for lit in LITERALS.get(i, []):
            if lit not in s:
                errors.append(f"{where}: literal {lit} missing")
        if s != s.strip(" ") and i not in (156, 662, 692, 693, 774, 943):
            errors.append(f"{where}: leading or trailing blank")
        if i == 617 and s != TEXT_617[lang]:
            errors.append(f"{where}: 617 must be {TEXT_617[lang]!r}")
        if i in (189, 190) and s.lower() != s:
            errors.append(f"{where}: changes under lower-casing")
    missing = sorted(expected - seen)
    extra = sorted(seen - expected)
    if missing:
        errors.append(f"{path}: missing ids {missing}")
    if extra:
        errors.append(f"{path}: extra ids {extra}")
    print(f"{path}: {len(entries)} entries, expected {len(expected)}",
          file=sys.stderr)
    return errors


def main(argv):
    dump = "--dump" in argv
    files = [a for a in argv if a != "--dump"]
    if not files:
        print(__doc__, file=sys.stderr)
        return 2
    errors = []
    for f in files:
        errors += check(f, dump)
    for e in errors:
        print(e, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
