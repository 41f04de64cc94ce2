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
# Four frames whose local colour tables hold 2, 4, 8 and 16 colours of the
# bytes 2C, 3B and 21 (image, trailer, extension): a walk that passes over
# a table by a wrong size lands on one of them. ImageMagick gives the first
# frame the global table; it is moved into the frame.
$C -size 8x8 xc:'#2C2C2C' -fill '#3B3B3B' -draw 'point 0,0' \
  \( -size 8x8 xc:'#2C2C2C' -fill '#3B3B3B' -draw 'point 0,0' -fill '#21FF00' -draw 'point 1,0' \
     -fill '#2C3B21' -draw 'point 2,0' \) \
  \( -size 8x8 xc:'#3B2C21' -fill '#2C2C2C' -draw 'point 0,0' -fill '#21FF00' -draw 'point 1,0' \
     -fill '#3B3B3B' -draw 'point 2,0' -fill '#002C00' -draw 'point 3,0' -fill '#21212C' -draw 'point 4,0' \
     -fill red -draw 'point 5,0' -fill blue -draw 'point 6,0' \) \
  \( -size 8x8 xc:'#2C2C2C' -fill '#3B3B3B' -draw 'rectangle 0,0 1,7' -fill '#21FF00' -draw 'rectangle 2,0 2,7' \
     -fill '#2C0021' -draw 'point 3,0' -fill '#2C0022' -draw 'point 3,1' -fill '#2C0023' -draw 'point 3,2' \
     -fill '#2C0024' -draw 'point 3,3' -fill '#2C0025' -draw 'point 3,4' -fill '#2C0026' -draw 'point 3,5' \
     -fill '#2C0027' -draw 'point 3,6' -fill '#2C0028' -draw 'point 3,7' -fill '#3B0021' -draw 'point 4,0' \
     -fill '#3B0022' -draw 'point 4,1' -fill '#3B0023' -draw 'point 4,2' -fill '#3B0024' -draw 'point 4,3' \) \
  +dither -set delay 10 global.gif
python3 -c '
d = bytearray(open("global.gif", "rb").read())
flags = d[10]
size = 3 * (2 << (flags & 7))
table = d[13:13 + size]
d[10] = flags & 0x70
del d[13:13 + size]
i = 13
while d[i] != 0x2C:  # past the extensions before the first image
    i += 2
    while d[i]:
        i += d[i] + 1
    i += 1
d[i + 9] |= 0x80 | (flags & 7)
d[i + 10:i + 10] = table
open("local-tables4.gif", "wb").write(d)'
rm global.gif
