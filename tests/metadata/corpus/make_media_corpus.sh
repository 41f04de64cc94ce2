#!/usr/bin/env bash
# Generates a small image and video corpus into the folder given, with
# ImageMagick, netpbm, cwebp, icotool and ffmpeg. Every file is tiny.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
im=/usr/bin/convert-im6.q16
[ -x "$im" ] || im=/usr/bin/convert

# Images
$im -size 64x48 gradient:red-blue -density 300 -units PixelsPerInch photo.jpg
$im -size 33x17 xc:green -quality 50 low.jpg
$im -size 70x30 xc:white -define png:color-type=6 rgba.png
$im -size 16x9 xc:grey -depth 16 -define png:color-type=0 grey16.png
$im -size 40x20 xc:yellow -type truecolor BMP3:plain.bmp
$im -size 40x20 xc:yellow -type palette -colors 16 BMP3:pal.bmp
$im -size 20x10 xc:red -size 20x10 xc:blue -size 20x10 xc:green -loop 0 anim.gif
$im -size 30x20 xc:red -size 30x20 xc:blue page.tif
$im -size 30x20 xc:red -density 72 -units PixelsPerInch single.tif
$im -size 25x25 xc:cyan -depth 8 photoshop.psd
$im -size 12x7 xc:orange -depth 8 rgb.ppm
$im -size 12x7 xc:orange -depth 16 deep.ppm
$im -size 12x7 xc:gray50 -depth 8 grey.pgm
$im -size 12x7 xc:black mono.pbm
$im -size 9x5 xc:purple -depth 8 rgb.pam
$im -size 16x16 xc:red ico16.png
$im -size 48x48 xc:red ico48.png
$im -size 32x32 xc:red ico32.png
icotool -c -o multi.ico ico16.png ico48.png ico32.png
$im -size 21x13 xc:blue lossy.png && cwebp -quiet -q 70 lossy.png -o lossy.webp
cwebp -quiet -lossless lossy.png -o lossless.webp
$im -size 21x13 xc:none -fill red -draw "rectangle 2,2 10,10" alpha.png && cwebp -quiet -lossless alpha.png -o alpha.webp
rm -f ico16.png ico48.png ico32.png lossy.png alpha.png

# Videos (a second or two of test pattern each)
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
src=(-f lavfi -i testsrc=size=160x90:rate=25 -t 2)
aud=(-f lavfi -i sine=frequency=440:sample_rate=48000 -t 2)
# Animations: three frames each.
ff -f lavfi -i testsrc=size=20x10:rate=5 -t 0.6 -plays 0 -f apng anim-apng.png
ff -f lavfi -i testsrc=size=20x10:rate=5 -t 0.6 -c:v libwebp -loop 0 anim.webp
ff "${src[@]}" -c:v mpeg4 clip.avi
# Audio longer than the video: the frame rate is the video track's own.
ff -f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i sine=d=3 -c:v libx264 -pix_fmt yuv420p -c:a aac longaudio.mp4
ff "${src[@]}" -c:v flv clip.flv
ff "${src[@]}" -c:v libx264 -pix_fmt yuv420p moov-last.mp4
ff "${src[@]}" -c:v libx264 -pix_fmt yuv420p -movflags +faststart moov-first.mp4
ff "${src[@]}" -c:v libx264 -pix_fmt yuv420p clip.mov
ff -f lavfi -i testsrc=size=176x144:rate=15 -t 2 -c:v h263 clip.3gp
ff -f lavfi -i testsrc=size=176x144:rate=15 -t 2 -c:v h263 -f 3g2 clip.3g2
ff "${src[@]}" -c:v libx264 -pix_fmt yuv420p -f f4v clip.f4v 2>/dev/null || ff "${src[@]}" -c:v libx264 -pix_fmt yuv420p -brand f4v clip.f4v
ff -f lavfi -i testsrc=size=192x108:rate=30 -t 2 -c:v libx264 -pix_fmt yuv420p -metadata:s:v:0 rotate=90 rotated.mp4
ff "${src[@]}" -c:v libx264 -pix_fmt yuv420p -movflags +frag_keyframe+empty_moov fragmented.mp4
ff "${src[@]}" -c:v libx264 -pix_fmt yuv420p clip.mkv
ff "${aud[@]}" "${src[@]}" -map 0:a -map 1:v -c:a libopus -c:v libvpx -b:v 200k audio-first.webm 2>/dev/null \
  || ff "${aud[@]}" "${src[@]}" -map 0:a -map 1:v -c:a libvorbis -c:v libvpx audio-first.webm
