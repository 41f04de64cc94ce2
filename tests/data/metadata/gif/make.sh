#!/bin/sh
# Remakes the GIF fixtures with ImageMagick 6; the image counts the tests
# expect are those `identify FILE | wc -l` prints.
set -e
cd "$(dirname "$0")"
C=convert-im6.q16
# A square moving over a fixed background; Optimize cuts frames 2-4 to the
# changed area (left edges 0, 5 and 10).
$C -size 24x16 xc:white -fill red -draw "rectangle 0,0 3,3" \
  \( -size 24x16 xc:white -fill red -draw "rectangle 5,0 8,3" \) \
  \( -size 24x16 xc:white -fill red -draw "rectangle 10,4 13,7" \) \
  \( -size 24x16 xc:white -fill red -draw "rectangle 15,8 18,11" \) \
  -set delay 10 -loop 0 -layers Optimize optimized4.gif
# A transparent canvas and three frames at left edge 5, one of colour 2C0000.
$C -size 30x20 xc:none -page 30x20+5+0 -size 8x8 xc:'#2C0000' \
  -page 30x20+5+4 -size 8x8 xc:blue -page 30x20+5+9 -size 8x8 xc:green -set delay 20 offset3.gif
# One image and, before the trailer, a comment holding 2C 00 00 2C 00.
$C -size 10x10 xc:'#2C0000' one.gif
python3 -c '
d = open("one.gif", "rb").read()
open("comment-sep.gif", "wb").write(d[:-1] + b"\x21\xfe\x05,\0\0,\0\0;")'
rm one.gif
