#!/usr/bin/env bash
# Builds the two folder trees a new user's journey works on, from the corpus
# generators: audio with known tags, images of known sizes, texts, nested
# folders, a hidden file and the hostile names of the export tests.
# Usage: make_tree.sh <folder> [python]
#   <folder>/first   given on the command line
#   <folder>/second  added through the folder dialog
#   <folder>/artists.tsv  file name <TAB> artist the generator wrote
set -euo pipefail
out=$1
py=${2:-python3}
here=$(cd "$(dirname "$0")" && pwd)
corpus=$here/../metadata/corpus
rm -rf "$out"
mkdir -p "$out/first" "$out/second"
first=$out/first
second=$out/second

bash "$corpus/make_audio_corpus.sh" "$first/Music & Sound" "$py" >/dev/null 2>&1
bash "$corpus/make_media_corpus.sh" "$first/media/pictures" >/dev/null 2>&1
# Videos stay out: they add seconds of reading and nothing this journey checks.
mkdir -p "$first/media/videos"
mv "$first/media/pictures/"*.{avi,mp4,flv,mov,3gp,3g2,f4v,mkv,webm} "$first/media/videos/"

mkdir -p "$first/texts/deep/er/and deeper"
printf 'one line\n' > "$first/texts/short.txt"
printf 'first\r\nsecond\r\nthird\r\n' > "$first/texts/windows lines.txt"
printf '\xEF\xBB\xBFwith a byte order mark\n' > "$first/texts/bom.txt"
printf 'Gr\xC3\xBC\xC3\x9Fe aus K\xC3\xB6ln\n' > "$first/texts/deep/umlauts.txt"
printf 'at the bottom\n' > "$first/texts/deep/er/and deeper/bottom.txt"
printf 'not shown by file managers\n' > "$first/texts/.hidden.txt"
: > "$first/texts/empty.txt"

# The hostile names (tests/support/hostile_names.h), each a small text, and
# an audio file whose artist carries an ampersand in its name too.
hostile=$first/hostile
mkdir -p "$hostile"
while IFS= read -r -d '' name; do
  printf 'hostile\n' > "$hostile/$name"
done < <(printf '%s\0' \
  "<img src=x onerror=\"document.title='IN'+'JECTED'\">.txt" 'a"b.txt' ' lead.txt' \
  "$(printf 'trail.txt\t')" "$(printf 'two\nlines.txt')" 'Ärger.txt' '日本.txt' '=1+1.csv' \
  "$(printf 'bad\001.txt')" "$(printf 'caf\351.txt')")
cp "$first/Music & Sound/cbr.mp3" "$hostile/Tom & Jerry.mp3"

# The second tree: nested folders, one picture and one song again under
# other names, a blank in the folder name.
mkdir -p "$second/more files/inner"
cp "$first/media/pictures/photo.jpg" "$second/more files/holiday photo.jpg"
cp "$first/Music & Sound/plain.flac" "$second/more files/inner/song.flac"
printf 'second tree\n' > "$second/more files/readme.txt"
printf 'inner text\n' > "$second/more files/inner/notes.txt"

# The artists the audio generator wrote (file name, artist), as mutagen
# reads them.
{
  a='Ärger & Söhne'
  for f in cbr.mp3 vbr.mp3 id3v23.mp3 id3v24.mp3 plain.flac vorbis.ogg opus.opus wma.wma \
           tagged.wv "Tom & Jerry.mp3" song.flac; do
    printf '%s\t%s\n' "$f" "$a"
  done
  printf 'id3v1only.mp3\tPlain Artist\n'
  printf 'encodings.mp3\tKünstler UTF-16BE\n'
  # speexenc writes the artist as "author", which is no artist field.
  for f in speex.spx mono.mp3 mpeg2.mp3 mpeg25.mp3 mono.ogg six.flac untagged.wv six.wv short64.wma track.wma; do
    printf '%s\t\n' "$f"
  done
} > "$out/artists.tsv"
