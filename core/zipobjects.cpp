#include "core/zipobjects.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "core/limits.h"
#include "core/safewrite.h"

namespace qb {

namespace {

// libzip is opened when a run first writes or reads a ZIP: with the
// compression and crypto libraries it brings, loading it was a tenth of the
// loading of every start, most of which never touch a ZIP. Its header still
// gives the types and signatures.
#define QB_ZIP_FUNCTIONS(X) \
  X(zip_close) \
  X(zip_discard) \
  X(zip_error_fini) \
  X(zip_error_init_with_code) \
  X(zip_error_strerror) \
  X(zip_fclose) \
  X(zip_fdopen) \
  X(zip_file_add) \
  X(zip_file_set_external_attributes) \
  X(zip_file_set_mtime) \
  X(zip_file_strerror) \
  X(zip_fopen_index) \
  X(zip_fread) \
  X(zip_name_locate) \
  X(zip_open) \
  X(zip_set_file_compression) \
  X(zip_source_file) \
  X(zip_source_free) \
  X(zip_stat_index) \
  X(zip_stat_init) \
  X(zip_strerror)

struct ZipLibrary {
  void* handle = nullptr;
  std::string error;
#define QB_ZIP_POINTER(name) decltype(&::name) name = nullptr;
  QB_ZIP_FUNCTIONS(QB_ZIP_POINTER)
#undef QB_ZIP_POINTER
};

// The library, loaded once (also from the reader threads); ZipError when it
// cannot be.
const ZipLibrary& ZipLib() {
  static const ZipLibrary lib = [] {
    ZipLibrary l;
    l.handle = ::dlopen(QB_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    bool complete = l.handle != nullptr;
#define QB_ZIP_RESOLVE(name)                                                        \
  if (complete) {                                                                   \
    l.name = reinterpret_cast<decltype(&::name)>(::dlsym(l.handle, #name));         \
    complete = l.name != nullptr;                                                   \
  }
    QB_ZIP_FUNCTIONS(QB_ZIP_RESOLVE)
#undef QB_ZIP_RESOLVE
    if (!complete) {
      const char* why = ::dlerror();
      l.error = why ? why : "missing";
      l.handle = nullptr;
    }
    return l;
  }();
  if (!lib.handle) throw ZipError(std::string("cannot load " QB_LIBZIP_SONAME " (") + lib.error + ")");
  return lib;
}

#undef QB_ZIP_FUNCTIONS


struct ZipDiscard {
  void operator()(zip_t* za) const { ZipLib().zip_discard(za); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
  void operator()(zip_file_t* f) const { ZipLib().zip_fclose(f); }
};

[[noreturn]] void Throw(const std::string& what, const std::string& path, const char* detail) {
  std::string msg = what + ": " + path;
  if (detail && *detail) msg += std::string(" (") + detail + ")";
  throw ZipError(msg);
}

std::string ZipOpenError(int code) {
  zip_error_t e;
  ZipLib().zip_error_init_with_code(&e, code);
  std::string s = ZipLib().zip_error_strerror(&e);
  ZipLib().zip_error_fini(&e);
  return s;
}

// The entry time of every package: 1980-01-01 00:00 local, the first time
// a ZIP header can hold. libzip stores local time, so this instant gives the
// same header bytes in every time zone.
std::time_t FixedEntryTime() {
  std::tm tm{};
  tm.tm_year = 80;
  tm.tm_mon = 0;
  tm.tm_mday = 1;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

bool IsRegular(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

void SyncFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// An entry name that an extracting tool would place outside its folder.
bool LeavesFolder(const std::string& name) {
  if (name.empty() || name.front() == '/') return true;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

TZipperFilelist::TZipperFilelist(std::string zipFileName, TStrArray files)
    : Files(std::move(files)), ZipFileName(std::move(zipFileName)) {
  if (!Files.empty()) {
    const std::size_t slash = Files[0].rfind('/');
    SetBaseFolder(slash == std::string::npos ? std::string() : Files[0].substr(0, slash + 1));
  }
}

void TZipperFilelist::SetBaseFolder(const std::string& folder) {
  if (folder == BaseFolder) return;
  BaseFolder = folder;
  if (BaseFolder.empty() || BaseFolder.back() != '/') BaseFolder += '/';
}

bool TZipperFilelist::Zip() {
  if (Exists(ZipFileName)) return false;

  // Names first: a bad list fails before anything is written.
  struct Entry {
    const std::string* path;
    std::string name;
  };
  std::vector<Entry> entries;
  for (const std::string& path : Files) {
    if (!IsRegular(path)) continue;
    if (path.compare(0, BaseFolder.size(), BaseFolder) != 0 || BaseFolder.size() >= path.size())
      Throw("file outside the package folder", path, BaseFolder.c_str());
    std::string name = path.substr(BaseFolder.size());
    if (LeavesFolder(name)) Throw("entry name would leave the package", path, name.c_str());
    entries.push_back({&path, std::move(name)});
  }

  if (entries.empty()) {
    // libzip removes an archive without entries; the empty archive is just
    // the end record.
    static const char kEmpty[22] = {'P', 'K', 5, 6};
    if (!SafeWriteFile(ZipFileName, std::string_view(kEmpty, sizeof kEmpty), false))
      Throw("cannot create the package", ZipFileName, nullptr);
    return Exists(ZipFileName);
  }

  ZipLib();  // a library that cannot load leaves nothing behind
  std::string temp;
  ZipPtr za;
  for (int attempt = 0; attempt < 8 && !za; ++attempt) {
    temp = SafeWriteTempName(ZipFileName);
    int err = 0;
    za.reset(ZipLib().zip_open(temp.c_str(), ZIP_CREATE | ZIP_EXCL, &err));
    if (!za && err != ZIP_ER_EXISTS) Throw("cannot create the package", ZipFileName, ZipOpenError(err).c_str());
  }
  if (!za) Throw("cannot create the package", ZipFileName, "no free temporary name");

  const std::time_t entryTime = FixedEntryTime();
  bool first = true;
  for (const Entry& e : entries) {
    zip_source_t* src = ZipLib().zip_source_file(za.get(), e.path->c_str(), 0, 0);
    if (!src) Throw("cannot read file", *e.path, ZipLib().zip_strerror(za.get()));
    const zip_int64_t index = ZipLib().zip_file_add(za.get(), e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      ZipLib().zip_source_free(src);
      Throw("cannot add file", *e.path, ZipLib().zip_strerror(za.get()));
    }
    const auto i = static_cast<zip_uint64_t>(index);
    const bool store = first && StoreFirstUncompressed;
    // Level 6: zlib's own default, as zip(1) uses; libzip's default is 9.
    const zip_int32_t method = store ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (ZipLib().zip_set_file_compression(za.get(), i, method, store ? 0 : 6) < 0 ||
        ZipLib().zip_file_set_mtime(za.get(), i, entryTime, 0) < 0 ||
        ZipLib().zip_file_set_external_attributes(za.get(), i, 0, ZIP_OPSYS_UNIX, 0100644u << 16) < 0)
      Throw("cannot set entry options", *e.path, ZipLib().zip_strerror(za.get()));
    first = false;
  }

  // zip_close writes to a temporary of its own and renames it to temp; on
  // failure it leaves nothing, and the archive handle stays ours to discard.
  if (ZipLib().zip_close(za.get()) < 0) {
    std::string detail = ZipLib().zip_strerror(za.get());
    ::unlink(temp.c_str());
    Throw("cannot write the package", ZipFileName, detail.c_str());
  }
  (void)za.release();
  SyncFile(temp);
  // Held until the rename, so that a cleaner in another process does not
  // take the finished package for a dead writer's temporary.
  const int held = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  if (held >= 0) LockSafeWriteTemp(held, temp);
  if (::rename(temp.c_str(), ZipFileName.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    if (held >= 0) ::close(held);
    Throw("cannot rename the package", ZipFileName, std::strerror(err));
  }
  if (held >= 0) ::close(held);
  SyncFile(FolderOfPath(ZipFileName).empty() ? std::string(".") : FolderOfPath(ZipFileName));
  RemoveStaleSafeWriteTemps(ZipFileName);
  return Exists(ZipFileName);
}

std::string TZipFileExtractor::ExtractToString(std::string_view entryName, std::uint64_t maxBytes) {
  maxBytes = std::min(maxBytes, limits::kMaxZipEntryBytes);
  ZipLib();  // before the archive is opened
  // Regular files only: a FIFO given as a document must not block the reader.
  int fd = ::open(ZipFileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) Throw("cannot open the archive", ZipFileName, std::strerror(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    Throw("not a regular file", ZipFileName, nullptr);
  }
  int err = 0;
  ZipPtr za(ZipLib().zip_fdopen(fd, 0, &err));
  if (!za) {
    ::close(fd);
    Throw("cannot read the archive", ZipFileName, ZipOpenError(err).c_str());
  }

  const std::string name(entryName);
  if (name.size() != entryName.size() || name.find('\0') != std::string::npos) return "";
  const zip_int64_t index = ZipLib().zip_name_locate(za.get(), name.c_str(), 0);
  if (index < 0) return "";
  zip_stat_t zst;
  ZipLib().zip_stat_init(&zst);
  if (ZipLib().zip_stat_index(za.get(), static_cast<zip_uint64_t>(index), 0, &zst) < 0)
    Throw("cannot read the entry", ZipFileName, ZipLib().zip_strerror(za.get()));
  if ((zst.valid & ZIP_STAT_SIZE) && zst.size > maxBytes) return "";

  std::unique_ptr<zip_file_t, ZipFileClose> file(
      ZipLib().zip_fopen_index(za.get(), static_cast<zip_uint64_t>(index), 0));
  if (!file) Throw("cannot read the entry", ZipFileName, ZipLib().zip_strerror(za.get()));

  // The declared size may lie: the cap holds for the bytes that actually
  // come out of the inflater.
  std::string out;
  if (zst.valid & ZIP_STAT_SIZE) out.reserve(static_cast<std::size_t>(zst.size));
  char buffer[1 << 16];
  for (;;) {
    const zip_int64_t n = ZipLib().zip_fread(file.get(), buffer, sizeof buffer);
    if (n < 0) Throw("damaged entry", ZipFileName, ZipLib().zip_file_strerror(file.get()));
    if (n == 0) break;
    if (maxBytes - out.size() < static_cast<std::uint64_t>(n)) return "";
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace qb
