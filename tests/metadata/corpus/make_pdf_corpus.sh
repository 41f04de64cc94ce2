#!/usr/bin/env bash
# Generates a small PDF corpus into the folder given: a hand-written base
# file, rewritten by qpdf (object streams on and off, QDF, linearised,
# encrypted) and updated in place by exiftool (an incremental update of the
# information dictionary; an XMP title). Every file is a few kilobytes.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"

python3 - <<'PY'
def pdf(info, pages, extra_catalog=''):
    objs = {1: '<< /Type /Catalog /Pages 2 0 R %s>>' % extra_catalog}
    kids = ' '.join('%d 0 R' % (10 + i) for i in range(pages))
    objs[2] = '<< /Type /Pages /Kids [%s] /Count %d >>' % (kids, pages)
    objs[4] = '<< /Length 44 >>\nstream\nBT /F1 24 Tf 72 700 Td (Hello world) Tj ET\n\nendstream'
    objs[5] = '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>'
    for i in range(pages):
        objs[10 + i] = ('<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R'
                        ' /Resources << /Font << /F1 5 0 R >> >> >>')
    if info:
        objs[3] = '<< %s >>' % info
    out = b'%PDF-1.4\n%\xe2\xe3\xcf\xd3\n'
    offsets = {}
    for n in sorted(objs):
        offsets[n] = len(out)
        out += ('%d 0 obj\n%s\nendobj\n' % (n, objs[n])).encode('latin-1')
    size = max(objs) + 1
    xref = len(out)
    out += b'xref\n0 %d\n0000000000 65535 f \n' % size
    for n in range(1, size):
        out += (b'%010d 00000 n \n' % offsets[n]) if n in offsets else b'0000000000 00000 f \n'
    trailer = '/Size %d /Root 1 0 R' % size + (' /Info 3 0 R' if info else '')
    out += ('trailer\n<< %s >>\nstartxref\n%d\n%%%%EOF\n' % (trailer, xref)).encode()
    return out

info = ('/Title (Quarterly Report \\(draft\\)) /Author <FEFF004A00FC007200670065006E> /Subject (Numbers)'
        ' /Keywords (alpha, beta) /Trapped /False /Creator (Hand Writer) /Producer (make_pdf_corpus)'
        ' /CreationDate (D:20210304101112+01\'00\') /ModDate (D:20220506070809Z)')
open('base.pdf', 'wb').write(pdf(info, 5))
open('one-page.pdf', 'wb').write(pdf('/Title (Single) /Author (Ann)', 1))
open('no-info.pdf', 'wb').write(pdf('', 2))
PY

qpdf --object-streams=generate base.pdf objstm.pdf
qpdf --object-streams=disable objstm.pdf nostm.pdf
qpdf --qdf base.pdf qdf.pdf
qpdf --linearize base.pdf linear.pdf
qpdf --linearize --object-streams=generate base.pdf linear-objstm.pdf
qpdf --encrypt u o 256 -- base.pdf encrypted.pdf
exiftool -q -PDF:Title=Newer -o exif-update.pdf base.pdf
exiftool -q -PDF:Author=Zed -o exif-objstm-update.pdf objstm.pdf
exiftool -q -XMP-dc:Title=XmpOnly -XMP-dc:Creator=XmpAuthor -o exif-xmp.pdf no-info.pdf
