#!/usr/bin/env python3
"""Lists the functions a library header declares that nothing defines or
calls: a name that occurs once in all the sources (the libraries, tests,
bench, gallery and fuzz) is a declaration left over.

Usage: check_unused.py [SOURCE_ROOT]    (prints every such name; exit 1 if any)
       check_unused.py --self-test      (checks the checker on a small tree)
"""

import collections
import os
import re
import sys
import tempfile

LIBRARIES = ('core', 'metadata', 'texts', 'platform', 'controls', 'filelist', 'framework', 'app')
ELSEWHERE = ('tests', 'bench', 'gallery', 'fuzz')
SUFFIXES = ('.h', '.cpp')
# A member or free function declared on one line or several: a name, its
# parameter list, then ";" (definitions have a body, macros are upper case).
DECLARATION = re.compile(
    r'^[ \t]*(?:(?:static|virtual|inline|explicit|constexpr|friend|\[\[nodiscard\]\])\s+)*'
    r'[\w:<>,*&\s]+?[\s*&](?P<name>[A-Za-z_]\w*)\s*\([^;{}()]*(?:\([^;{}()]*\)[^;{}()]*)*\)'
    r'\s*(?:const)?\s*(?:noexcept)?\s*(?:override)?\s*;',
    re.M)
TOKEN = re.compile(r'\b[A-Za-z_]\w*\b')
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)


def files(root, folders):
    for folder in folders:
        for d, _, names in os.walk(os.path.join(root, folder)):
            for n in names:
                if n.endswith(SUFFIXES):
                    yield os.path.join(d, n)


def unused(root):
    counts = collections.Counter()
    declared = {}
    for path in files(root, LIBRARIES + ELSEWHERE):
        with open(path, encoding='utf-8', errors='replace') as f:
            text = COMMENT.sub('', f.read())
        counts.update(TOKEN.findall(text))
        rel = os.path.relpath(path, root)
        if rel.endswith('.h') and rel.split(os.sep)[0] in LIBRARIES:
            for m in DECLARATION.finditer(text):
                name = m.group('name')
                if not name.isupper() and name not in ('operator',):
                    declared.setdefault(name, rel)
    return sorted((rel, name) for name, rel in declared.items() if counts[name] == 1)


def self_test():
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, 'core'))
        os.makedirs(os.path.join(root, 'tests'))
        with open(os.path.join(root, 'core', 'a.h'), 'w') as f:
            f.write('int Used(int x);\nvoid Orphan(const std::string& s,\n            int n);\n'
                    'class T {\n  void Member() const;\n  void Defined();\n};\n')
        with open(os.path.join(root, 'core', 'a.cpp'), 'w') as f:
            f.write('int Used(int x) { return x; }\nvoid T::Defined() {}\n// Member() in a comment\n')
        with open(os.path.join(root, 'tests', 'a_test.cpp'), 'w') as f:
            f.write('int y = Used(1);\n')
        got = [name for _, name in unused(root)]
        want = ['Member', 'Orphan']
        if got != want:
            print(f'self-test: found {got}, expected {want}', file=sys.stderr)
            return 1
    return 0


def main(argv):
    if argv[1:] == ['--self-test']:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = unused(root)
    for rel, name in found:
        print(f'{rel}: {name} is declared and never defined or used')
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
