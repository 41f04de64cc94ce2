#!/bin/sh
# cmake --install into a fresh prefix puts the program, its desktop entry,
# its icon and its settings MIME type where a desktop finds them, and each
# is valid: the entry for desktop-file-validate, the icons of their stated
# size, the MIME package for update-mime-database (which must then map
# *.qbs to the type the settings window's association registers).
# install_check.sh BUILD_DIR; exit 77 skips (a tool missing outside CI).
set -eu
build=$1
need() {
  command -v "$1" >/dev/null 2>&1 && return 0
  echo "missing tool: $1"
  [ "${CI:-}" = true ] && exit 1
  exit 77
}
need desktop-file-validate
need update-mime-database
need python3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "FAIL: $*"; exit 1; }

[ -x "$prefix/bin/quillbox" ] || fail "no program in bin"
"$prefix/bin/quillbox" --version | grep -q '^Quillbox [0-9][0-9.]* ([0-9]*\.[0-9]*\.[0-9]*)$' ||
  fail "--version of the installed program: $("$prefix/bin/quillbox" --version)"
[ -f "$prefix/share/doc/quillbox/README.md" ] || fail "no README for the help link"

entry=$prefix/share/applications/halvcrest-quillbox.desktop
[ -f "$entry" ] || fail "no desktop entry"
desktop-file-validate "$entry" || fail "desktop-file-validate"
grep -qx 'Exec=quillbox %F' "$entry" || fail "Exec line"
grep -qx 'Icon=halvcrest-quillbox' "$entry" || fail "Icon line"

for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/halvcrest-quillbox.png
  [ -f "$png" ] || fail "no ${size}px icon"
  got=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n"; print("%dx%d" % struct.unpack(">II", d[16:24]))' "$png")
  [ "$got" = "${size}x${size}" ] || fail "icon ${size}px is $got"
done
svg=$prefix/share/icons/hicolor/scalable/apps/halvcrest-quillbox.svg
[ -f "$svg" ] || fail "no scalable icon"
python3 -c 'import sys, xml.dom.minidom as m; d=m.parse(sys.argv[1]); assert d.documentElement.tagName=="svg"' "$svg" ||
  fail "scalable icon is no SVG document"

mime=$prefix/share/mime
[ -f "$mime/packages/halvcrest-quillbox-qbs.xml" ] || fail "no MIME package"
update-mime-database "$mime" || fail "update-mime-database"
grep -q 'application/x-quillbox-settings:\*\.qbs' "$mime/globs" || fail "*.qbs is not our type: $(cat "$mime/globs")"
grep -q 'application/x-quillbox-settings' "$entry" || fail "the entry does not open settings files"
echo "installed and valid"
