/*
 * Builds paths for small settings files in a per-user folder or the program folder, reads and
 * writes them there, looks up single keys, and removes a user's settings folder as a whole tree.
 * Names are checked before they are joined to a folder, and an empty path or folder string is the
 * refusal that callers test before they touch the disk. Key lookups load the file again on each
 * call, since nothing is cached here. Saving ends with a check that a regular file stands at the
 * path. Tree removal works on open folder descriptors instead of rebuilt paths.
 */
#include "core/config.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/basic.h"
#include "core/codepages.h"
#include "core/limits.h"
#include "core/paths.h"
#include "core/safewrite.h"
#include "core/textfile.h"

namespace qb {

namespace {

bool IsSafeName(std::string_view name) {
  // The explicit length 3 keeps the NUL byte in the set; taken from the literal alone, the view
  // would end before it. Dots are refused only as the whole name, so "a..b" passes.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// True when st is the root folder or the user's home folder: the folders no
// removal may take, however the path spells them ("/.", "/tmp/..", a link).
bool IsProtectedFolder(const struct stat& st) {
  // Uses stat, which follows links, and compares device and inode. A path that is null, relative
  // or cannot be examined matches nothing.
  auto same = [&st](const char* path) {
    struct stat other {};
    return path && path[0] == '/' && stat(path, &other) == 0 && other.st_dev == st.st_dev &&
           other.st_ino == st.st_ino;
  };
  return same("/") || same(std::getenv("HOME"));
}

// The result is empty when neither variable holds an absolute path. No slash is added at the end;
// GetConfigFolder puts one in.
std::string UserConfigBase() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config";
  return "";
}

// 7-bit text: one "?" per byte of 80 hex or more.
std::string SevenBit(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  return out;
}

// Joins without a separator, so folder must end in "/", and the name must already have passed
// IsSafeName.
bool WriteConfigFile(const std::string& folder, std::string_view fileName, std::string_view text) {
  const std::string path = folder + std::string(fileName);
  if (!SaveTextFile(SevenBit(text), path, 0, false, false)) return false;
  return IsRegularFile(path);
}

std::string ValueOfKey(const std::string& text, std::string_view key) {
  if (text.empty()) return "";
  TStrArray lines;
  // The split uses one kind of break for the whole text. Once a CR LF occurs, a lone LF no longer
  // ends a line: "a=1", LF, "b=2", CR LF keeps both pairs in one line.
  ExplodeLines(lines, text);
  // The "=" belongs to the prefix, so key "lang" does not match "language=en". The line "lang=a=b"
  // gives "a=b".
  const std::string prefix = std::string(key) + "=";
  for (const auto& line : lines)
    if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(line.find('=') + 1);
  return "";
}

std::string ProgramConfigPath(std::string_view fileName) {
  const std::string folder = GetProgramFolder();
  if (folder.empty() || !IsSafeName(fileName)) return "";
  return folder + std::string(fileName);
}

}  // namespace

std::string GetConfigFolder(std::string_view appName) {
  if (!IsSafeName(appName)) return "";
  const std::string base = UserConfigBase();
  if (base.empty()) return "";
  return base + "/" + std::string(kMakerFolderName) + "/" + std::string(appName) + "/";
}

bool SaveUserConfigFile(std::string_view appName, std::string_view fileName, std::string_view text) {
  // Checked before ForceFolders, so a refused file name leaves no new folder behind.
  if (!IsSafeName(fileName)) return false;
  const std::string folder = GetConfigFolder(appName);
  if (folder.empty() || !ForceFolders(folder)) return false;
  return WriteConfigFile(folder, fileName, text);
}

bool SaveProgramConfigFile(std::string_view fileName, std::string_view text) {
  if (text.empty() || !IsSafeName(fileName)) return false;
  // The program folder is used as it is, never created.
  const std::string folder = GetProgramFolder();
  if (folder.empty() || !IsFolder(folder)) return false;
  return WriteConfigFile(folder, fileName, text);
}

std::string ReadUserConfigFile(std::string_view appName, std::string_view fileName) {
  const std::string folder = GetConfigFolder(appName);
  if (folder.empty() || !IsSafeName(fileName)) return "";
  return LoadTextFile(folder + std::string(fileName), limits::kMaxConfigFileBytes);
}

std::string ReadProgramConfigFile(std::string_view fileName) {
  const std::string path = ProgramConfigPath(fileName);
  return path.empty() ? "" : LoadTextFile(path, limits::kMaxConfigFileBytes);
}

std::string ReadUserConfigValue(std::string_view appName, std::string_view fileName,
                                std::string_view key) {
  // An empty key would make the prefix "=" and match a line that starts with "=".
  if (key.empty()) return "";
  return ValueOfKey(ReadUserConfigFile(appName, fileName), key);
}

std::string ReadProgramConfigValue(std::string_view fileName, std::string_view key) {
  if (key.empty()) return "";
  return ValueOfKey(ReadProgramConfigFile(fileName), key);
}

std::string ReadConfigValue(std::string_view appName, std::string_view fileName,
                            std::string_view key, bool programFolderFirst) {
  std::string v = programFolderFirst ? ReadProgramConfigValue(fileName, key)
                                     : ReadUserConfigValue(appName, fileName, key);
  // The second place is read only when the first gave no value. A FileError from the first read
  // passes through, and the second is then not tried.
  if (!v.empty()) return v;
  return programFolderFirst ? ReadUserConfigValue(appName, fileName, key)
                            : ReadProgramConfigValue(fileName, key);
}

bool DeleteFolderRecursive(const std::string& path) {
  // Trailing slashes must go: with "link/" the lstat below would follow the link and report its
  // target.
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty() || p == "/") return false;

