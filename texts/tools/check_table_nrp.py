#!/usr/bin/env python3
"""Checks the Dutch, Russian and Polish text tables (library and program).

Usage: check_table_nrp.py FILE...   (texts/library/nl.cpp, texts/program/ru.cpp, ...)
       check_table_nrp.py --dump FILE...   prints "id<TAB>text" lines for spell
       checking (both forms of a text that depends on the web address; CR LF
       shown as a blank)

For every table it checks: valid UTF-8, NFC, no bidi control characters,
ids ascending and unique, exactly the expected id set, the placeholders,
panel markup and edge blanks of the English text kept, and a few fixed
texts. Entries whose text depends on the project's web address
(`kHasWebAddress ? A : B`) are checked in both forms. Exit status 1 on any
finding.
"""
import re
import sys
import unicodedata
from pathlib import Path


def ranges(text):
    ids = set()
    for part in text.split(","):
        part = part.strip()
        if "-" in part:
            a, b = part.split("-")
            ids.update(range(int(a), int(b) + 1))
        elif part:
            ids.add(int(part))
    return ids


# Every library id that the English table fills.
LIBRARY_ALL = ranges("1-408, 416-478, 488-515, 517-826, 898-907")

# Library ids that every one of these tables leaves in English.
ENGLISH_IN_ALL = ranges(
    "17-23, 51, 52, 68, 74-78, 89, 100, 101, 109, 110, 115, 116, 119, 132,"
    " 137-147, 149, 156, 161, 187, 216, 253, 258, 308-318, 382, 393, 394,"
    " 423-429, 449-452, 458, 498, 529, 530, 544, 584, 586, 606, 607, 642, 661,"
    " 679, 683, 686, 688-694, 698-702")

# Further library ids each table leaves in English.
ENGLISH_FURTHER = {
    "nl": ranges(
        "24, 45, 59, 66, 73, 83, 84, 96-99, 124, 134, 136, 153, 197, 206,"
        " 242-244, 252, 254, 256, 257, 259, 260, 284, 285, 295, 302-304, 322,"
        " 330, 332, 334, 337, 348, 349, 360, 416-420, 431-433, 448, 477, 527,"
        " 668, 669, 675, 677, 680-682, 684, 685, 687, 695-697, 711, 757, 758,"
        " 898-907"),
    "ru": ranges(
        "24, 45, 59, 66, 73, 97, 99, 134, 197, 206, 242-244, 254, 256, 257, 284,"
        " 285, 295, 302-304, 322, 337, 360, 448, 527, 668, 669, 675, 711,"
        " 900-907"),
    "pl": ranges(
        "45, 59, 66, 97, 99, 134, 197, 206, 242, 243, 254, 256, 257, 284, 285,"
        " 295, 302-304, 337, 448, 527, 668, 669, 675, 711, 902-907"),
}

# Program table texts; the composed and fixed ids never appear in a table.
PROGRAM_ALL = ranges("908-976, 1082-1084")
PROGRAM_ENGLISH = ranges(
    "916, 920, 925, 932-934, 936-944, 947-952, 958, 976")

# Placeholders and markup of the English texts, by id. Only ids that carry
# any are listed; "%tab%" is typed by the user and must stay literal.
ENGLISH_TOKENS = {
    20: ["<X>"], 75: ["<X>"], 89: ["<X>"], 100: ["<X>"], 115: ["<X>"],
    116: ["<X>"], 161: ["<X>", "<Y>"], 257: ["<X>"],
    310: ["<E>", "<C>", "<F>"], 311: ["<E>", "<C1>", "<C2>", "<F>"],
    312: ["<E>", "<C>", "<F>"], 531: ["<X>"], 537: ["<X>"], 538: ["<X>"],
    539: ["<X>"], 617: ["<X>", "<Y>"], 665: ["%tab%"], 694: ["<X>"],
    700: ["<X>"], 701: ["<X>"], 719: ["<X>"], 737: ["<EXT>"],
    738: ["<EXT>"], 741: ["<EXT>"], 742: ["<EXT>"], 805: ["<X>"],
    907: ["<X>", "<Y>"],
}
# Texts shown in the markup panel: with a web address each holds one link to
# it (822 and 824 end in "<p2>" and the link); without one, no markup.
LINKED = {819, 820, 822, 824}
P2_BEFORE_LINK = {822, 824}
# English texts that end with a blank.
TRAILING_BLANK = {156, 662, 692, 693, 774, 943}

FIXED = {
    ("nl", "library"): {617: "Pagina <X> van <Y>"},
    ("ru", "library"): {617: "Страница <X> из <Y>", 189: "Да", 190: "Нет"},
    ("pl", "library"): {617: "Strona <X> z <Y>"},
}

TOKEN_RE = re.compile(r"<(?:X|Y|E|F|C|C1|C2|EXT)>|%tab%")
BIDI = {0x061C, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E,
        0x2066, 0x2067, 0x2068, 0x2069}
SAMPLE_ADDRESS = "quillbox.test"


def expected_ids(lang, kind):
    if kind == "library":
        return LIBRARY_ALL - ENGLISH_IN_ALL - ENGLISH_FURTHER[lang]
    return PROGRAM_ALL - PROGRAM_ENGLISH


def unescape(body):
    out, i = [], 0
    simple = {"n": "\n", "r": "\r", "t": "\t", '"': '"', "\\": "\\", "'": "'"}
    while i < len(body):
        c = body[i]
        if c == "\\":
            n = body[i + 1]
            if n not in simple:
                raise ValueError("unsupported escape \\" + n)
            out.append(simple[n])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


