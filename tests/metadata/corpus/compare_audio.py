#!/usr/bin/env python3
"""Compares our audio readings with mutagen (tags) and ffprobe (stream facts).

Input: a TSV written by the test, one file a line:
  path ok format artist title album year genre track disc comment
  durationExact sampleRate bitRate channels
Texts went through our cleaning (NUL, TAB and line breaks as spaces, runs of
spaces collapsed), so the reference texts are cleaned the same way first.
Prints every mismatch that the divergence table does not explain; exit 1 if any.
"""
import json
import os
import re
import subprocess
import sys

import mutagen
from mutagen.apev2 import APEv2File
from mutagen.asf import ASF
from mutagen.id3 import ID3FileType
from mutagen.wave import WAVE

# Deliberate divergences: (file name, field) -> reason.
DIVERGENCES = {
    ("wma.wma", "comment"): "ffmpeg stores the comment as an extended descriptor named Description; "
                            "the reader takes the content description and WM/Description",
    ("track.wma", "track"): "the WMA reader keeps the track number; the \"/12\" total is not part of it",
    ("opus.opus", "samplerate"): "Opus reports the input sample rate of its header; ffprobe the 48 kHz it decodes to",
}
# Fields whose comparison does not apply to a file (no tag of that kind).
NAME_ONLY = {".wav"}

CHANNELS = {"0": "mono", "1": "stereo", "2": "multi", "3": "unknown"}


def clean(text):
    text = text.replace("\0", " ").replace("\t", " ").replace("\r", " ").replace("\n", " ")
    if "  " in text:
        text = re.sub(" +", " ", text)
    return text.strip()


def first(value):
    if value is None:
        return ""
    if isinstance(value, (list, tuple)):
        return str(value[0]) if value else ""
    return str(value)


def id3_tags(f):
    t = f.tags or {}

    def text(key):
        return str(t[key].text[0]) if key in t and t[key].text else ""

    comment = ""
    comms = [fr for fr in t.values() if fr.FrameID == "COMM"] if t else []
    for fr in comms:
        if fr.desc == "":
            comment = str(fr.text[0]) if fr.text else ""
            break
    else:
        for fr in comms:
            if fr.desc == "ID3v1 Comment":
                comment = str(fr.text[0]) if fr.text else ""
    genre = t["TCON"].genres[0] if "TCON" in t and t["TCON"].genres else ""
    year = str(t["TDRC"].text[0]) if "TDRC" in t and t["TDRC"].text else ""
    return dict(artist=text("TPE1"), title=text("TIT2"), album=text("TALB"), year=year, genre=genre,
                track=text("TRCK"), disc=text("TPOS"), comment=comment)


def vorbis_tags(f):
    t = f.tags or {}

    def get(key):
        return first(t.get(key))

    return dict(artist=get("artist"), title=get("title"), album=get("album"), year=get("date"),
                genre=get("genre"), track=get("tracknumber"), disc=get("discnumber"), comment=get("comment"))


def asf_tags(f):
    t = f.tags or {}

    def get(key):
        return first(t.get(key))

    # WM/TrackNumber counts from 1, the older WM/Track from 0.
    track = get("WM/TrackNumber")
    if not track and get("WM/Track").isdigit():
        track = str(int(get("WM/Track")) + 1)
    return dict(artist=get("Author"), title=get("Title"), album=get("WM/AlbumTitle"), year=get("WM/Year"),
                genre=get("WM/Genre"), track=track, disc=get("WM/PartOfSet"),
                comment=get("Description"))


def ape_tags(f):
    t = f.tags or {}

    def get(key):
        return str(t[key]) if key in t else ""

    return dict(artist=get("Artist"), title=get("Title"), album=get("Album"), year=get("Year"),
                genre=get("Genre"), track=get("Track"), disc=get("DiscNumber"), comment=get("Comment"))


