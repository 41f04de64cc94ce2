#!/usr/bin/env python3
"""Extract the English library texts from the text catalogue.

The catalogue is a Markdown document whose rows read
    | ID | "English text" |                  a text used word for word
    | ID | "Update" (noun) |                  the same, with a note on its meaning
    | ID | "Deutsch" (language-independent) |
    | ID | text 397 followed by " (Abc)" (derived) |
    | ID | text 884, alone or followed by " (", text 454 and ")" (derived) |
    | ID | a paragraph: "On ", then a link ... then " we have ..." |
The last kind gives only fixed pieces of a text; what lies between them
(names, links, addresses) is ours to write.

Usage:
    extract_catalogue.py CATALOGUE.md --tsv OUT.tsv [--cpp OUT.cpp]

The TSV holds one line per catalogue row, fields separated by tabs, with
backslash, tab, CR and LF escaped as \\\\, \\t, \\r, \\n:
    ID  exact        TEXT               the table text, word for word
    ID  parts        PIECE  PIECE ...   pieces the table text holds in order
    ID  independent  TEXT               a language-independent text
    ID  suffix       SOURCE-ID  SUFFIX  derived: text SOURCE-ID + SUFFIX
    ID  name         NATIVE-ID  NAME-ID derived language entry
The --cpp output is the English library table (texts/library/en.cpp); the
pieces rows are completed from COMPLETIONS below.
"""

import argparse
import re
import sys

ROW = re.compile(r'^\| (\d+) \| (.*) \|$')
EXACT = re.compile(r'^"(.*)"(?: \(([a-z -]+)\))?$')
SUFFIX = re.compile(r'^text (\d+) followed by "(.*)" \(derived\)$')
NAME = re.compile(r'^text (\d+), alone or followed by " \(", text (\d+) and "\)" \(derived\)$')
PIECE = re.compile(r'"([^"]*)"')

# Our completions of the texts that the catalogue gives only in pieces.
# "<WEB>" stands for the project's web address (a build setting); the loader
# replaces it, or drops the link (keeping its label) and a paragraph that
# holds a bare address when no address is configured.
COMPLETIONS = {
    819: ("If you should have any suggestions or criticism regarding this software, "
          "if you have some wishes for the next release or you want to tell something to "
          "Halvcrest, the author of this software, you can write to us. "
          "Simply use our contact form on <a=<WEB>>our website</a>."),
    820: ("On <a=<WEB>>our website</a> we have established a portal with explanations and "
          "frequently asked questions about this software. Additionally, it is possible "
          "to ask your own questions there."),
    822: ("We are constantly endeavored to offer you the best software possible. Therefore, "
          "our applications are frequently updated and extended. If you should have noticed "
          "an error in the software or want to suggest any improvement or suggestion, you can "
          "always do that on the following website:<p2><a=<WEB>>Halvcrest Support</a>"),
    824: ("Under circumstances, maybe a custom-made software solution is most suitable for "
          "your individual needs and can solve your individual tasks in the best manner. "
          "This need not be expensive, but you can save a lot of work and time. Such a "
          "solution can be both an individual adaptation of an existing software as well as "
          "the programming of a new application for Windows, macOS, Linux or the Web. For "
          "further information and some examples, visit the following website:"
          "<p2><a=<WEB>>Halvcrest Custom Software</a>"),
    825: ("Apparently, the program file is still located in the ZIP archive. This may cause "
          "that not all program functions can be executed correctly.\r\n\r\n"
          "Please unzip the program from the ZIP folder and start the unpacked program "
          "again afterwards.\r\n\r\n"
          "You can find more information about that on:\r\n<WEB>"),
}


def escape_tsv(s):
    return (s.replace('\\', '\\\\').replace('\t', '\\t')
             .replace('\r', '\\r').replace('\n', '\\n'))


def escape_cpp(s):
    return (s.replace('\\', '\\\\').replace('"', '\\"')
             .replace('\r', '\\r').replace('\n', '\\n'))


def parse(lines):
    """Yields (id, kind, fields) for every catalogue row."""
    in_catalogue = False
    for line in lines:
        line = line.rstrip('\n')
        if line.startswith('*ID 0:'):
            in_catalogue = True
        if not in_catalogue:
            continue
        if line.startswith('**') and in_catalogue:
            break  # the section after the catalogue
        m = ROW.match(line)
        if not m:
            continue
        text_id, cell = int(m.group(1)), m.group(2)
        if text_id == 0:
            continue
        m = EXACT.match(cell)
        if m:
            note = m.group(2)
            kind = 'independent' if note == 'language-independent' else 'exact'
            yield text_id, kind, [m.group(1)]
            continue
        m = SUFFIX.match(cell)
        if m:
            yield text_id, 'suffix', [m.group(1), m.group(2)]
            continue
        m = NAME.match(cell)
        if m:
            yield text_id, 'name', [m.group(1), m.group(2)]
            continue
        pieces = PIECE.findall(cell)
        if not pieces:
            sys.exit(f'row {text_id}: cannot read "{cell}"')
        yield text_id, 'parts', pieces


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('catalogue')
    ap.add_argument('--tsv', required=True)
    ap.add_argument('--cpp')
    args = ap.parse_args()
    with open(args.catalogue, encoding='utf-8') as f:
        rows = list(parse(f))
    ids = [r[0] for r in rows]
    if ids != sorted(set(ids)):
        sys.exit('catalogue ids are not strictly ascending')
    with open(args.tsv, 'w', encoding='utf-8', newline='\n') as out:
        for text_id, kind, fields in rows:
            out.write('\t'.join([str(text_id), kind] + [escape_tsv(x) for x in fields]) + '\n')
    if args.cpp:
        table = []
        for text_id, kind, fields in rows:
            if kind == 'exact':
                table.append((text_id, fields[0]))
            elif kind == 'parts':
                text = COMPLETIONS[text_id]
                pos = 0
                for piece in fields:  # the completion must hold every piece in order
                    found = text.find(piece, pos)
                    if found < 0:
                        sys.exit(f'completion of {text_id} lacks "{piece}"')
                    pos = found + len(piece)
                table.append((text_id, text))
        with open(args.cpp, 'w', encoding='utf-8', newline='\n') as out:
            out.write('// English library texts: the complete table. Generated by\n'
                      '// texts/tools/extract_catalogue.py from the text catalogue; do not edit\n'
                      '// by hand (tests/texts/english_catalogue_test.cpp checks it).\n'
                      '#include "texts/text_tables.h"\n\n'
                      'namespace qb {\nnamespace {\nconst TextEntry kEntries[] = {\n')
            for text_id, text in table:
                out.write(f'    {{{text_id}, "{escape_cpp(text)}"}},\n')
            out.write('};\n}  // namespace\n\nconst TextTable kLibraryTextsEN{kEntries};\n'
                      '}  // namespace qb\n')


if __name__ == '__main__':
    main()