LEX_RE = re.compile(r'\s*(?:"((?:[^"\\\n]|\\.)*)"|(QB_WEB_ADDRESS)|(kHasWebAddress)|(\?)|(:))')


def evaluate(expr, address):
    """Returns the text an entry's expression gives for one web address."""
    pos, parts = 0, []
    while pos < len(expr.rstrip()):
        m = LEX_RE.match(expr, pos)
        if not m:
            raise ValueError("cannot read: " + expr[pos:pos + 40])
        parts.append(m)
        pos = m.end()
    if parts and parts[0].group(3):
        q = next(k for k, p in enumerate(parts) if p.group(4))
        c = next(k for k, p in enumerate(parts) if p.group(5))
        parts = parts[q + 1:c] if address else parts[c + 1:]
    text = []
    for p in parts:
        if p.group(1) is not None:
            text.append(unescape(p.group(1)))
        elif p.group(2):
            text.append(address)
        else:
            raise ValueError("unexpected token in " + expr[:40])
    return "".join(text)


ENTRY_RE = re.compile(r"^\s*\{(\d+),\s*(.*)\},\s*$")


def parse(path):
    raw = Path(path).read_bytes()
    src = raw.decode("utf-8")  # raises on invalid UTF-8
    body = src.split("kEntries[] = {", 1)[1].split("\n};", 1)[0]
    entries, pending = [], ""
    for line in body.split("\n"):
        if not line.strip() or line.strip().startswith("//"):
            continue
        pending = (pending + " " + line.strip()) if pending else line
        m = ENTRY_RE.match(pending)
        if m:
            entries.append((int(m.group(1)), m.group(2)))
            pending = ""
    if pending:
        raise ValueError("unfinished entry: " + pending[:60])
    return src, entries


def check(path):
    p = Path(path)
    lang, kind = p.stem, p.parent.name
    problems = []
    src, entries = parse(path)
    if not unicodedata.is_normalized("NFC", src):
        problems.append("file is not NFC")
    ids = [i for i, _ in entries]
    for a, b in zip(ids, ids[1:]):
        if b <= a:
            problems.append(f"ids not ascending/unique at {a}, {b}")
    want = expected_ids(lang, kind)
    missing, extra = sorted(want - set(ids)), sorted(set(ids) - want)
    if missing:
        problems.append(f"missing ids: {missing}")
    if extra:
        problems.append(f"extra ids: {extra}")
    fixed = FIXED.get((lang, kind), {})
    for i, expr in entries:
        for address in ("", SAMPLE_ADDRESS):
            t = evaluate(expr, address)
            where = f"{i}" + (" (with address)" if address else "")
            if not t.strip():
                problems.append(f"{where}: empty text")
            if any(ord(c) in BIDI for c in t):
                problems.append(f"{where}: bidi control character")
            if not unicodedata.is_normalized("NFC", t):
                problems.append(f"{where}: not NFC")
            if sorted(TOKEN_RE.findall(t)) != sorted(ENGLISH_TOKENS.get(i, [])):
                problems.append(f"{where}: placeholders {TOKEN_RE.findall(t)}")
            if (i in TRAILING_BLANK) != t.endswith(" ") or t.startswith(" "):
                problems.append(f"{where}: edge blanks differ from English")
            if i in fixed and t != fixed[i]:
                problems.append(f"{where}: must be {fixed[i]!r}")
            link = f"<a={address}>{address}</a>"
            if i in LINKED and address:
                if t.count("<a=") != 1 or t.count(link) != 1:
                    problems.append(f"{where}: needs exactly one link")
                if i in P2_BEFORE_LINK and not t.endswith("<p2>" + link):
                    problems.append(f"{where}: must end in '<p2>' and the link")
                if t.count("<p2>") != (i in P2_BEFORE_LINK):
                    problems.append(f"{where}: '<p2>' count differs")
            elif "<a=" in t or "<p2>" in t or "</a>" in t:
                problems.append(f"{where}: unexpected markup")
            if i == 825:
                paragraphs = 3 if address else 2
                if t.count("\r\n\r\n") != paragraphs - 1:
                    problems.append(f"{where}: expected {paragraphs} paragraphs")
                if address and not t.endswith("\r\n" + address):
                    problems.append(f"{where}: must end with CR LF and the address")
            elif "\r" in t or "\n" in t:
                problems.append(f"{where}: line break in text")
    if lang == "ru" and kind == "library":
        texts = {i: evaluate(e, "") for i, e in entries}
        if texts.get(189, "").lower() != "да" or texts.get(190, "").lower() != "нет":
            problems.append("189/190 do not lower-case to да/нет")
    for msg in problems:
        print(f"{path}: {msg}")
    print(f"{path}: {len(entries)} entries, expected {len(want)}"
          + ("" if problems else ", ok"))
    return not problems


def dump(path):
    _, entries = parse(path)
    for i, expr in entries:
        forms = dict.fromkeys(evaluate(expr, a) for a in ("", SAMPLE_ADDRESS))
        for text in forms:
            print(f"{i}\t" + text.replace("\r\n", " "))


def main():
    if sys.argv[1:2] == ["--dump"]:
        for f in sys.argv[2:]:
            dump(f)
        return
    ok = all([check(f) for f in sys.argv[1:]])
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
