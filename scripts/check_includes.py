#!/usr/bin/env python3
"""Checks the include direction of the libraries.

Every library may include its own headers and those of the libraries below
it, never one beside or above it (the order of docs/CONVENTIONS.md):

    core  <  metadata, texts, platform  <  controls  <  filelist  <  framework  <  app

Libraries on one level do not include each other. No library includes tests/,
bench/ or fuzz/. In the libraries that keep a Qt-free half (all but controls
and app) only files under a qt/ folder may include a qt/ header or a QtGui,
QtWidgets or QtPrintSupport header, and only they may include a library
that is Qt through and through (controls, app): the file list's model and
writers sit above the controls only through their qt/ half.

Usage: check_includes.py [SOURCE_ROOT]    (prints every violation; exit 1 if any)
       check_includes.py --self-test      (checks the checker on a small tree)
"""

import os
import re
import sys
import tempfile

LEVELS = {
    'core': 0,
    'metadata': 1, 'texts': 1, 'platform': 1,
    'controls': 2,
    'filelist': 3,
    'framework': 4,
    'app': 5,
}
NEVER = {'tests', 'bench', 'fuzz'}
# Inside the file list, the model and its contract (the files directly in
# filelist/) sit below the parts built on them: the writers and the reading.
FILELIST_UPPER = ('filelist/export/', 'filelist/reading/')
QT_ONLY_LIBRARIES = {'controls', 'app'}
GUI_MODULES = ('QtGui', 'QtWidgets', 'QtPrintSupport')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc')
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def gui_class_headers():
    """Names like "QImage" that the Qt GUI modules' include folders hold."""
    names = set()
    for base in ('/usr/include/x86_64-linux-gnu/qt6', '/usr/include/i386-linux-gnu/qt6', '/usr/include/qt6'):
        for module in GUI_MODULES:
            folder = os.path.join(base, module)
            if os.path.isdir(folder):
                names.update(n for n in os.listdir(folder) if n.startswith('Q') and '.' not in n)
    return names


def is_gui_include(target, gui_names):
    first = target.split('/', 1)[0]
    return first in GUI_MODULES or (target in gui_names and '/' not in target)


def violations(root, gui_names):
    found = []
    for library, level in LEVELS.items():
        top = os.path.join(root, library)
        for folder, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root)
                qt_side = library in QT_ONLY_LIBRARIES or '/qt/' in '/' + os.path.relpath(path, top)
                with open(path, encoding='utf-8', errors='replace') as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        quote, target = m.groups()
                        where = f'{rel}:{number}: '
                        if quote == '"':
                            first = target.split('/', 1)[0]
                            if first in NEVER:
                                found.append(where + f'includes "{target}" ({first}/ is not part of the program)')
                            elif first in LEVELS and first != library and LEVELS[first] >= level:
                                found.append(where + f'includes "{target}": {first} is not below {library}')
                            elif not qt_side and first in QT_ONLY_LIBRARIES and first != library:
                                found.append(where + f'includes "{target}" outside a qt/ folder ({first} is Qt through and through)')
                            elif (os.path.dirname(rel) == 'filelist' and
                                  target.startswith(FILELIST_UPPER)):
                                found.append(where + f'includes "{target}": the model sits below the writers and the reading')
                            elif not qt_side and '/qt/' in '/' + target:
                                found.append(where + f'includes the Qt-side "{target}" outside a qt/ folder')
                        elif not qt_side and is_gui_include(target, gui_names):
                            found.append(where + f'includes <{target}> outside a qt/ folder')
    return found


def self_test():
    cases = {
        'core/a.h': ('#include "core/b.h"\n', False),
        'core/b.cpp': ('#include "metadata/x.h"\n', True),
        'metadata/m.cpp': ('#include "core/a.h"\n#include <QString>\n', False),
        'metadata/n.cpp': ('#include "texts/t.h"\n', True),
        'texts/t.cpp': ('#include <QImage>\n', True),
        'texts/qt/t.cpp': ('#include <QtWidgets/QWidget>\n#include "core/qt/c.h"\n', False),
        'core/c.cpp': ('#include "core/qt/c.h"\n', True),
        'filelist/f.cpp': ('#include "core/uitypes.h"\n#include "metadata/m.h"\n', False),
        'filelist/h.h': ('#include "filelist/reading/r.h"\n', True),
        'filelist/i.cpp': ('#include "filelist/export/e.h"\n', True),
        'filelist/reading/r.cpp': ('#include "filelist/f.h"\n#include "filelist/export/e.h"\n', False),
        'filelist/g.cpp': ('#include "controls/types.h"\n', True),
        'filelist/qt/v.cpp': ('#include "controls/listview.h"\n#include <QWidget>\n', False),
        'controls/w.cpp': ('#include "filelist/f.h"\n', True),
        'framework/s.cpp': ('#include "tests/support/test_support.h"\n', True),
        'app/main.cpp': ('#include "framework/s.h"\n#include <QApplication>\n', False),
    }
    failed = False
    with tempfile.TemporaryDirectory() as root:
        for rel, (text, _) in cases.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), 'w') as f:
                f.write(text)
        flagged = {v.split(':', 1)[0] for v in violations(root, {'QImage', 'QWidget', 'QApplication'})}
        for rel, (_, bad) in cases.items():
            if (rel in flagged) != bad:
                print(f'self-test: {rel} {"not " if bad else ""}flagged', file=sys.stderr)
                failed = True
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ['--self-test']:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = violations(root, gui_class_headers())
    for v in found:
        print(v)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
