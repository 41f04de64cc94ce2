#!/usr/bin/env python3
"""Lists the functions of the libraries that nothing calls, and those that
only tests call.

Every function a library declares or defines (in a header, inline there,
or in a source file) is found with Universal Ctags. A name whose every
occurrence in all the sources (the libraries, tests, bench, gallery and
fuzz) is one of these declarations and definitions is never called; a name
the libraries never call but tests, benchmarks or the gallery do is a test
door in the product. Overrides (the base class calls them), constructors,
operators and the published API below are left out; the names listed as
called only from tests pass, those listed as due are printed as notes.

Usage: check_unused.py [SOURCE_ROOT]    (prints every such name; exit 1 if any)
       check_unused.py --self-test      (checks the checker on a small tree)
"""

import collections
import os
import re
import subprocess
import sys
import tempfile

LIBRARIES = ('core', 'metadata', 'texts', 'platform', 'controls', 'filelist', 'framework', 'app')
ELSEWHERE = ('tests', 'bench', 'gallery', 'fuzz')
SUFFIXES = ('.h', '.cpp')
TOKEN = re.compile(r'\b[A-Za-z_]\w*\b')
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)

# The published component API: the public members of the classes in these
# folders, which a component offers its users whether or not this program
# is one of them. Free and non-public functions there are checked.
PUBLISHED = ('controls', 'framework')

# Functions of the product that only tests, benchmarks or the gallery call
# today: the tested helpers of the libraries, the list's ports and events
# that tests fake or watch. A name leaves the list when the product calls it
# or when it goes; a new one is not added lightly.
TESTS_ONLY = {
    # core/
    'AddCurrentExtensions', 'AddOrAppend', 'AddToIntArray', 'AddToStrArray', 'AddToStrArray2D',
    'BucketCount', 'ByteCount', 'Capped', 'CappedAt', 'CharSetAddChars', 'CharSetContainsAll',
    'CharSetRemoveChars', 'ClearVolumeNameCache', 'CodePointToWide', 'ContainsItems',
    'CountDirContents', 'CountItemsAdded', 'CreateFromFile', 'DecodeBytesWithBOM', 'ErrorCode',
    'EscapeLineBreaks', 'ExpandShortPath', 'ExplodeInt', 'FillBooleanArray', 'FillIntArray',
    'FilterChars', 'FilterSize', 'FindAncestorByTagName', 'ForLocale', 'FormatNumber', 'GetDigits',
    'GetExeFolder', 'GetFileCategoryExtensions', 'GetFileTypeExtensions', 'GetFilesInFolder',
    'GetInt', 'GetIntOfStr', 'GetKey', 'GetKeyOfValue', 'GetOuterHTML', 'GetTextContent',
    'HasOneOfFileExts', 'HexToBytes', 'IncOrAdd', 'LoadFromFolders', 'MakeStrArray',
    'MatchesSelector', 'MayContain', 'RegExprMatchesWhole', 'ReplaceCharsAbove',
    'ReplaceInStrArray', 'ResultHeapBytes', 'RoundHalfAway', 'SectionExists',
    'SelectTextWithCount', 'SetID', 'SetProgramFolder', 'SetSafeWriteFaultHook',
    'SetSingleIntArray', 'SetVolumeLabelSource', 'SortIntArray', 'SplitAtFirst', 'SplitAtTwo',
    'SplitFileNameExt', 'StreamToBytes', 'SumIntArray', 'SwapWideByteOrder', 'TempPath',
    'TrimRightChars', 'TryReadBool', 'UTF7ToWide', 'WideToUTF7', 'WrapLines',
    # metadata/
    'AsBytes', 'AsInt32', 'AsUInt16', 'AsUInt64', 'BytesRead', 'Codec', 'DetectAudioFormat',
    'DetectImageFormat', 'FromUInt16', 'FromUInt64', 'FromUInt8', 'GetFileHash',
    'GetStreamHash', 'GetStringHash', 'HashCode', 'IsOpen', 'MetaCreatedAsDateTime',
    'ReadFileAttributeFlags', 'ReadFromMemory', 'SameAs', 'SetHashPortableOnly',
    'SetHashWideVectorsOff', 'TextLineBreakToStr', 'ThreadBytesRead',
    # texts/
    'ComposedProgramTextIds', 'Exclude', 'LibraryTextTable', 'ProgramTextTable',
    # platform/
    'IsFirstInstance', 'SetSystemAutostartWritableCheck', 'ShowFileProperties', 'SocketPath',
    # controls/
    'CenterControlsVertically', 'GetTextWidthForFontSize', 'ShowString',
    'StackControlsVertically', 'VerticalAlignmentToAlignmentVertical',
    # filelist/
    'AttributeInfoIndex', 'AudioInfoIndex', 'BaseDirs', 'ButtonFilter', 'ChangeEach',
    'CheckBoxImages', 'DocumentInfoIndex', 'Duplicates', 'EditCell', 'EditorOpen',
    'GetBaseDir', 'GetColumnLayout', 'GetContentXML', 'GetSheetXML', 'ImageInfoIndex',
    'RecentlyAdded', 'Reserve', 'Running', 'SearchBaseDir', 'SearchProgress',
    'SetAudioInfoIndex', 'SetCustomColumnCounts', 'SetData',
    'SetFileSystem', 'SetFilterConditions', 'SetImageInfoIndex', 'SetLinks', 'SetOnCanAdd',
    'SetOnDeleteItem', 'SetReaders', 'SetTextInfoIndex', 'SetVideoInfoIndex',
    'SetVisibleColumnIndexes', 'SetVisibleColumnTypes', 'StandardPopUpMenu', 'SystemIcons',
    'TextInfoIndex', 'VideoInfoIndex', 'VolumeInfoIndex', 'WaitForAbandoned',
    'XmlText',
    # framework/
    'CurrentSplashScreen', 'DeleteFileChecked', 'GetActionListFolder',
    # app/
    'ActiveColumnsInOrder', 'AddPaths', 'FlushPreview',
    # the list's writers named for outside callers; tests drive them
    'ExportCSV', 'ExportDIFText', 'ExportHTML', 'ExportTabSeparated', 'Isolated', 'PadCell',
    'PaddingText', 'SaveAsGIF',
}

