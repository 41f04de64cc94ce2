#!/usr/bin/env bash
# Regenerates the seed inputs under fuzz/seeds/ from the corpus scripts of
# the tests (tests/metadata/corpus/) and a few short ffmpeg encodes. Seeds
# of the facade targets start with the byte that picks their file name's
# extension (see each target); files are cut to their first 8 KiB, where
# every reader finds its headers. Usage: fuzz/make_seeds.sh [scratch folder]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$here/../tests/metadata/corpus
work=${1:-$(mktemp -d)}
seeds=$here/seeds
mkdir -p "$work"
"$src/make_media_corpus.sh" "$work/media" >/dev/null 2>&1
"$src/make_document_corpus.sh" "$work/document" >/dev/null 2>&1
"$src/make_pdf_corpus.sh" "$work/pdf" >/dev/null 2>&1
mkdir -p "$work/audio"
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
tone=(-f lavfi -i "sine=frequency=440:sample_rate=8000" -t 0.1 -metadata title=T -metadata artist=A -metadata track=3/12)
ff "${tone[@]}" -c:a libmp3lame "$work/audio/a.mp3"
ff "${tone[@]}" -c:a flac "$work/audio/a.flac"
ff "${tone[@]}" -c:a libvorbis "$work/audio/a.ogg"
ff -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 0.1 -metadata title=T -c:a libopus "$work/audio/a.opus"
ff "${tone[@]}" -c:a wmav2 -f asf "$work/audio/a.wma"
ff "${tone[@]}" -c:a pcm_s16le "$work/audio/a.wav"
ff "${tone[@]}" -c:a wavpack "$work/audio/a.wv"
# Monkey's Audio: a descriptor header (3.99, 1 frame of 100 blocks) and an APE tag.
python3 - "$work/audio/a.ape" <<'PY'
import struct, sys
h = b"MAC " + struct.pack("<HHII", 3990, 0, 52, 24) + bytes(20) + bytes(16)
h += struct.pack("<HHIIIHHI", 2000, 0, 100, 100, 1, 16, 2, 8000)
item = struct.pack("<II", 1, 0) + b"Title\0T"
tag = b"APETAGEX" + struct.pack("<IIII", 2000, len(item) + 32, 1, 0) + bytes(8)
open(sys.argv[1], "wb").write(h + bytes(40) + item + tag)
PY

