#!/usr/bin/env bash
# Generates a small audio corpus into the folder given, with ffmpeg, lame,
# flac, oggenc, opusenc, speexenc, wavpack and mutagen (python). Every file
# is a second or two of tone. Usage: make_audio_corpus.sh <folder> [python]
set -euo pipefail
out=$1
py=${2:-python3}
mkdir -p "$out"
cd "$out"
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

ff -f lavfi -i "sine=frequency=440:sample_rate=44100" -f lavfi -i "sine=frequency=660:sample_rate=44100" \
  -filter_complex amerge=inputs=2 -t 2 -c:a pcm_s16le src-stereo.wav
ff -f lavfi -i "sine=frequency=440:sample_rate=44100" -t 2 -c:a pcm_s16le src-mono.wav
ff -f lavfi -i "sine=frequency=440:sample_rate=48000" -ac 6 -t 1 -c:a pcm_s16le src-six.wav

T="Quiet Morning"; A="Ärger & Söhne"; AL="Test Album"; Y=2021; G="Rock"; TR="3/12"; C="hello there"

# MPEG audio
lame --quiet -b 128 --add-id3v2 --tt "$T" --ta "$A" --tl "$AL" --ty $Y --tg "$G" --tn "$TR" --tc "$C" \
  src-stereo.wav cbr.mp3
lame --quiet -V 4 --add-id3v2 --id3v2-utf16 --tt "$T" --ta "$A" --tl "$AL" --ty $Y --tn 4 src-stereo.wav vbr.mp3
lame --quiet -m m -b 64 --tt "Mono Song" src-mono.wav mono.mp3
lame --quiet --resample 22.05 -b 64 --tt "Half Rate" src-stereo.wav mpeg2.mp3
lame --quiet --resample 11.025 -b 32 src-mono.wav mpeg25.mp3
lame --quiet -b 160 --id3v1-only --tt "Only Version One" --ta "Plain Artist" --tl "$AL" --ty 1999 --tg 17 --tn 5 \
  --tc "short comment" src-stereo.wav id3v1only.mp3
ff -i src-stereo.wav -c:a libmp3lame -b:a 192k -id3v2_version 3 -write_id3v1 1 -metadata title="$T" \
  -metadata artist="$A" -metadata album="$AL" -metadata date=$Y -metadata genre="$G" -metadata track="$TR" \
  -metadata disc=1/2 id3v23.mp3
ff -i src-stereo.wav -c:a libmp3lame -b:a 192k -id3v2_version 4 -metadata title="$T" -metadata artist="$A" \
  -metadata album="$AL" -metadata date=$Y -metadata genre="$G" -metadata track="$TR" id3v24.mp3
# Exact frames in every text encoding, written by mutagen.
cp mono.mp3 encodings.mp3
"$py" - encodings.mp3 <<'EOF'
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TCON, COMM, TRCK
t = ID3(sys.argv[1])
t.delete(sys.argv[1])
t = ID3()
t.add(TIT2(encoding=1, text="Titel über UTF-16"))
t.add(TPE1(encoding=2, text="Künstler UTF-16BE"))
t.add(TALB(encoding=3, text="Album UTF-8 ✓"))
t.add(TCON(encoding=0, text="(17)"))
t.add(TRCK(encoding=0, text="7"))
t.add(COMM(encoding=1, lang="eng", desc="iTunNORM", text="not this"))
t.add(COMM(encoding=1, lang="deu", desc="", text="Kommentar"))
t.save(sys.argv[1], v2_version=4)
EOF

# FLAC, Ogg Vorbis (one comment spanning pages), Opus, Speex
flac --silent -f -T TITLE="$T" -T ARTIST="$A" -T ALBUM="$AL" -T DATE=$Y -T GENRE="$G" -T TRACKNUMBER=3 \
  -T DISCNUMBER=1 -T COMMENT="$C" src-stereo.wav -o plain.flac
flac --silent -f -T title="lower case" src-six.wav -o six.flac
long=$(head -c 70000 /dev/zero | tr '\0' 'x')
oggenc --quiet -b 128 -t "$T" -a "$A" -l "$AL" -d $Y -G "$G" -N 3 -c "COMMENT=$long" -c "DISCNUMBER=2" \
  src-stereo.wav -o vorbis.ogg
oggenc --quiet -q 2 -t "Mono Vorbis" src-mono.wav -o mono.ogg
opusenc --quiet --title "$T" --artist "$A" --album "$AL" --date $Y --genre "$G" src-stereo.wav opus.opus
speexenc --quiet --title "$T" --author "$A" src-mono.wav speex.spx 2>/dev/null

# WMA, WAV, WavPack
ff -i src-stereo.wav -c:a wmav2 -b:a 128k -metadata title="$T" -metadata artist="$A" -metadata album="$AL" \
  -metadata genre="$G" -metadata comment="$C" wma.wma
ff -i src-stereo.wav -c:a wmav2 -b:a 64k -metadata title="Low Rate" short64.wma
ff -i src-mono.wav -c:a wmav2 -metadata track=3/12 -f asf track.wma
cp src-stereo.wav "Queen - Bohemian Rhapsody.wav"
ff -i src-mono.wav -ar 22050 -c:a pcm_u8 mono8.wav
ff -i src-six.wav -c:a pcm_s24le six.wav
wavpack -q -y -w "Title=$T" -w "Artist=$A" -w "Album=$AL" -w "Year=$Y" -w "Genre=$G" -w "Track=3" \
  -w "Comment=$C" src-stereo.wav -o tagged.wv
wavpack -q -y src-mono.wav -o untagged.wv
wavpack -q -y -hh src-six.wav -o six.wv
rm -f src-stereo.wav src-mono.wav src-six.wav