  struct stat st {};
  // Refused by identity, also when a link leads there.
  if (stat(p.c_str(), &st) == 0 && IsProtectedFolder(st)) return false;
  // A path that is already missing counts as removed.
  if (lstat(p.c_str(), &st) != 0) return errno == ENOENT;
  // A link (or file) is removed itself; nothing behind it is touched.
  if (!S_ISDIR(st.st_mode)) return unlink(p.c_str()) == 0 || errno == ENOENT;

  const int rootFd = open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (rootFd < 0) return false;
  // The folder opened is the one to empty: check it once more, as the path
  // may have been swapped since.
  if (fstat(rootFd, &st) != 0 || IsProtectedFolder(st)) {
    close(rootFd);
    return false;
  }
  // On success the stream owns the descriptor and closedir releases it; only after a failure must
  // it be closed by hand.
  DIR* root = fdopendir(rootFd);
  if (!root) {
    close(rootFd);
    return false;
  }

  // An explicit stack of open folders, each entered by a descriptor relative
  // to its parent and opened with O_NOFOLLOW, so a folder swapped for a link
  // while we work is never entered.
  struct Frame {
    DIR* dir;
    std::string name;  // in the parent
  };
  // Depth first: for a/b/c, with c a file, a and b are pushed, c is unlinked, b is popped and
  // removed through a, then a is popped and left for the rmdir at the end.
  std::vector<Frame> stack{{root, ""}};
  bool ok = true;
  while (ok && !stack.empty()) {
    DIR* dir = stack.back().dir;
    const int fd = dirfd(dir);
    // readdir returns null both at the end and on an error; only a cleared errno tells them apart.
    errno = 0;
    const dirent* e = readdir(dir);
    if (!e) {
      if (errno != 0) {
        ok = false;
        break;
      }
      // Copied first, as pop_back destroys the frame. The new top is then the parent, through
      // which the emptied folder is removed.
      const std::string name = stack.back().name;
      closedir(dir);
      stack.pop_back();
      if (!stack.empty() && unlinkat(dirfd(stack.back().dir), name.c_str(), AT_REMOVEDIR) != 0)
        ok = false;
      continue;
    }
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat est {};
    // An entry that vanished in the meantime needs no removal, so ENOENT is passed over.
    if (fstatat(fd, name.c_str(), &est, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) ok = false;
      continue;
    }
    if (S_ISDIR(est.st_mode)) {
      // Each level keeps a descriptor open, so this limit also bounds how many are held. The top
      // folder counts as one level.
      if (stack.size() >= limits::kMaxFolderDeleteDepth) {
        ok = false;
        break;
      }
      const int cfd = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      DIR* child = cfd >= 0 ? fdopendir(cfd) : nullptr;
      if (!child) {
        if (cfd >= 0) close(cfd);
        ok = false;
        break;
      }
      stack.push_back({child, name});
    } else if (unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) {
      ok = false;
    }
  }
  // Closes what an early stop left open; after a full run the stack is empty.
  for (auto& f : stack) closedir(f.dir);
  if (ok && rmdir(p.c_str()) != 0 && errno != ENOENT) ok = false;
  // The disk decides the result, so a folder that something else removed midway still counts as
  // gone.
  return lstat(p.c_str(), &st) != 0 && errno == ENOENT;
}

bool DeleteConfigFolder(std::string_view appName) {
  // Without the name check "" would remove the whole maker folder with every
  // sibling application's settings.
  const std::string folder = GetConfigFolder(appName);
  if (folder.empty()) return false;
  return DeleteFolderRecursive(folder);
}

std::string ReadLanguageChoice(std::string_view appName) {
  return ReadConfigValue(appName, kLanguageConfigFile, kLanguageConfigKey, true);
}

bool TConfigSaver::SaveToUserFolder(std::string_view fileName, std::string_view appName) const {
  const std::string folder = GetConfigFolder(appName);
  if (folder.empty() || !IsSafeName(fileName)) return false;
  const std::string path = folder + std::string(fileName);
  return SaveToFile(path) && IsRegularFile(path);
}

bool TConfigSaver::SaveToProgramFolder(std::string_view fileName) const {
  const std::string path = ProgramConfigPath(fileName);
  // The path alone does not show that the folder exists, so that is tested before saving.
  if (path.empty() || !IsFolder(GetProgramFolder())) return false;
  return SaveToFile(path) && IsRegularFile(path);
}

bool TConfigSaver::LoadFromUserFolder(std::string_view fileName, std::string_view appName) {
  const std::string folder = GetConfigFolder(appName);
  if (folder.empty() || !IsSafeName(fileName)) return false;
  return LoadFromFile(folder + std::string(fileName));
}

bool TConfigSaver::LoadFromProgramFolder(std::string_view fileName) {
  const std::string path = ProgramConfigPath(fileName);
  return !path.empty() && LoadFromFile(path);
}

bool TConfigSaver::LoadFromFolders(std::string_view fileName, std::string_view appName,
                                   bool programFolderFirst) {
  // The || stops at the first success, so when both files exist the second is not merged over the
  // first.
  if (programFolderFirst)
    return LoadFromProgramFolder(fileName) || LoadFromUserFolder(fileName, appName);
  return LoadFromUserFolder(fileName, appName) || LoadFromProgramFolder(fileName);
}

bool SaveLanguageChoice(std::string_view appName, std::string_view code, bool toProgramFolder) {
  // An empty code stores "lang=", which ReadLanguageChoice treats as missing. As it looks in the
  // program folder first, a code stored there hides one in the user folder.
  const std::string text = std::string(kLanguageConfigKey) + "=" + std::string(code);
  return toProgramFolder ? SaveProgramConfigFile(kLanguageConfigFile, text)
                         : SaveUserConfigFile(appName, kLanguageConfigFile, text);
}

}  // namespace qb
