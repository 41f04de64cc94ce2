#!/usr/bin/env python3
"""Compares our image and video readings with exiftool, identify and ffprobe.

Input: a TSV written by the test, one file a line:
  image <path> <width> <height> <resX> <resY> <count>
  video <path> <width> <height> <durationExact> <fps>
Prints every mismatch that the divergence table does not explain; exit 1 if any.
"""
import json
import os
import subprocess
import sys

# Deliberate divergences: (file name, field) -> reason.
DIVERGENCES = {
    ("fragmented.mp4", "duration"): "the movie header of a fragmented file holds 0; fragments are not walked",
    ("fragmented.mp4", "fps"): "no duration and no sample table, so no frame rate",
    ("audio-first.webm", "fps"): "block counting counts audio and video blocks together",
    ("clip.mkv", "fps"): "frame rate comes from counting blocks, which ffprobe does not do",
    ("clip.flv", "fps"): "ffprobe derives the rate from timestamps (1 kHz), metadata says 25",
    ("clip.f4v", "fps"): "the rate is samples per movie duration; this muxer's movie header is 80 ms longer than the track",
    ("photoshop.psd", "count"): "a Photoshop file counts as one image; identify also counts the layers",
    ("multi.ico", "width"): "an icon reports its widest image; exiftool reports the first",
    ("multi.ico", "height"): "an icon reports its widest image; exiftool reports the first",
}


def run(cmd):
    return subprocess.run(cmd, capture_output=True, text=True, check=False).stdout


def exif(path):
    data = json.loads(run(["exiftool", "-n", "-j", path]) or "[{}]")[0]
    return data


def identify_size(path):
    out = run(["identify", "-format", "%w %h\n", path]).split()
    return (int(out[0]), int(out[1])) if len(out) >= 2 else (-1, -1)


def frames(path):
    out = run(["identify", path])
    return len([l for l in out.splitlines() if l.strip()])


def probe(path):
    out = run(["ffprobe", "-v", "error", "-print_format", "json", "-show_streams", "-show_format", path])
    data = json.loads(out or "{}")
    video = next((s for s in data.get("streams", []) if s.get("codec_type") == "video"), {})
    rot = 0
    for sd in video.get("side_data_list", []) or []:
        if "rotation" in sd:
            rot = int(sd["rotation"])
    if "rotate" in video.get("tags", {}):
        rot = int(video["tags"]["rotate"])
    w, h = int(video.get("width", 0)), int(video.get("height", 0))
    if abs(rot) % 180 == 90:
        w, h = h, w
    num, _, den = video.get("avg_frame_rate", "0/1").partition("/")
    fps = float(num) / float(den) if float(den or 0) else 0.0
    if fps == 0:
        num, _, den = video.get("r_frame_rate", "0/1").partition("/")
        fps = float(num) / float(den) if float(den or 0) else 0.0
    dur = float(data.get("format", {}).get("duration", 0) or 0)
    return w, h, dur, fps


def main():
    bad = []
    for line in open(sys.argv[1], encoding="utf-8"):
        parts = line.rstrip("\n").split("\t")
        kind, path = parts[0], parts[1]
        name = os.path.basename(path)

        def check(field, ours, theirs, ok):
            if ok:
                return
            reason = DIVERGENCES.get((name, field))
            if reason:
                print(f"divergence {name} {field}: ours {ours}, theirs {theirs} ({reason})")
            else:
                bad.append(f"{name} {field}: ours {ours}, theirs {theirs}")

        if kind == "image":
            w, h, rx, ry, count = (int(x) for x in parts[2:7])
            e = exif(path)
            if "ImageWidth" not in e:  # formats exiftool does not read (PAM)
                e["ImageWidth"], e["ImageHeight"] = identify_size(path)
            check("width", w, e.get("ImageWidth"), w == int(e.get("ImageWidth", -1)))
            check("height", h, e.get("ImageHeight"), h == int(e.get("ImageHeight", -1)))
            if "XResolution" in e and e.get("ResolutionUnit", 0) not in (0, None) and (rx or ry):
                check("resX", rx, e["XResolution"], abs(rx - float(e["XResolution"])) < 0.51)
                check("resY", ry, e["YResolution"], abs(ry - float(e["YResolution"])) < 0.51)
            # identify reads an animated PNG as one image; exiftool counts its frames.
            n = int(e["AnimationFrames"]) if "AnimationFrames" in e else frames(path)
            check("count", count, n, count == n)
        else:
            w, h = int(parts[2]), int(parts[3])
            dur, fps = float(parts[4]), float(parts[5])
            pw, ph, pdur, pfps = probe(path)
            check("width", w, pw, w == pw)
            check("height", h, ph, h == ph)
            check("duration", dur, pdur, abs(dur - pdur) <= 0.0011 + 1e-9)
            check("fps", fps, pfps, pfps > 0 and abs(fps - pfps) / pfps <= 0.005)
    for b in bad:
        print("MISMATCH", b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
