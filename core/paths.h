// Paths and file names: extensions, folder parts and levels, the program's
// own folder and command line, file-name validity, display forms of long
// paths, volume labels.
//
// The string routines follow one path syntax, chosen by a single switch:
//   Linux (the program's own): "/" is the only delimiter, there are no drive
//     letters, a leading "/" is the root and plays the drive's part, so
//     GetPathLevel("/a/b.txt") is 1 like "C:\a\b.txt".
//   Windows: "\" and "/" are delimiters and ":" separates the drive; the
//     routines that speak of the backslash look at "\" only. Kept so that
//     each routine is tested on Windows paths (lists made on Windows name
//     them) beside its Linux form.
// docs/CONVENTIONS.md (section 5) lists each example in both forms.
//
// All string routines are pure and thread-safe; they count bytes unless they
// say characters. Paths are UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "core/basic.h"

namespace qb {

// ---- The path syntax switch ----------------------------------------------------

enum class PathStyle { Linux, Windows };

// Process-wide; Linux unless changed. Meant to be set before other threads
// start (tests flip it through PathStyleScope).
void SetPathStyle(PathStyle style);
PathStyle GetPathStyle();

class PathStyleScope {
 public:
  explicit PathStyleScope(PathStyle style) : previous_(GetPathStyle()) { SetPathStyle(style); }
  ~PathStyleScope() { SetPathStyle(previous_); }
  PathStyleScope(const PathStyleScope&) = delete;
  PathStyleScope& operator=(const PathStyleScope&) = delete;

 private:
  PathStyle previous_;
};

// ---- Extensions and names ----------------------------------------------------------
// The extension of a path is the text behind the last "." that follows the
// last delimiter (or drive separator); whether a dot at the start of a name
// counts differs by routine and is said at each.

// Compares the extension of fileName with ext, both without any "." and in
// ASCII lower case. A leading dot of the name starts no extension here
// (".gitignore" has the empty extension); a name without extension matches
// only the empty ext.
bool HasFileExt(std::string_view fileName, std::string_view ext);
bool HasOneOfFileExts(std::string_view fileName, std::string_view ext1, std::string_view ext2);

// The extension without its dot, a leading dot counting (".gitignore" gives
// "gitignore"); empty when there is none or the name ends with ".".
std::string GetFileExtWithoutDot(std::string_view fileName);
// The name behind the last delimiter without its extension and dot; a
// leading dot counts (".gitignore" gives "").
std::string GetFileNameWithoutExt(std::string_view fileName);
// GetFileNameWithoutExt cut in front of its first "." ("a.tar.gz" gives "a").
std::string GetFileNameBeforeFirstDot(std::string_view fileName);
// base: fileName (folder included) without its last extension and the dot
// before it; ext: GetFileExtWithoutDot. True when ext is not empty.
bool SplitFileNameExt(std::string_view fileName, std::string& base, std::string& ext);
// Splits at the last delimiter, then at the last dot of the name behind it:
// folder (without the delimiter), name, extension. A dot in a folder name is
// never an extension. No dot in the name: all three empty, false. No
// delimiter: folder empty, name and extension set, false. Otherwise true.
bool SplitFilePath(std::string_view path, std::string& folder, std::string& name,
                   std::string& ext);
// At the last backslash ("/" in the Linux syntax): folder in front of it,
// name behind it. False with both empty when there is none.
bool SplitAtLastBackslash(std::string_view path, std::string& folder, std::string& name);

// ---- Folder parts and levels ---------------------------------------------------------

// The number of backslashes ("/" in the Linux syntax) minus one, 0 when none.
int GetPathLevel(std::string_view path);
// One component of the folder that holds path: index 0 the drive (in the
// Linux syntax "/" for the root of an absolute path), 1 the first folder
// below it; -1 the holding folder's own name, -2 its parent, never reaching
// the drive. Out of range: empty.
std::string GetFolderPathPart(std::string_view path, int index);
// Level 0: path. Level n > 0: the text behind the n-th backslash, or a lone
// backslash when there are fewer. Level n < 0: the tail from the (|n|+1)-th
// backslash from the end, that backslash included, or path when there are
// fewer.
std::string GetPathFromLevel(std::string_view path, int level);

// ---- Program and command line ----------------------------------------------------------

// The folder of the running program file (from /proc/self/exe, so valid
// before any Qt object exists) with a trailing "/"; empty when it cannot be
// found. GetExeFolder is the same routine.
std::string GetProgramFolder();
std::string GetExeFolder();
// Replaces the folder GetProgramFolder reports (tests; a portable copy that
// keeps its files elsewhere). An empty text restores the real folder.
void SetProgramFolder(std::string folder);
// True when the program folder ends, without regard to case, with ".zip"
// and a delimiter: it was started from inside an opened archive.
bool IsProgramFolderInZip();
// The same test for any folder path.
bool IsFolderInZip(std::string_view folder);
// The parameters 1 to last of this process (from /proc/self/cmdline).
TStrArray GetCommandLineParams();
// True when one of the parameters equals text exactly.
bool HasCommandLineParam(std::string_view text);
bool HasCommandLineParam(std::string_view text, const TStrArray& params);

// ---- File-name validity and folders ---------------------------------------------------------

// "/", "\", ":", "*", "?", the double quote, ">", "<", "|" joined with
// separator.
std::string GetInvalidFileNameCharsText(std::string_view separator);
// True when name holds none of those nine characters; nothing else is
// tested.
bool IsValidFileName(std::string_view name);
// True when path, with one trailing delimiter removed, names a folder. A
// symbolic link to a folder counts as a folder. False for an empty path.
bool IsFolder(std::string_view path);
// True when path names a regular file; a symbolic link to one counts (FIFOs,
// devices and folders do not). False for an empty path.
bool IsRegularFile(std::string_view path);

// ---- Display and short forms ---------------------------------------------------------------

// The path shortened to at most maxLength characters for display: drive (the
// root in the Linux syntax), "...", a delimiter, then as many trailing
// folders and the file name as fit; when even the file name alone does not
// fit, a cut in the middle; maxLength of 5 or less then gives the file name.
std::string ShortenPath(std::string_view path, int maxLength);
// The 8.3 form built per component: "(", ")", "-", ".", digits, ASCII
// letters and "_" kept; "+,;=[]" become "_"; everything else dropped (":"
// survives only in a Windows drive); a component over 8 characters (12 with a
// dot) becomes its first 6 characters + "~1" (+ "." + 3 characters of its
// extension), upper-cased. Linux keeps no short names, so this built form is
// the result for every path; a component whose characters were all dropped
// becomes "_", never empty.
std::string GetShortPath(std::string_view path);
// The label of the file system that holds path (QStorageInfo); empty when it
// has none or cannot be read.
std::string GetVolumeLabel(std::string_view path);

// A "file://" URL of a local path: every byte except the unreserved
// characters and "/" percent-encoded, so a name that is not UTF-8 keeps its
// bytes and the URL needs no further escaping in XML or a URI list.
std::string FileUrlFromPath(std::string_view path);

}  // namespace qb