put() {  # put <target> <selector byte or -> <file>...
  local target=$1 sel=$2
  shift 2
  mkdir -p "$seeds/$target"
  for f in "$@"; do
    local out=$seeds/$target/$(basename "$f")
    if [ "$sel" = - ]; then head -c 8192 "$f" >"$out"; else { printf "\\x$sel"; head -c 8192 "$f"; } >"$out"; fi
  done
}
rm -rf "$seeds"
m=$work/media a=$work/audio d=$work/document
# Selector bytes: the index of the name in the target's list.
put audioinfo 00 "$a/a.mp3"; put audioinfo 01 "$a/a.flac"; put audioinfo 02 "$a/a.ogg"; put audioinfo 03 "$a/a.opus"
put audioinfo 04 "$a/a.wma"; put audioinfo 05 "$a/a.wav"; put audioinfo 06 "$a/a.ape"; put audioinfo 07 "$a/a.wv"
put imageinfo 00 "$m/photo.jpg" "$m/low.jpg"; put imageinfo 01 "$m/rgba.png" "$m/grey16.png"
put imageinfo 02 "$m/pal.bmp" "$m/plain.bmp"; put imageinfo 03 "$m/anim.gif"; put imageinfo 04 "$m/single.tif" "$m/page.tif"
put imageinfo 05 "$m/multi.ico"; put imageinfo 07 "$m/photoshop.psd"
put imageinfo 08 "$m/grey.pgm" "$m/rgb.ppm" "$m/mono.pbm" "$m/deep.ppm"; put imageinfo 09 "$m/rgb.pam"
put imageinfo 0b "$m/lossy.webp" "$m/lossless.webp"
put videoinfo 00 "$m/clip.avi"; put videoinfo 01 "$m/moov-first.mp4" "$m/fragmented.mp4" "$m/rotated.mp4"
put videoinfo 02 "$m/clip.mov"; put videoinfo 04 "$m/clip.flv"; put videoinfo 85 "$m/clip.mkv"; put videoinfo 06 "$m/audio-first.webm"
put documentinfo 00 "$d/hand.rtf"; put documentinfo 01 "$d/doc.html"; put documentinfo 02 "$d/doc.docx"
put documentinfo 03 "$d/doc.odt"; put documentinfo 04 "$d/doc.epub"; put documentinfo 05 "$work/pdf/one-page.pdf"
put pdf - "$work"/pdf/*.pdf
put zip - "$d/doc.docx" "$d/doc.odt" "$d/plain.epub"
put docdom - "$d/doc.html"
printf 'dc:title\n' | cat - <(unzip -p "$d/doc.docx" docProps/core.xml) >"$seeds/docdom/core-title.xml"
printf 'meta[property=schema:numberOfPages]\n' | cat - <(unzip -p "$d/doc.epub" '*.opf') >"$seeds/docdom/epub-opf.xml"
mkdir -p "$seeds/docini" "$seeds/shelllink" "$seeds/textfile" "$seeds/textinfo"
printf '# c\r\n[main]\r\na=1\r\nb=x\\\\r\r\n; k\r\n[g|child]\r\nt|0|0=v\r\nt|1|-=\r\n' >"$seeds/docini/settings.ini"
printf '[InternetShortcut]\nURL=http://example.org/\n' >"$seeds/docini/shortcut.url"
cp "$seeds/docini/shortcut.url" "$seeds/shelllink/"
for cp in UTF-8 UTF-16LE UTF-16BE WINDOWS-1252 ISO-8859-15 UTF-7; do
  printf 'one\r\ntwo \xc3\xa9t\xc3\xa9\nthree\rfour\r\n' | iconv -f UTF-8 -t $cp >"$seeds/textfile/text-$cp.txt"
done
cp "$seeds"/textfile/* "$seeds/textinfo/"
# Settings, profiles, list files, action lists and the panel's markup:
# small hand-written inputs of each form.
mkdir -p "$seeds/actionlist" "$seeds/htmllayout" "$seeds/columns" "$seeds/filelistimport" "$seeds/settings"
printf 'replace ALL a "b c" -cr\r\nreplace 1 "" hello -c\r\nmove 1-2 1,3,5-9\r\nmove "1:SELECTED" 3\r\ncase xyz\r\ncase upper "" w\r\ncase title "x\\\\ry" w\r\n# a comment\r\n' >"$seeds/actionlist/list.al"
printf 'replace SELECTED "say ""hi""" ""\r\nnope  "a b"   c\r\n' >"$seeds/actionlist/quoted.al"
# Panel markup: a width byte and a padding/style byte, then the markup.
printf '\x30\x13<b>Bold</b> and <i>italic</i> text<br><a href="link:3">a link</a> <hint="tip">hint</hint><p>quillbox.org/help next <col=#FF0000>red</col><img src="pic"> <u>u</u><s>s</s><remx><movex=10><setx=5>x<remy><sety=3>y' >"$seeds/htmllayout/panel.txt"
printf '\x50\x02first line\r\nsecond line with example.org/page inside\r\n<column=40>col<prefix="- ">item<setstartx=10><setendx=200>' >"$seeds/htmllayout/plain.txt"
printf '[list]\r\nsubdirectories=0\r\nhiddenfiles=1\r\nfilter_name=*.txt\r\nfilter_name_regex=0\r\nfilter_name_matchcase=1\r\nfilter_extension=txt,csv\r\ncolumns=name=1|size=1|path=0|date=1|ext=1\r\ncolumnwidths=name=200|size=-5|path=2000000000|date=80\r\nonlytextfiles=1\r\n' >"$seeds/columns/profile.qbs"
printf '/home/user/a.txt\r\n/data/b c.mp3\r\n   /trim.txt  \r\n/x/\xe9t\xe9.txt\r\n/.hidden\r\nrelative.txt\r\n' >"$seeds/filelistimport/list.txt"
printf '/home/user/a.txt\r\n/d/\xc3\xa9.txt\r\n' | iconv -f UTF-8 -t UTF-16 >"$seeds/filelistimport/utf16.txt"
printf '[main]\r\ncheck=0\r\nsplit=2500\r\npanel=0\r\n[list]\r\ncolumns=name=1|size=0\r\ncolumnwidths=name=300\r\n[target]\r\nfolder=<keep>\r\nname=%%name%%-1\r\nformat=<keep>\r\noverwrite_file=1\r\n[page]\r\nedit=hello\r\ncolor=#00FF00\r\nmode=short\r\ncp=win1252\r\nbox=1\r\n[textfiles]\r\ncodepage=WINDOWS-1252\r\nbom=1\r\n[settings]\r\nautosave=1\r\n[general]\r\nrecursive=0\r\nmask=*.csv\r\nmode=full\r\n[format]\r\nactive=1\r\ncodepage=win1252\r\nsize=14\r\n[columns]\r\norder=size,name,ext\r\n' >"$seeds/settings/profile.qbs"
