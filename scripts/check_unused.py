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
called only from tests pass, and so do the names kept below (by the last
part of their qualified name); every other finding fails.

A name shared by two scopes hides either from this first look, and it
does not see data members. With --build, a second pass asks clang: every
function and data member of the libraries, by its symbol (one identity for
all its declarations, overloads apart), against every reference clang
resolves in the translation units of that build's compile_commands.json
(the libraries, the tests, the gallery, Qt's generated code).

Usage: check_unused.py [SOURCE_ROOT] [--build BUILD_DIR [--jobs N]]
                                        (prints every finding; exit 1 if any)
       check_unused.py --self-test      (checks the checker on a small tree)
"""

import collections
import json
import multiprocessing
import os
import re
import shlex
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
    'ComposedProgramTextIds', 'LibraryTextTable', 'ProgramTextTable',
    # platform/ (RunningOpenerCount: the one sign that a watched opener's end
    # has been heard, which tests of what is not said wait for)
    'IsFirstInstance', 'RunningOpenerCount', 'SetSystemAutostartWritableCheck', 'ShowFileProperties',
    'SocketPath',
    # controls/
    'CenterControlsVertically', 'GetTextWidthForFontSize', 'ShowString',
    'StackControlsVertically', 'VerticalAlignmentToAlignmentVertical',
    # filelist/
    'AttributeInfoIndex', 'AudioInfoIndex', 'BaseDirs', 'ButtonFilter', 'ChangeEach',
    'CheckBoxImages', 'DocumentInfoIndex', 'Duplicates', 'EditCell', 'EditorOpen', 'GetContentXML',
    'GetSheetXML', 'ImageInfoIndex', 'Reserve', 'Running', 'SetAudioInfoIndex', 'SetData',
    'SetImageInfoIndex', 'SetLinks', 'SetTextInfoIndex', 'SetVideoInfoIndex',
    'StandardPopUpMenu', 'SystemIcons', 'TextInfoIndex', 'VideoInfoIndex', 'VolumeInfoIndex',
    'WaitForAbandoned', 'XmlText',
    # framework/
    'CurrentSplashScreen', 'DeleteFileChecked', 'GetActionListFolder',
    # app/
    'ActiveColumnsInOrder', 'AddPaths', 'FlushPreview',
    # the list's writers named for outside callers; tests drive them
    'ExportCSV', 'ExportDIFText', 'ExportHTML', 'ExportTabSeparated', 'Isolated', 'PadCell',
    'PaddingText', 'SaveAsGIF',
}


MESSAGES = {
    'never': 'is defined and never called',
    'undefined': 'is declared and never defined or called',
    'tests': 'is called only from tests, benchmarks or the gallery',
    'stale': 'is listed, but no library has it as the list says',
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


def unused(root, tests_only=frozenset(), kept=frozenset()):
    """(rel, name, what) for every function nothing calls or only tests call
    ('never', 'undefined', 'tests') but the names of kept, and every name of
    tests_only that is not what the list says ('stale')."""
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
        if in_lib > 0 or name in kept:
            continue
        what = 'tests' if elsewhere > 0 else 'never' if name in defined else 'undefined'
        listed.add(name)
        if what == 'tests' and name in tests_only:
            continue
        found.append((rel, name, what))
    found += [('scripts/check_unused.py', name, 'stale')
              for name in set(tests_only) - listed]
    return sorted(found)


# The symbol pass.

# Found by the symbol pass and kept, by qualified name (overloads share
# one): why, for each group. A name that is no longer found fails the check
# until it leaves the list.
_KEPT_GROUPS = (
    ('the one-path door the tests add through; the window adds through the batch that asks '
     'every path within a deadline, and the import through the overload with a record',
     ('qb::TFileListModel::AddItem',)),
    ('the published members of the list objects, the hash table, the Bloom filter, the DOM '
     'document, the volume record and the column specifications (a count, a reset, the bit '
     'array, the code page and case setting, the load from a file), whole for the code they '
     'are handed to; the program uses the rest of each',
     ('qb::TStrArrayObj::Count', 'qb::TStrArray2DObj::LineCount', 'qb::TStrArray2DObj::Clear',
      'qb::TStrIntHashTable::Count', 'qb::TBloomFilter::Bits', 'qb::TBloomFilter::Clear',
      'qb::TDOMNode::Count', 'qb::TDocDOM::CaseSensitive', 'qb::TDocDOM::CodePage',
      'qb::TDocDOM::LoadFromFile', 'qb::TVolumeInfo::Clear', 'qb::TColumnSpecificationObj::Clear')),
    ("the settings document's own saves beside its loads; the settings window writes its "
     'files on the local disk and a worker places them',
     ('qb::TConfigSaver::SaveToUserFolder', 'qb::TConfigSaver::SaveToProgramFolder')),
    ("the finder's result lists of found folders beside those of files; the program takes "
     'folders through the callbacks',
     ('qb::TFileFinderObj::FolderList', 'qb::TFileFinderObj::FolderDetails')),
    ("the command-line question over the process's own parameters (the program object asks "
     'with the parameters it was given), and the local time of a Windows file time as files '
     'from Windows store it (the finder and the readers convert Unix times through the same code)',
     ('qb::HasCommandLineParam', 'qb::FileTimeToLocalDateTime')),
    ('published results of the metadata readers that the list does not show (the format, whole '
     "seconds, the track number, the aspect text, the APE tag's frame count; the WavPack tag's "
     'channel mode and ratio, which the format never fills)',
     ('qb::TAudioInfo::Duration', 'qb::TAudioInfo::Format', 'qb::TAudioInfo::TrackNumber',
      'qb::TImageInfo::Format', 'qb::TVideoInfo::Duration', 'qb::TVideoInfo::Format',
      'qb::TVideoInfo::AspectRatioStr', 'qb::TDocumentInfo::Format', 'qb::TAPEv2Tag::FrameCount',
      'qb::TWavePackTag::ChannelMode', 'qb::TWavePackTag::Ratio')),
    ("each tag reader's read of a named file; the audio reader hands them the file it opened "
     '(ReadFromStream)',
     ('qb::TFlacTag::ReadFromFile', 'qb::TVorbisTag::ReadFromFile', 'qb::TWAVTag::ReadFromFile',
      'qb::TWMATag::ReadFromFile')),
    ("the hash objects' published protocol (the algorithm's name, the hash of a byte array); "
     'the list hashes files and texts',
     ('qb::THashBase::AlgorithmName', 'qb::THashBase::HashOfBytes')),
    ('the overwrite question for a path, asked with the file-system wait; the save dialog asks '
     'the same of the target its listing saw',
     ('qb::ConfirmOverwrite',)),
    ("the list control's published setters with effects and its two questions; the window "
     'leaves these options at their defaults (threads stay on: batch mode is off) and asks the '
     'list itself',
     ('qb::TFileListView::DisableThreads', 'qb::TFileListView::GetItemCount',
      'qb::TFileListView::IsReadingOutDone', 'qb::TFileListView::SetCheckboxes',
      'qb::TFileListView::SetColumnAutoSize', 'qb::TFileListView::SetFileLimit',
      'qb::TFileListView::SetFilterOn')),
    ("the list's published sort entries and option: the header sorts through Sort with its "
     'direction, and equal keys keep their order whether SortStable is on or not (the order '
     'without it is left open)',
     ('qb::SortAscending', 'qb::SortDescending', 'qb::TFileListOptions::SortStable')),
    ('the reader of the adding-done event beside its setter, so that a handler can be wrapped '
     "(tests wrap the window's)",
     ('qb::TFileListModel::OnAddingDone',)),
    ("fields of the reader threads' published work and result records; the threads here carry "
     'the slot in TReaderWorkEntry and the results in TReaderBatch',
     ('qb::TFileListViewAttributeInfo::TargetIndex', 'qb::TFileListViewCheckSumTempInfo::Sums',
      'qb::TFileListViewCheckSumTempInfo::InfoIndex', 'qb::TFileListViewThreadFileRec::InfoIndex')),
    ("doors for tests: the duplicate index's entry count, which tests compare with the list to "
     'find doubled or stale slots that Contains cannot show; the made-entry append that tests '
     'and benchmarks set lists up through (FileListModelAccess::AppendEntry), running the steps '
     "of the program's AppendPath",
     ('qb::TFileListDuplicateIndex::Count', 'qb::TFileListEntries::Append')),
    ("the dialogs' built forms for the gallery's pictures and the tests (Prepare without "
     'Execute); Execute shows the same form',
     ('qb::TFileFilterOptionsDialog::Form', 'qb::TFileListViewColumnsDialog::Form')),
    ("the kernel's sched_attr layout: the scheduler calls read and write these members, the "
     'program asks only for the slice',
     tuple('qb::(anonymous)::TSchedAttr::' + m for m in
           ('sched_nice', 'sched_priority', 'sched_deadline', 'sched_period', 'sched_util_min',
            'sched_util_max'))),
)
SYMBOLS_KEPT = {qual: why for why, quals in _KEPT_GROUPS for qual in quals}

SYMBOL_MESSAGES = {
    'never': 'is defined and never called',
    'undefined': 'is declared and never defined or called',
    'tests': 'is called only from tests, benchmarks or the gallery',
    'field': 'is a data member nothing reads or sets',
    'field-tests': 'is a data member only tests, benchmarks or the gallery read or set',
}

# What GCC compiles and clang 14 refuses, in code the check may pass over: a
# lambda that captures a structured binding (C++20). The rest of the unit
# reads as GCC reads it; the refused expression names local bindings only.
CLANG_LIMITS = re.compile(r'^reference to local binding .* declared in enclosing function')

# Declared by Qt's macros at their place in our headers.
QT_MACRO_NAMES = ('metaObject', 'qt_metacast', 'qt_metacall', 'qt_static_metacall', 'tr',
                  'trUtf8', 'staticMetaObject', 'qt_check_for_QOBJECT_macro')


def load_clang():
    try:
        import clang.cindex
    except ImportError:
        # The Debian package installs for the system's interpreter.
        sys.path.append('/usr/lib/python3/dist-packages')
        try:
            import clang.cindex
        except ImportError:
            sys.exit('check_unused.py --build needs the Python module of libclang '
                     '(Debian: python3-clang-14)')
    return clang.cindex


def compile_args(entry):
    """The entry's flags for clang: its defines, include folders and
    language, without output, warnings, optimisation or sanitizers."""
    words = shlex.split(entry['command']) if 'command' in entry else list(entry['arguments'])
    args = []
    words = iter(words[1:])
    for w in words:
        if w == '-o':
            next(words, None)
        elif w == '-c' or os.path.basename(w) == os.path.basename(entry['file']):
            pass
        elif not w.startswith(('-W', '-g', '-O', '-fsanitize', '-fno-sanitize', '-fno-omit')):
            args.append(w)
    return args + ['-w']


class SymbolWalk:
    """One worker's walk of translation units: the library's declarations
    and the references it sees. A header's top-level declarations are
    walked once per worker: they read the same in every unit."""

    def __init__(self, root, build):
        self.ci = load_clang()
        self.index = self.ci.Index.create()
        self.root = os.path.realpath(root) + os.sep
        self.build = os.path.realpath(build) + os.sep
        self.seen = set()
        self.areas = {}
        K = self.ci.CursorKind
        self.functions = {K.FUNCTION_DECL, K.CXX_METHOD, K.FUNCTION_TEMPLATE}
        self.fields = {K.FIELD_DECL, K.VAR_DECL}
        self.classes = {K.CLASS_DECL, K.STRUCT_DECL, K.CLASS_TEMPLATE, K.UNION_DECL,
                        K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION}
        self.refs = {K.DECL_REF_EXPR, K.MEMBER_REF_EXPR, K.MEMBER_REF, K.CALL_EXPR,
                     K.OVERLOADED_DECL_REF}
        self.overrides = {K.CXX_OVERRIDE_ATTR, K.CXX_FINAL_ATTR}

    def area(self, f):
        """('lib' or 'else', path from the root) of a file, None outside."""
        if f is None:
            return None, None
        name = f.name
        got = self.areas.get(name)
        if got is None:
            real = os.path.realpath(name)
            rel = None
            if real.startswith(self.build):
                rel = os.path.relpath(real, self.build)
            elif real.startswith(self.root):
                rel = os.path.relpath(real, self.root)
            got = (None, None) if rel is None else (area(rel), rel)
            self.areas[name] = got
        return got

    def qualified(self, c):
        parts = [c.spelling]
        p = c.semantic_parent
        while p is not None and p.kind != self.ci.CursorKind.TRANSLATION_UNIT:
            parts.append(p.spelling or '(anonymous)')
            p = p.semantic_parent
        return '::'.join(reversed(parts))

    def declaration(self, c, out):
        # Qt's generated code (in the build) counts for its references only.
        K = self.ci.CursorKind
        where, rel = self.area(c.location.file)
        if (where != 'lib' or not c.spelling
                or os.path.realpath(c.location.file.name).startswith(self.build)):
            return
        parent = c.semantic_parent
        member = parent is not None and parent.kind in self.classes
        if c.kind == K.VAR_DECL and not member:
            return
        usr = c.get_usr()
        if not usr:
            return
        name = c.spelling
        published = (member and c.access_specifier == self.ci.AccessSpecifier.PUBLIC
                      and rel.split(os.sep)[0] in PUBLISHED)
        constructor = member and name.partition('<')[0] == parent.spelling  # a template one
        skip = (published or constructor or name == 'main' or name.startswith('operator')
                or name in QT_MACRO_NAMES
                or any(ch.kind in self.overrides for ch in c.get_children()))
        canon = c.canonical.location
        _, canon_rel = self.area(canon.file)
        out['decls'].append((usr, name, self.qualified(c), canon_rel or rel, canon.line,
                             'field' if c.kind in self.fields else 'function',
                             c.is_definition(), skip))

    def reference(self, c, out):
        # Spelled in a macro of an outside header: the unit's own file.
        where = self.area(c.location.file)[0] or self.top
        r = c.referenced
        K = self.ci.CursorKind
        if r is None or r.kind.is_invalid() or r.kind == K.OVERLOADED_DECL_REF:
            if c.kind == K.CALL_EXPR:
                return  # its callee is a reference of its own
            # A member of a dependent type has no name of its own here.
            spelled = [c.spelling] if c.spelling else [
                t.spelling for t in c.get_tokens() if t.kind == self.ci.TokenKind.IDENTIFIER]
            for name in spelled:
                out['names'].add((name, where))
            return
        if self.area(r.location.file)[0] != 'lib':
            return
        usrs = [r.get_usr()]
        pattern = self.ci.conf.lib.clang_getSpecializedCursorTemplate(r)
        if pattern is not None and not pattern.kind.is_invalid():
            usrs.append(pattern.get_usr())
        for usr in usrs:
            if usr:
                out['refs'].add((usr, r.spelling, where))

    def walk(self, entry):
        out = {'decls': [], 'refs': set(), 'names': set(), 'errors': []}
        path = entry['file']
        if not os.path.isabs(path):
            path = os.path.join(entry['directory'], path)
        tu = self.index.parse(path, compile_args(entry))
        out['errors'] = [str(d) for d in tu.diagnostics
                         if d.severity >= 3 and not CLANG_LIMITS.search(d.spelling)][:3]
        for top in tu.cursor.get_children():
            f = top.location.file
            self.top = self.area(f)[0]
            if self.top is None:
                continue
            if not f.name.endswith('.cpp'):
                key = (f.name, top.location.offset)
                if key in self.seen:
                    continue
                self.seen.add(key)
            stack = [top]
            while stack:
                c = stack.pop()
                kind = c.kind
                if kind in self.functions or kind in self.fields:
                    self.declaration(c, out)
                elif kind in self.refs:
                    self.reference(c, out)
                stack.extend(c.get_children())
        out['refs'] = sorted(out['refs'])
        out['names'] = sorted(out['names'])
        return path, out


_walker = None


def _walk_one(job):
    global _walker
    root, build, entry = job
    if _walker is None:
        _walker = SymbolWalk(root, build)
    try:
        return _walker.walk(entry)
    except Exception as e:  # pylint: disable=broad-except
        # Only text crosses back: the parent need not load clang.
        return entry['file'], {'decls': [], 'refs': [], 'names': [], 'errors': [repr(e)]}


def unused_symbols(root, build, tests_only=frozenset(), kept=None, jobs=None):
    """(rel, qualified name, what) for every function and data member of
    the libraries that no reference clang resolves reaches ('never',
    'undefined', 'field'), or that only references outside the libraries
    reach ('tests', 'field-tests'); those of them named in kept are
    'kept'. A reference clang cannot resolve (a call in a template on a
    type it depends on) keeps every member of its name. The second result
    lists the units clang could not parse."""
    kept = {} if kept is None else kept
    with open(os.path.join(build, 'compile_commands.json')) as f:
        entries = json.load(f)
    work = [(root, build, e) for e in entries]
    with multiprocessing.Pool(max(1, min(len(work), jobs or len(os.sched_getaffinity(0)) or 1))) as pool:
        results = pool.map(_walk_one, work, chunksize=1)
    decls = {}
    refs = collections.defaultdict(set)
    names = collections.defaultdict(set)
    errors = []
    for path, out in results:
        errors += [f'{path}: {e}' for e in out['errors']]
        for usr, name, qual, rel, line, kind, defined, skip in out['decls']:
            d = decls.setdefault(usr, {'name': name, 'qual': qual, 'rel': rel, 'line': line,
                                       'kind': kind, 'defined': False, 'skip': False})
            d['defined'] |= defined
            d['skip'] |= skip
        for usr, name, where in out['refs']:
            refs[usr].add(where)
        for name, where in out['names']:
            names[name].add(where)
    # A folder this build does not compile (the benchmarks in the test
    # build) counts by name, as the first look counts it.
    built = {os.path.relpath(os.path.realpath(e['file']), os.path.realpath(build)).split(os.sep)[0]
             for e in entries} | {os.path.relpath(os.path.realpath(e['file']),
                                                  os.path.realpath(root)).split(os.sep)[0]
                                  for e in entries}
    for path in files(root, [f for f in ELSEWHERE if f not in built]):
        with open(path, encoding='utf-8', errors='replace') as f:
            for name in TOKEN.findall(COMMENT.sub('', f.read())):
                names[name].add('else')
    # A reference to a declaration the walk did not record (a member of an
    # instantiated class template) counts for its name.
    for path, out in results:
        for usr, name, where in out['refs']:
            if usr not in decls:
                names[name].add(where)
    found = []
    for usr, d in decls.items():
        if d['skip']:
            continue
        seen = refs[usr] | names[d['name']]
        if 'lib' in seen:
            continue
        if d['kind'] == 'field':
            what = 'field-tests' if 'else' in seen else 'field'
        elif 'else' in seen:
            if d['name'] in tests_only:
                continue
            what = 'tests'
        else:
            what = 'never' if d['defined'] else 'undefined'
        if d['qual'] in kept:
            what = 'kept'
        found.append((f"{d['rel']}:{d['line']}", d['qual'], what))
    return sorted(found), errors


def symbol_failures(symbols, told, kept):
    """The lines of the symbol pass that fail the check: every finding that
    is not kept and that the first look has not told (its name and kind),
    and every kept name that is no longer found."""
    lines = []
    seen = set()
    for where, qual, what in symbols:
        if what == 'kept':
            seen.add(qual)
        elif (qual.rpartition('::')[2], what) not in told:
            lines.append(f'{where}: {qual} {SYMBOL_MESSAGES[what]}')
    lines += [f'scripts/check_unused.py: {qual} is kept, but not found' for qual in sorted(set(kept) - seen)]
    return lines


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
        # Listed names: one allowed, one kept, and entries that no longer
        # hold (a name the library calls, a name that is gone).
        listed = [(name, what) for _, name, what in unused(root, {'Door', 'Used', 'Gone'}, {'Helper'})]
        want_listed = [('Caller', 'tests'), ('Defined', 'never'), ('Gone', 'stale'),
                       ('Inline', 'never'), ('Member', 'undefined'), ('Orphan', 'undefined'),
                       ('Used', 'stale')]
        if sorted(listed) != want_listed:
            print(f'self-test: found {sorted(listed)}, expected {want_listed}', file=sys.stderr)
            return 1
        if sorted(got) != want:
            print(f'self-test: found {sorted(got)}, expected {want}', file=sys.stderr)
            return 1
    return self_test_symbols()


SYMBOL_FIXTURE = {
    'core/a.h': """#pragma once
namespace qb {
class TList {
 public:
  int Count() const;
  int Size() const { return size_; }
  int Running() const;
  virtual void Paint(int) {}
 private:
  int size_ = 0;
  int unused_ = 0;
  int seenByTests_ = 0;
  friend struct TListAccess;
};
class TView : public TList {
 public:
  void Paint(int) override {}
};
struct TOther {
  int Count() const { return 2; }
};
template <class T> int SizeOf(const T& t) { return t.Size(); }
int Caller();
struct TBox {
  template <class I> int Get() const { return 1; }
};
template <class T> int GetOf(const TBox& b) { return b.Get<T>(); }
}  // namespace qb
""",
    'core/a.cpp': """#include "core/a.h"
namespace qb {
// Count() in a comment
int TList::Count() const { return size_ + 1; }
int TList::Running() const { return 0; }
int Caller() {
  TOther o;
  TView v;
  TList& l = v;
  l.Paint(1);
  TBox b;
  return o.Count() + SizeOf(l) + GetOf<int>(b);
}
}  // namespace qb
""",
    'tests/a_test.cpp': """#include "core/a.h"
namespace qb {
struct TListAccess {
  static int Seen(const TList& l) { return l.seenByTests_; }
};
}  // namespace qb
int main() {
  qb::TList l;
  return l.Running() + qb::Caller() + qb::TListAccess::Seen(l);
}
""",
}


def self_test_symbols():
    """The symbol pass on two units: a never-called member that shares its
    name with a called one, data members nothing or only tests touch, a
    member only a test calls, members reached through templates."""
    with tempfile.TemporaryDirectory() as root:
        for rel, text in SYMBOL_FIXTURE.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), 'w') as f:
                f.write(text)
        entries = [{'directory': root, 'file': os.path.join(root, rel),
                    'command': f'c++ -std=c++20 -I{root} -Wall -O1 -o x.o -c {os.path.join(root, rel)}'}
                   for rel in SYMBOL_FIXTURE if rel.endswith('.cpp')]
        build = os.path.join(root, 'build')
        os.makedirs(build)
        with open(os.path.join(build, 'compile_commands.json'), 'w') as f:
            json.dump(entries, f)
        got, errors = unused_symbols(root, build)
        if errors:
            print(f'self-test (symbols): {errors}', file=sys.stderr)
            return 1
        want = [('core/a.h:12', 'qb::TList::seenByTests_', 'field-tests'),
                ('core/a.h:5', 'qb::TList::Count', 'never'),
                ('core/a.h:7', 'qb::TList::Running', 'tests'),
                ('core/a.h:11', 'qb::TList::unused_', 'field'),
                ('core/a.h:23', 'qb::Caller', 'tests')]
        want = sorted(want)
        if got != want:
            print(f'self-test (symbols): found {got}, expected {want}', file=sys.stderr)
            return 1
        kept = {'qb::TList::unused_': 'a reason', 'qb::TList::Gone': 'gone since'}
        listed, _ = unused_symbols(root, build, {'Running', 'Caller'}, kept)
        want_listed = sorted([w for w in want if w[2] not in ('tests', 'field')] +
                             [('core/a.h:11', 'qb::TList::unused_', 'kept')])
        if listed != want_listed:
            print(f'self-test (symbols, listed): found {listed}', file=sys.stderr)
            return 1
        # The first look told Count already; the kept name that is gone fails.
        failures = symbol_failures(listed, {('Count', 'never')}, kept)
        want_failures = ['core/a.h:12: qb::TList::seenByTests_ ' + SYMBOL_MESSAGES['field-tests'],
                         'scripts/check_unused.py: qb::TList::Gone is kept, but not found']
        if failures != want_failures:
            print(f'self-test (symbols, failures): {failures}', file=sys.stderr)
            return 1
    return 0


def main(argv):
    if argv[1:] == ['--self-test']:
        return self_test()
    args = argv[1:]
    build = None
    jobs = None
    if '--build' in args:
        i = args.index('--build')
        build = args[i + 1]
        del args[i:i + 2]
    if '--jobs' in args:
        i = args.index('--jobs')
        jobs = int(args[i + 1])
        del args[i:i + 2]
    root = args[0] if args else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = unused(root, TESTS_ONLY, {qual.rpartition('::')[2] for qual in SYMBOLS_KEPT})
    for rel, name, what in found:
        print(f'{rel}: {name} {MESSAGES[what]}')
    failed = bool(found)
    if build:
        told = {(name, what) for _, name, what in found}
        symbols, errors = unused_symbols(root, build, TESTS_ONLY, SYMBOLS_KEPT, jobs)
        for e in errors:
            print(f'clang could not parse {e}')
        lines = symbol_failures(symbols, told, SYMBOLS_KEPT)
        for line in lines:
            print(line)
        failed = failed or bool(errors) or bool(lines)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