# Found and going with the export writers' next change: printed as notes,
# not failures, until then.
DUE = set()


MESSAGES = {
    'never': 'is defined and never called',
    'undefined': 'is declared and never defined or called',
    'tests': 'is called only from tests, benchmarks or the gallery',
    'stale': 'is listed, but no library has it as the list says',
    'due': 'is not called by the product and due to go (a note)',
}


def files(root, folders):
    for folder in folders:
        for d, _, names in os.walk(os.path.join(root, folder)):
            for n in names:
                if n.endswith(SUFFIXES):
                    yield os.path.join(d, n)


def area(rel):
    return 'lib' if rel.split(os.sep)[0] in LIBRARIES else 'else'


def run_ctags(root, folders):
    return subprocess.run(
        ['ctags', '-R', '--languages=C++', '--langmap=C++:+.h', '--kinds-C++=fp',
         '--fields=+KZa', '--fields-C++=+{properties}', '--extras=-q', '-f', '-'] + folders,
        cwd=root, capture_output=True, text=True, check=True).stdout


def functions(root):
    """(name, rel, kind, scope, override, public) of every function ctags finds."""
    folders = [f for f in LIBRARIES + ELSEWHERE if os.path.isdir(os.path.join(root, f))]
    try:
        out = run_ctags(root, folders)
    except FileNotFoundError:
        sys.exit('check_unused.py needs Universal Ctags (Debian: universal-ctags)')
    for line in out.splitlines():
        if line.startswith('!_'):
            continue
        fields = line.split('\t')
        name, rel = fields[0], os.path.normpath(fields[1])
        kind = scope = ''
        override = public = False
        pattern = line[line.find('/^'):line.find('$/;"')] if '/^' in line else ''
        for f in fields[3:]:
            key, _, value = f.partition(':')
            if key == 'kind' or f in ('function', 'prototype'):
                kind = value or f
            elif key == 'scope':
                scope = value.rpartition(':')[2].rpartition('::')[2]
            elif key == 'access':
                public = value == 'public'
            elif key == 'properties':
                override = override or 'override' in value.split(',')
        override = override or re.search(r'\boverride\b', pattern) is not None
        yield name, rel, kind, scope, override, public


