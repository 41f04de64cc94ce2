/*
 * Registers the program as the default opener of a file extension, undoes that, and reports which
 * program currently opens one. Each of the three operations first normalises the extension and
 * maps it to a MIME type, and that type is the key for all later steps. Association goes from MIME
 * package to desktop entry to default, since each step names what the one before it set up.
 * Removal runs through its steps even after one fails and gathers the reasons. State lives in the
 * user's files and the desktop's tools, not in memory, so both operations end by asking xdg-mime
 * what it now reports.
 */
#include "platform/associations.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/errors.h"
#include "core/qtstrings.h"
#include "core/safewrite.h"
#include "platform/desktop_entry.h"

namespace qb {

namespace fs = std::filesystem;

namespace {

// Changes reason in place and puts a newline between messages, so several failures can be reported
// together.
std::string Append(std::string& reason, const std::string& what) {
  return reason += (reason.empty() ? "" : "\n") + what;
}

// A fresh private folder for the package file xdg-mime reads by name.
struct TTempFolder {
  // Stays empty when the folder could not be created; WritePackage treats that as a failure and
  // the destructor then removes nothing.
  std::string path;
  TTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/qbmime-XXXXXX";
    if (mkdtemp(t.data())) path = t;
  }
  // The object has to outlive the RunTool call that reads the package, because the file goes away
  // with the folder here.
  ~TTempFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// The name must come out the same on install and on removal: RemoveFileAssociation looks for
// exactly this file under mime/packages. For "qbx" it is kMimeVendor followed by "-qbx.xml".
std::string PackageName(std::string_view ext) {
  return std::string(kMimeVendor) + "-" + SanitizeDesktopName(ext) + ".xml";
}

// Writes our shared-mime-info package into folder; "" on failure.
std::string WritePackage(const std::string& folder, std::string_view ext, const std::string& type,
                         std::string_view comment) {
  // Only the comment text is escaped below. The extension goes in raw, which relies on
  // NormalizeExtension having refused quotes, angle brackets, ampersands and glob characters.
  const std::string file = folder + "/" + PackageName(ext);
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" + type + "\">\n"
      "    <comment>" + ToQString(comment).toHtmlEscaped().toStdString() + "</comment>\n"
      "    <glob pattern=\"*." + std::string(ext) + "\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n";
  try {
    return !folder.empty() && SafeWriteFile(file, xml, false) ? file : std::string();
  } catch (const FileError&) {
    return {};
  }
}

// update-desktop-database is optional (desktop-file-utils): without it no
// cache exists that could name us, so skipping it loses nothing.
bool UpdateDesktopDatabase(const std::string& folder, std::string& reason) {
  if (QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty()) return true;
  std::string out;
  return RunTool("update-desktop-database", {folder}, out, reason);
}

// Empty items are dropped and the last one needs no ";", so "a/b;;c/d" gives "a/b" and "c/d".
TStrArray SplitList(std::string_view value) {
  TStrArray out;
  std::string cur;
  for (char c : value) {
    if (c == ';') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Ends every item with ";", the last one too; an empty list gives "".
std::string JoinList(const TStrArray& items) {
  std::string out;
  for (const auto& s : items) out += s + ";";
  return out;
}

// A failed query and an unset default both give "", and the tool's reason is dropped. Callers
// compare the result with kDesktopId, so the line end in the output has to be trimmed.
std::string QueryDefault(const std::string& type) {
  std::string out, reason;
  if (!RunTool("xdg-mime", {"query", "default", type}, out, reason)) return {};
  return Trim(out);
}

}  // namespace

bool RunTool(const std::string& program, const TStrArray& args, std::string& out, std::string& reason,
             int timeoutMs) {
  out.clear();
  QProcess p;
  QStringList list;
  for (const auto& a : args) list << ToQString(a);
  // Keeps error output out of the result, which QueryDefault takes as a desktop ID.
  p.setProcessChannelMode(QProcess::SeparateChannels);
  p.start(ToQString(program), list, QIODevice::ReadOnly);
  if (!p.waitForStarted(timeoutMs)) {
    Append(reason, program + " could not be started (" + p.errorString().toStdString() + ")");
    return false;
  }
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    // Gives the killed process up to a second to end before p is destroyed.
    p.waitForFinished(1000);
    Append(reason, program + " did not finish in time");
    return false;
  }
  // Output is taken before the exit code is judged, so out can hold text even when the result is
  // false.
  out = p.readAllStandardOutput().toStdString();
  if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
  std::string err = Trim(p.readAllStandardError().toStdString());
  Append(reason, program + " failed (exit code " + std::to_string(p.exitCode()) + ")" +
                     (err.empty() ? "" : ": " + err));
  return false;
}

// Inner dots stay and only ASCII letters are lowered: "..TAR.GZ" becomes "tar.gz".
std::string NormalizeExtension(std::string_view extension) {
  std::string e = Trim(extension);
  while (!e.empty() && e[0] == '.') e.erase(0, 1);
  for (char& c : e) {
    // The extension later lands in a glob pattern inside an XML attribute and in a file name, so
    // characters special to any of these void it as a whole. The cast keeps UTF-8 bytes from 0x80
    // up from counting as negative, and thus as control characters, where char is signed.
    if (static_cast<unsigned char>(c) < 0x20 || c == '/' || c == '\\' || c == '*' || c == '[' || c == '?' ||
        c == '"' || c == '<' || c == '>' || c == '&')
      return {};
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return e;
}

// The database is asked about the made-up name "x.<ext>", as only the name matters for glob
// matching. ownType is also true when the database answers with our own type, as it does once our
// package is installed; that lets a repeated association install it again and lets removal
// recognise it.
std::string MimeTypeForExtension(std::string_view extension, std::string_view description, bool& ownType) {
  const std::string own = "application/x-quillbox-" + SanitizeDesktopName(description);
  const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(ToQString("x." + std::string(extension)));
  ownType = types.isEmpty() || types.first().name().toStdString() == own;
  return ownType ? own : types.first().name().toStdString();
}

std::string ProgramDesktopFile() { return XdgDataHome() + "/applications/" + std::string(kDesktopId); }

bool AssociateFileExtension(std::string_view extension, std::string_view description, std::string_view programName,
                            const std::string& programPath, std::string& reason) {
  reason.clear();
  const std::string ext = NormalizeExtension(extension);
  if (ext.empty()) {
    reason = "invalid file extension";
    return false;
  }
  std::string exec;
  // Runs before anything is written, so an unusable program path leaves the desktop untouched.
  if (!BuildExecValue({programPath}, "%f", exec, reason)) return false;
  bool ownType = false;
  const std::string type = MimeTypeForExtension(ext, description, ownType);
  std::string out;
  if (ownType) {
    TTempFolder tmp;
    std::string package = WritePackage(tmp.path, ext, type, std::string(programName) + " " + std::string(description));
    // xdg-mime writes this folder itself, out of reach of our own writers, so the test guard has
    // to be called here before the tool runs.
    CheckWriteAllowed(XdgDataHome() + "/mime");
    if (package.empty()) {
      reason = "cannot write the MIME package";
      return false;
    }
    if (!RunTool("xdg-mime", {"install", "--mode", "user", package}, out, reason)) return false;
  }
  const std::string file = ProgramDesktopFile();
  TDesktopEntry e;
  ReadDesktopEntry(file, e);  // a missing file starts a new entry
  // Types from earlier associations are kept and ours is added once, so one desktop entry serves
  // several extensions.
  TStrArray types = SplitList(e.Value("MimeType"));
  if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
  e.Set("Type", "Application");
  e.Set("Name", programName);
  e.Set("Exec", exec);
  // The installed icon's theme name: file managers show it beside the files.
  if (!e.Find("Icon")) e.Set("Icon", kDesktopId.substr(0, kDesktopId.size() - std::string_view(".desktop").size()));
  e.Set("MimeType", JoinList(types));
  if (!WriteDesktopEntry(file, e, reason)) return false;
  if (!UpdateDesktopDatabase(FolderOfPath(file), reason)) return false;
  CheckWriteAllowed(XdgConfigHome() + "/mimeapps.list");
  if (!RunTool("xdg-mime", {"default", std::string(kDesktopId), type}, out, reason)) return false;
  // An exit code of 0 does not prove that the default took effect, so the answer is read back and
  // compared.
  if (QueryDefault(type) != kDesktopId) {
    reason = "xdg-mime does not report the new default for " + type;
    return false;
  }
  return true;
}

// Works line by line and copies each line as it stands unless it is the key for type inside
// [Default Applications] and lists desktopId. With desktopId "q.desktop",
// "text/plain=q.desktop;ed.desktop;" becomes "text/plain=ed.desktop;", and "text/plain=q.desktop;"
// disappears. The same key in other groups is left alone.
std::string RemoveMimeAppsDefault(std::string_view text, std::string_view type, std::string_view desktopId) {
  std::string out;
  bool inDefaults = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    // whole includes the line end and line does not, so whole.substr(line.size()) further down is
    // exactly the original ending: "\r\n", "\n", or nothing on an unterminated last line.
    std::string_view whole = text.substr(pos, next - pos);
    std::string_view line = text.substr(pos, (end == std::string_view::npos ? text.size() : end) - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = next;
    std::string trimmed = Trim(line);
    if (!trimmed.empty() && trimmed[0] == '[') {
      inDefaults = trimmed == "[Default Applications]";
    } else if (inDefaults && !trimmed.empty() && trimmed[0] != '#') {
      std::size_t eq = line.find('=');
      if (eq != std::string_view::npos && Trim(line.substr(0, eq)) == type) {
        TStrArray ids = SplitList(Trim(line.substr(eq + 1)));
        auto kept = std::remove(ids.begin(), ids.end(), std::string(desktopId));
        // Reached with nothing removed, the line falls through to the plain copy, which keeps its
        // spacing and separators.
        if (kept != ids.end()) {
          ids.erase(kept, ids.end());
          if (!ids.empty()) out += std::string(type) + "=" + JoinList(ids) + std::string(whole.substr(line.size()));
          continue;
        }
      }
    }
    out += whole;
  }
  return out;
}

// Once the extension is accepted, a failed step sets ok to false and adds its reason, but the
// following steps still run, so one unwritable file does not keep the others from being cleaned.
bool RemoveFileAssociation(std::string_view extension, std::string_view description, std::string& reason) {
  reason.clear();
  const std::string ext = NormalizeExtension(extension);
  if (ext.empty()) {
    reason = "invalid file extension";
    return false;
  }
  bool ownType = false;
  const std::string type = MimeTypeForExtension(ext, description, ownType);
  bool ok = true;
  const std::string mimeapps = XdgConfigHome() + "/mimeapps.list";
  std::ifstream in(mimeapps, std::ios::binary);
  if (in) {
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string changed = RemoveMimeAppsDefault(text, type, kDesktopId);
    // When our entry was not listed the file is not rewritten at all.
    if (changed != text) {
      CheckWriteAllowed(mimeapps);
      try {
        if (!SafeWriteFile(mimeapps, changed, false)) ok = false, Append(reason, "cannot write " + mimeapps);
      } catch (const FileError& e) {
        ok = false;
        Append(reason, e.what());
      }
    }
  }
  const std::string file = ProgramDesktopFile();
  TDesktopEntry e;
  if (ReadDesktopEntry(file, e)) {
    TStrArray types = SplitList(e.Value("MimeType"));
    types.erase(std::remove(types.begin(), types.end(), type), types.end());
    std::string why;
    // An entry left with no types has no association to offer, so the file is deleted rather than
    // written with an empty list.
    if (types.empty()) {
      CheckWriteAllowed(file);
      std::error_code ec;
      // remove returns false without an error code when the file is already gone, which counts as
      // success.
      if (!fs::remove(file, ec) && ec) ok = false, Append(reason, file + ": " + ec.message());
    } else {
      e.Set("MimeType", JoinList(types));
      if (!WriteDesktopEntry(file, e, why)) ok = false, Append(reason, why);
    }
    if (!UpdateDesktopDatabase(FolderOfPath(file), why)) ok = false, Append(reason, why);
  }
  // Types that the system's database supplies are not ours to uninstall, and without an installed
  // package there is nothing to undo.
  if (ownType && fs::exists(XdgDataHome() + "/mime/packages/" + PackageName(ext))) {
    TTempFolder tmp;
    std::string package = WritePackage(tmp.path, ext, type, description);
    std::string out, why;
    CheckWriteAllowed(XdgDataHome() + "/mime");
    // RunTool gives a reason whenever it fails, so an empty why means that the package could not
    // be written.
    if (package.empty() || !RunTool("xdg-mime", {"uninstall", "--mode", "user", package}, out, why))
      ok = false, Append(reason, why.empty() ? "cannot write the MIME package" : why);
  }
  if (ok && QueryDefault(type) == kDesktopId) {
    ok = false;
    Append(reason, "the desktop still names this program for " + type);
  }
  return ok;
}

std::string GetAssociatedProgram(std::string_view extension, std::string_view description) {
  const std::string ext = NormalizeExtension(extension);
  if (ext.empty()) return {};
  bool ownType = false;
  const std::string id = QueryDefault(MimeTypeForExtension(ext, description, ownType));
  // The ID becomes part of a path below, so one holding "/" is refused.
  if (id.empty() || id.find('/') != std::string::npos) return {};
  // The user's folder comes first, so an entry there hides one of the same ID in the system
  // folders. The first entry that can be read decides, even if it yields no program.
  TStrArray dirs{XdgDataHome()};
  for (const auto& d : XdgDataDirs()) dirs.push_back(d);
  for (const auto& d : dirs) {
    TDesktopEntry e;
    if (ReadDesktopEntry(d + "/applications/" + id, e)) return DesktopEntryProgram(e);
  }
  return {};
}

}  // namespace qb
