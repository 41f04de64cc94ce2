#!/usr/bin/env bash
# Generates a small document corpus into the folder given: DOCX, ODT, EPUB
# and HTML written by pandoc from one Markdown text with title, author,
# language, subject and keywords, plus an RTF file with a full information
# group (pandoc writes none). Every file is a few kilobytes.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
printf '# Heading\n\nSome text with a few words in it.\n\nA second paragraph.\n' > in.md
for fmt in docx odt epub html; do
  pandoc -s -M 'title=Quarterly & Report' -M 'author=Jürgen Ann' -M lang=de -M subject=Numbers \
    -M keywords=alpha in.md -o "doc.$fmt"
done
pandoc -s -M 'title=Plain Title' -M 'author=Bo' in.md -o plain.docx
pandoc -s -M 'title=Plain Title' -M 'author=Bo' in.md -o plain.epub
printf '%s' '{\rtf1\ansi{\fonttbl{\f0 Arial;}}{\info{\title Hand Title}{\author Ann Writer}{\subject Subj}{\keywords k1 k2}{\creatim\yr2021\mo3\dy4\hr10\min11}{\nofpages3}{\nofwords55}{\nofchars120}{\nofcharsws140}{\edmins7}}\pard Hello\par}' > hand.rtf
rm in.md