def unused(root, tests_only=frozenset(), due=frozenset()):
    """(rel, name, what) for every function nothing calls or only tests call
    ('never', 'undefined', 'tests'), every name of due found ('due') and
    every name of the two lists that is not what they say ('stale')."""
    counts = {'lib': collections.Counter(), 'else': collections.Counter()}
    for path in files(root, LIBRARIES + ELSEWHERE):
        with open(path, encoding='utf-8', errors='replace') as f:
            text = COMMENT.sub('', f.read())
        counts[area(os.path.relpath(path, root))].update(TOKEN.findall(text))
    intros = {'lib': collections.Counter(), 'else': collections.Counter()}
    first = {}
    defined = set()
    skip = set()
    for name, rel, kind, scope, override, public in functions(root):
        intros[area(rel)][name] += 1
        if kind == 'function':
            defined.add(name)
        if (override or name == scope or name.startswith(('~', 'operator', '__anon'))
                or name == 'main' or (public and rel.split(os.sep)[0] in PUBLISHED)):
            skip.add(name)
        if area(rel) == 'lib':
            first.setdefault(name, rel)
    found = []
    listed = set()
    for name, rel in first.items():
        if name in skip or name.isupper():
            continue
        in_lib = counts['lib'][name] - intros['lib'][name]
        elsewhere = counts['else'][name] - intros['else'][name]
        if in_lib > 0:
            continue
        what = 'tests' if elsewhere > 0 else 'never' if name in defined else 'undefined'
        if name in due:
            what = 'due'
        elif what == 'tests' and name in tests_only:
            listed.add(name)
            continue
        listed.add(name)
        found.append((rel, name, what))
    found += [('scripts/check_unused.py', name, 'stale')
              for name in (set(tests_only) | set(due)) - listed]
    return sorted(found)


def self_test():
    with tempfile.TemporaryDirectory() as root:
        for d in ('core', 'tests'):
            os.makedirs(os.path.join(root, d))
        with open(os.path.join(root, 'core', 'a.h'), 'w') as f:
            f.write('int Used(int x);\nvoid Orphan(const std::string& s,\n            int n);\n'
                    'class T {\n public:\n  void Member() const;\n  void Defined();\n'
                    '  int Inline() const { return 1; }\n  int Door() { return 2; }\n'
                    '  void paintEvent(int e) override;\n  T();\n};\n')
        with open(os.path.join(root, 'core', 'a.cpp'), 'w') as f:
            f.write('int Used(int x) { return x; }\nvoid T::Defined() {}\n'
                    'void T::paintEvent(int) {}\nT::T() {}\nstatic int Helper() { return 3; }\n'
                    'int Caller() { return Used(4); }\n// Member() and Helper() in comments\n')
        with open(os.path.join(root, 'tests', 'a_test.cpp'), 'w') as f:
            f.write('int y = Used(1) + T().Door() + Caller();\n')
        got = [(name, what) for _, name, what in unused(root)]
        want = [('Caller', 'tests'), ('Defined', 'never'), ('Door', 'tests'), ('Helper', 'never'),
                ('Inline', 'never'), ('Member', 'undefined'), ('Orphan', 'undefined')]
        # Listed names: one allowed, one due, and entries that no longer
        # hold (a name the library calls, a name that is gone).
        listed = [(name, what) for _, name, what in
                  unused(root, {'Door', 'Used', 'Gone'}, {'Helper'})]
        want_listed = [('Caller', 'tests'), ('Defined', 'never'), ('Gone', 'stale'),
                       ('Helper', 'due'), ('Inline', 'never'), ('Member', 'undefined'),
                       ('Orphan', 'undefined'), ('Used', 'stale')]
        if sorted(listed) != want_listed:
            print(f'self-test: found {sorted(listed)}, expected {want_listed}', file=sys.stderr)
            return 1
        if sorted(got) != want:
            print(f'self-test: found {sorted(got)}, expected {want}', file=sys.stderr)
            return 1
    return 0


def main(argv):
    if argv[1:] == ['--self-test']:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = unused(root, TESTS_ONLY, DUE)
    for rel, name, what in found:
        print(f'{rel}: {name} {MESSAGES[what]}')
    return 1 if any(what != 'due' for _, _, what in found) else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