def reference_tags(path):
    f = mutagen.File(path)
    if f is None or isinstance(f, WAVE):
        return None
    if isinstance(f, ID3FileType):
        return id3_tags(f)
    if isinstance(f, ASF):
        return asf_tags(f)
    if isinstance(f, APEv2File) or path.endswith(".wv"):
        return ape_tags(f)
    return vorbis_tags(f)


def probe(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-print_format", "json", "-show_streams", "-show_format", path],
                         capture_output=True, text=True, check=False).stdout
    data = json.loads(out or "{}")
    audio = next((s for s in data.get("streams", []) if s.get("codec_type") == "audio"), {})
    return (int(audio.get("sample_rate", 0) or 0), int(audio.get("channels", 0) or 0),
            float(data.get("format", {}).get("duration", 0) or 0), int(audio.get("bit_rate", 0) or 0))


def first_frame_position(path):
    data = open(path, "rb").read()
    pos = 0
    if data[:3] == b"ID3":
        s = data[6:10]
        pos = 10 + (s[0] << 21 | s[1] << 14 | s[2] << 7 | s[3]) + (10 if data[5] & 0x10 else 0)
    while pos + 1 < len(data) and not (data[pos] == 0xFF and data[pos + 1] >= 0xE0):
        pos += 1
    return pos


def main():
    bad = []
    checked = 0
    for line in open(sys.argv[1], encoding="utf-8"):
        p = line.rstrip("\n").split("\t")
        path, ok, fmt = p[0], p[1], p[2]
        ours = dict(zip(["artist", "title", "album", "year", "genre", "track", "disc", "comment"], p[3:11]))
        dur, rate, kbit, chan = float(p[11]), int(p[12]), int(p[13]), CHANNELS[p[14]]
        name = os.path.basename(path)
        ext = os.path.splitext(name)[1].lower()

        def check(field, mine, theirs, good):
            nonlocal checked
            checked += 1
            if good:
                return
            reason = DIVERGENCES.get((name, field))
            if reason is not None:
                print(f"divergence {name} {field}: ours {mine!r}, theirs {theirs!r} ({reason})")
            else:
                bad.append(f"{name} {field}: ours {mine!r}, theirs {theirs!r}")

        check("ok", ok, "1", ok == "1")
        if ext not in NAME_ONLY:
            ref = reference_tags(path)
            for field in ours:
                want = clean(ref.get(field, "")) if ref else ""
                if field == "track" and want == "0":
                    want = ""
                if field == "title" and not want and fmt != "1":  # name fallback outside MP3
                    want = os.path.splitext(name)[0]
                check(field, ours[field], want, ours[field] == want)
        else:
            stem = os.path.splitext(name)[0]
            artist, _, title = stem.partition(" - ")
            if not title:
                artist, title = "", stem
            check("title", ours["title"], title, ours["title"] == title)
            check("artist", ours["artist"], artist, ours["artist"] == artist)

        prate, pchan, pdur, pbit = probe(path)
        check("samplerate", rate, prate, rate == prate)
        want_chan = "mono" if pchan == 1 else "stereo" if pchan == 2 else "multi"
        if fmt == "1" and pchan > 2:
            want_chan = "stereo"
        check("channels", chan, want_chan, chan == want_chan)
        size = os.path.getsize(path)
        if fmt == "1" and pbit and pbit % 1000 == 0 and name != "vbr.mp3":
            # CBR: the bit rate of the frames, the duration by its formula.
            formula = (size - first_frame_position(path)) * 8 / (kbit * 1000) if kbit else 0
            check("duration", dur, formula, abs(dur - formula) < 1e-6)
            check("bitrate", kbit, pbit // 1000, kbit == pbit // 1000)
        else:
            check("duration", dur, pdur, pdur > 0 and abs(dur - pdur) / pdur <= 0.01)
        if ext == ".wav":
            check("bitrate", kbit, round(pbit / 1000), kbit == round(pbit / 1000))
        if ext == ".ogg" and name == "vorbis.ogg":
            check("bitrate", kbit, pbit // 1000, kbit == pbit // 1000)
    for b in bad:
        print("MISMATCH", b)
    print(f"{checked} comparisons")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
