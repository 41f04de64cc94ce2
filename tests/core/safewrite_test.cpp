#include "core/safewrite.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/docini.h"
#include "core/errors.h"
#include "core/textfile.h"
#include "core/zipobjects.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct HookGuard {
  ~HookGuard() { SetSafeWriteFaultHook(nullptr); }
};

TEST(SafeWrite, ReplacesAndLeavesNothingBehind) {
  TempDir dir;
  std::string f = dir.file("list.txt");
  EXPECT_TRUE(SafeWriteFile(f, "old", false));
  EXPECT_TRUE(SafeWriteFile(f, "new content", false));
  EXPECT_EQ(ReadFile(f), "new content");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"list.txt"});

  {
    TSafeFileWriter w(f);
    ASSERT_TRUE(w.Open(true, false));  // keeps the old content, then appends
    w.Write(" and more");
    w.Commit();
  }
  EXPECT_EQ(ReadFile(f), "new content and more");

  {
    TSafeFileWriter w(f);
    ASSERT_TRUE(w.Open(false, false));
    w.Write("never committed");
  }  // the destructor removes the temporary
  EXPECT_EQ(ReadFile(f), "new content and more");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"list.txt"});

  // The flush on a thread of its own while the caller turns its loop: the
  // same replacement, the same clean folder.
  {
    TSafeFileWriter w(f);
    ASSERT_TRUE(w.Open(false, false));
    w.Write(std::string(8 << 20, 'x'));
    w.Commit([] {});
  }
  EXPECT_TRUE(test::SameLines(ReadFile(f), std::string(8 << 20, 'x')));
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"list.txt"});
}

TEST(SafeWrite, RefusesWhatItCannotCreate) {
  TempDir dir;
  EXPECT_FALSE(SafeWriteFile(dir.file("no/such/folder/x.txt"), "x", false));
  EXPECT_TRUE(SafeWriteFile(dir.file("made/on/demand/x.txt"), "x", true));
  EXPECT_EQ(ReadFile(dir.file("made/on/demand/x.txt")), "x");
  EXPECT_FALSE(SafeWriteFile(dir.path(), "x", true));      // a folder
  EXPECT_FALSE(SafeWriteFile(dir.file("dir/"), "x", true));  // a folder name
  EXPECT_FALSE(SafeWriteFile("", "x", true));
  std::string fifo = dir.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(SafeWriteFile(fifo, "x", true));
  TSafeFileWriter w(fifo);
  EXPECT_FALSE(w.Open(true, false));  // never opened, so never blocks
}

TEST(SafeWrite, KeepsModeAndWritesThroughSymlinks) {
  TempDir dir;
  std::string f = dir.file("real.txt");
  WriteFile(f, "old");
  ASSERT_EQ(chmod(f.c_str(), 0640), 0);
  EXPECT_TRUE(SafeWriteFile(f, "new", false));
  struct stat st {};
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  std::string link = dir.file("link.txt");
  ASSERT_EQ(symlink("real.txt", link.c_str()), 0);
  EXPECT_TRUE(SafeWriteFile(link, "via link", false));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(f), "via link");

  // A new file gets the mode a plain create would give it.
  mode_t mask = umask(022);
  EXPECT_TRUE(SafeWriteFile(dir.file("fresh.txt"), "x", false));
  umask(mask);
  ASSERT_EQ(stat(dir.file("fresh.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(SafeWrite, FailedWriteKeepsTheOldFile) {
  HookGuard guard;
  TempDir dir;
  std::string f = dir.file("settings.ini");
  WriteFile(f, "previous");
  const std::string big(3 << 20, 'x');
  for (std::uint64_t failAt : {std::uint64_t{0}, std::uint64_t{1} << 20, std::uint64_t{3} << 20}) {
    SCOPED_TRACE(failAt);
    SetSafeWriteFaultHook([failAt](std::uint64_t written) { return written >= failAt; });
    EXPECT_THROW(SafeWriteFile(f, big, false), FileError);
    EXPECT_THROW(SaveTextFile(big, f, 65001, true, false), FileError);
    EXPECT_EQ(ReadFile(f), "previous");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"settings.ini"});
  }
}

TEST(SafeWrite, KilledWriterLeavesThePreviousFile) {
  TempDir dir;
  std::string f = dir.file("profile.ini");
  WriteFile(f, "previous");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    SetSafeWriteFaultHook([](std::uint64_t written) {
      if (written >= (2u << 20)) raise(SIGKILL);
      return false;
    });
    SaveTextFile(std::string(8 << 20, 'y'), f, 65001, false, false);
    _exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(ReadFile(f), "previous");
  // Only a hidden temporary with the writers' prefix may remain beside it,
  // and the next save of that target removes it.
  std::size_t left = 0;
  for (const std::string& name : Names(dir.path()))
    if (name != "profile.ini") {
      EXPECT_EQ(name.rfind(".qbtmp-", 0), 0u) << name;
      ++left;
    }
  EXPECT_EQ(left, 1u);
  WriteFile(dir.file("other.ini"), "x");
  ASSERT_TRUE(SaveTextFile("next", f, 65001, false, false));
  EXPECT_EQ(ReadFile(f), "next");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"other.ini", "profile.ini"}));
}

// A save killed midway leaves its temporary; the next save of any file in
// that folder removes it, while a live writer's temporary (locked), a link
// or a file merely looking like a temporary stays. The same pid as the dead
// writer's (a restarted container) does not keep its file either.
TEST(SafeWrite, KilledWritersTemporaryGoesWithTheNextSaveInTheFolder) {
  TempDir dir;
  const std::string killed = dir.file("settings.qbs");
  WriteFile(killed, "previous");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    SetSafeWriteFaultHook([](std::uint64_t written) {
      if (written >= (1u << 20)) raise(SIGKILL);
      return false;
    });
    SaveTextFile(std::string(4 << 20, 'y'), killed, 65001, false, false);
    _exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  std::vector<std::string> left;
  for (const std::string& name : Names(dir.path()))
    if (name != "settings.qbs") left.push_back(name);
  ASSERT_EQ(left.size(), 1u);
  // A temporary of this very process that no writer holds is stale too.
  const std::string ownStale = SafeWriteTempName(dir.file("other.qbs"));
  WriteFile(ownStale, "stale");
  // What stays: a live writer's temporary, a link and look-alike names.
  TSafeFileWriter live(dir.file("live.qbs"));
  ASSERT_TRUE(live.Open(false, false));
  live.Write("half");
  const std::string linkName = SafeWriteTempName(dir.file("link.qbs"));
  WriteFile(dir.file("target.txt"), "kept");
  ASSERT_EQ(::symlink(dir.file("target.txt").c_str(), linkName.c_str()), 0);
  WriteFile(dir.file(".qbtmp-notours"), "kept");
  WriteFile(dir.file(".qbtmp-0123abcd-1-2-0123abcd.bak"), "kept");

  ASSERT_TRUE(SaveTextFile("next", dir.file("profile.qbs"), 65001, false, false));
  const std::vector<std::string> names = Names(dir.path());
  EXPECT_EQ(std::count(names.begin(), names.end(), left[0]), 0) << left[0];
  EXPECT_FALSE(std::filesystem::exists(ownStale));
  EXPECT_TRUE(std::filesystem::exists(live.TempPath()));
  EXPECT_TRUE(std::filesystem::is_symlink(linkName));
  EXPECT_EQ(ReadFile(dir.file(".qbtmp-notours")), "kept");
  EXPECT_EQ(ReadFile(dir.file(".qbtmp-0123abcd-1-2-0123abcd.bak")), "kept");
  EXPECT_EQ(ReadFile(dir.file("target.txt")), "kept");
  EXPECT_EQ(ReadFile(killed), "previous");
  live.Write("done");
  live.Commit();
  EXPECT_EQ(ReadFile(dir.file("live.qbs")), "halfdone");

  // The settings folder is also cleaned at start, without a save.
  const std::string another = SafeWriteTempName(dir.file("x.qbs"));
  WriteFile(another, "stale");
  RemoveStaleSafeWriteTempsIn(dir.path());
  EXPECT_FALSE(std::filesystem::exists(another));
}

// A package writer's temporary folder follows the temporary files' rule: a
// live one (locked) stays, a dead writer's goes with everything in it, and
// what a link inside it leads to survives; a link to a folder with a
// temporary's name is removed as nothing but stays a link.
TEST(SafeWrite, DeadWritersTemporaryFolderGoesWithTheNextSave) {
  TempDir dir;
  TempDir elsewhere;
  WriteFile(elsewhere.file("precious"), "precious");
  // Left as a killed save leaves it: the folder under a temporary's name,
  // its parts, its own temporaries, and no lock (the lock died with it).
  const std::string deadName = SafeWriteTempName(dir.file("list.xlsx"));
  ASSERT_EQ(::mkdir(deadName.c_str(), 0700), 0);
  std::filesystem::create_directories(deadName + "/xl/worksheets");
  WriteFile(deadName + "/xl/worksheets/sheet1.xml", "<half");
  WriteFile(SafeWriteTempName(deadName + "/xl/styles.xml"), "half");
  ASSERT_EQ(::symlink(elsewhere.path().c_str(), (deadName + "/link").c_str()), 0);
  // A link to a folder under a temporary's name.
  const std::string linkName = SafeWriteTempName(dir.file("other.ods"));
  ASSERT_EQ(::symlink(elsewhere.path().c_str(), linkName.c_str()), 0);

  TSafeWriteTempFolder live(dir.file("live.ods"));
  ASSERT_FALSE(live.Path().empty());
  WriteFile(live.Path() + "/content.xml", "<busy");

  ASSERT_TRUE(SafeWriteFile(dir.file("profile.qbs"), "next", false));
  EXPECT_FALSE(std::filesystem::exists(deadName));
  EXPECT_EQ(ReadFile(live.Path() + "/content.xml"), "<busy");
  EXPECT_TRUE(std::filesystem::is_symlink(linkName));
  EXPECT_EQ(Names(elsewhere.path()), std::vector<std::string>{"precious"});
  EXPECT_EQ(ReadFile(elsewhere.file("precious")), "precious");

  // The folder goes with its object.
  std::string gone;
  {
    TSafeWriteTempFolder folder(dir.file("list.xlsx"));
    gone = folder.Path();
    EXPECT_EQ(FolderOfPath(gone), dir.path());
    WriteFile(gone + "/part.xml", "x");
  }
  EXPECT_FALSE(std::filesystem::exists(gone));
}

// The temporary's name does not grow with the target's: a name of 255 bytes
// (the file system's limit) saves through every writer, and a running
// writer's temporary for the same target is left alone.
TEST(SafeWrite, LongestNamesSave) {
  TempDir dir;
  const std::string f = dir.file(std::string(255, 'n'));
  EXPECT_TRUE(SafeWriteFile(f, "one", false));
  EXPECT_EQ(ReadFile(f), "one");
  EXPECT_TRUE(SaveTextFile("two", f, 65001, false, false));
  EXPECT_EQ(ReadFile(f), "two");
  TSafeFileWriter open(f);
  ASSERT_TRUE(open.Open(false, false));
  EXPECT_LE(open.TempPath().size() - dir.path().size() - 1, 64u);
  EXPECT_TRUE(SafeWriteFile(f, "three", false));
  EXPECT_TRUE(std::filesystem::exists(open.TempPath()));
  open.Write("four");
  open.Commit();
  EXPECT_EQ(ReadFile(f), "four");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{std::string(255, 'n')});

  TDocINI ini;
  ini.WriteString("s", "k", "v");
  const std::string iniFile = dir.file(std::string(251, 'i') + ".ini");
  EXPECT_TRUE(ini.SaveToFile(iniFile));
  EXPECT_EQ(ReadFile(iniFile), "[s]\r\nk=v\r\n");
  const std::string zipFile = dir.file(std::string(251, 'z') + ".zip");
  TZipperFilelist zip(zipFile, {iniFile});
  EXPECT_TRUE(zip.Zip());
  EXPECT_TRUE(std::filesystem::exists(zipFile));
}

// The kernel's rule for links in shared folders (fs.protected_symlinks),
// which the writer applies itself: a sticky folder everybody may write to
// yields only the follower's links and its owner's; other folders any link.
TEST(SafeWriteLinks, FollowedWhereTheKernelsRuleFollowsThem) {
  constexpr uid_t kRoot = 0, kUser = 1000, kOther = 2000;
  struct Case {
    uid_t follower, linkOwner, folderOwner;
    mode_t folderMode;
    bool followed;
  };
  const Case cases[] = {
      {kRoot, kOther, kRoot, 01777, false},   // /tmp: root through another's link
      {kUser, kOther, kRoot, 01777, false},
      {kUser, kOther, kUser, 01777, false},   // in the user's own shared folder too
      {kUser, kOther, kRoot, 01773, false},   // writable without being readable
      {kUser, kUser, kRoot, 01777, true},     // the follower's own link
      {kRoot, kRoot, kUser, 01777, true},
      {kUser, kOther, kOther, 01777, true},   // the folder owner's link
      {kUser, kOther, kRoot, 00777, true},    // not sticky
      {kUser, kOther, kRoot, 01775, true},    // not writable by everybody
      {kUser, kOther, kRoot, 01770, true},
      {kUser, kOther, kOther, 00755, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.follower << " " << c.linkOwner << " " << c.folderOwner << " "
                                    << std::oct << c.folderMode);
    EXPECT_EQ(MayFollowLink(c.follower, c.linkOwner, c.folderOwner, c.folderMode | S_IFDIR), c.followed);
  }
}

// Every way the program writes a file, each through the one writer.
const std::vector<std::pair<const char*, std::function<void(const std::string&)>>>& Writers() {
  static const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> writers = {
      {"whole file", [](const std::string& f) { SafeWriteFile(f, "new", false); }},
      {"text file appended", [](const std::string& f) { SaveTextFile("new", f, 65001, true, false); }},
      {"settings file",
       [](const std::string& f) {
         TDocINI ini;
         ini.WriteString("s", "k", "v");
         ini.SaveToFile(f);
       }},
  };
  return writers;
}

// A shared folder as /tmp is (sticky, everybody may write) beside a private
// folder holding the file a link may lead to.
struct SharedFolders {
  TempDir dir;
  std::string shared = dir.file("shared"), mine = dir.file("mine"), file = mine + "/important.txt";
  SharedFolders() {
    EXPECT_EQ(::mkdir(shared.c_str(), 0700), 0);
    EXPECT_EQ(::chmod(shared.c_str(), 01777), 0);
    EXPECT_EQ(::mkdir(mine.c_str(), 0700), 0);
    WriteFile(file, "precious");
  }
  std::string Link(const std::string& name, const std::string& to) const {
    const std::string link = (name.front() == '/' ? name : shared + "/" + name);
    EXPECT_EQ(::symlink(to.c_str(), link.c_str()), 0) << link;
    return link;
  }
};

// The user's own links, in a shared folder too, are followed by every
// writer: the file they lead to is replaced, they stay links.
TEST(SafeWriteLinks, TheUsersOwnLinksAreFollowed) {
  for (const auto& [writer, write] : Writers()) {
    SCOPED_TRACE(writer);
    SharedFolders f;
    struct Case {
      std::string target, written;
    };
    const Case cases[] = {
        {f.Link("out.txt", f.file), f.file},
        {f.Link("relative.txt", "../mine/important.txt"), f.file},
        {f.Link(f.mine + "/chain.txt", f.shared + "/out.txt"), f.file},  // a link to a link
        {f.Link("folder", f.mine) + "/important.txt", f.file},
        {f.Link("not-yet.txt", f.mine + "/new.txt"), f.mine + "/new.txt"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.target);
      WriteFile(f.file, "precious");
      ASSERT_NO_THROW(write(c.target));
      EXPECT_NE(ReadFile(c.written), "precious");
      EXPECT_FALSE(std::filesystem::is_symlink(c.written));
    }
    for (const char* link : {"out.txt", "relative.txt", "folder", "not-yet.txt"})
      EXPECT_TRUE(std::filesystem::is_symlink(f.shared + "/" + link)) << link;
    EXPECT_TRUE(std::filesystem::is_symlink(f.mine + "/chain.txt"));
  }
}

// A link that another user put into a shared folder is refused wherever it
// stands on the way (the target, a link's target, a folder), with a message
// naming it; nothing is written anywhere. Such a link of the folder's owner
// is followed, as the kernel would.
TEST(SafeWriteLinks, AnotherUsersLinkInASharedFolderIsRefused) {
  const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
  bool canPlant = false;
  {
    SharedFolders probe;
    const std::string link = probe.Link("probe", probe.file);
    canPlant = ::lchown(link.c_str(), other, static_cast<gid_t>(-1)) == 0;
  }
  QB_REQUIRE_CAPABILITY(canPlant, "a link of another owner (lchown, as root)");
  for (const auto& [writer, write] : Writers()) {
    SCOPED_TRACE(writer);
    SharedFolders f;
    const auto planted = [&](const std::string& name, const std::string& to) {
      const std::string link = f.Link(name, to);
      EXPECT_EQ(::lchown(link.c_str(), other, static_cast<gid_t>(-1)), 0);
      return link;
    };
    struct Case {
      std::string target, refused;
    };
    const std::string out = planted("out.txt", f.file);
    const std::string folder = planted("folder", f.mine);
    const Case cases[] = {
        {out, out},
        {planted("relative.txt", "../mine/important.txt"), f.shared + "/relative.txt"},
        {f.Link(f.mine + "/chain.txt", out), out},  // the user's link to the planted one
        {folder + "/important.txt", folder},
        {planted("not-yet.txt", f.mine + "/new.txt"), f.shared + "/not-yet.txt"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.target);
      try {
        write(c.target);
        ADD_FAILURE() << "written";
      } catch (const FileError& e) {
        EXPECT_EQ(e.what(), SafeWriteLinkRefusedMessage(c.refused));
        EXPECT_NE(std::string(e.what()).find(c.refused), std::string::npos);
      }
    }
    EXPECT_EQ(ReadFile(f.file), "precious");
    EXPECT_EQ(Names(f.mine), (std::vector<std::string>{"chain.txt", "important.txt"}));
    EXPECT_EQ(Names(f.shared),
              (std::vector<std::string>{"folder", "not-yet.txt", "out.txt", "relative.txt"}));

    // The folder's owner's link is followed.
    ASSERT_EQ(::chown(f.shared.c_str(), other, static_cast<gid_t>(-1)), 0);
    ASSERT_NO_THROW(write(out));
    EXPECT_NE(ReadFile(f.file), "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(out));
  }
}

TEST(SafeWrite, FolderOfPathAndForceFolders) {
  EXPECT_EQ(FolderOfPath("/a/b.txt"), "/a");
  EXPECT_EQ(FolderOfPath("/b.txt"), "/");
  EXPECT_EQ(FolderOfPath("b.txt"), "");
  EXPECT_EQ(FolderOfPath("a/b/"), "a/b");
  TempDir dir;
  EXPECT_TRUE(ForceFolders(dir.file("x/y/z")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("x/y/z")));
  EXPECT_TRUE(ForceFolders(""));
  WriteFile(dir.file("file"), "");
  EXPECT_FALSE(ForceFolders(dir.file("file/sub")));
}

// ---- Placing a staged file onto its target (a worker's job) -------------------

// Every way of placing, onto a new target and over an old one: the bytes as
// staged, an old file's mode kept, nothing left beside the target, and the
// staging folder gone with its object.
TEST(SafeWritePlace, PlacesTheStagedBytesAndLeavesNothingBehind) {
  TempDir dir;
  const std::string content = std::string(3 << 20, 'a') + "\r\nend";  // several chunks
  struct Case {
    const char* name;
    bool old;
    bool staged;  // through TStagedFile and AwaitPlaceStaged, else AwaitPlaceBytes
  };
  for (const Case& c : {Case{"new.txt", false, true}, Case{"old.txt", true, true}, Case{"new.ini", false, false},
                        Case{"old.ini", true, false}}) {
    SCOPED_TRACE(c.name);
    const std::string target = dir.file(c.name);
    if (c.old) {
      WriteFile(target, "the old bytes");
      ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    }
    TPlaceResult r;
    std::string stagingFolder;
    // The staged file's last reference goes on the worker, with its folder.
    std::thread::id deletedOn;
    if (c.staged) {
      std::shared_ptr<TStagedFile> staged(new TStagedFile(target), [&deletedOn](TStagedFile* gone) {
        deletedOn = std::this_thread::get_id();
        delete gone;
      });
      ASSERT_FALSE(staged->Path().empty());
      EXPECT_EQ(std::filesystem::path(staged->Path()).filename(), c.name);
      EXPECT_NE(FolderOfPath(staged->Path()), dir.path());
      stagingFolder = FolderOfPath(staged->Path());
      WriteFile(staged->Path(), content);
      r = AwaitPlaceStaged(std::move(staged), false);
    } else {
      r = AwaitPlaceBytes(target, content, false);
    }
    EXPECT_TRUE(r.Ok) << r.Error;
    EXPECT_FALSE(r.Cancelled);
    EXPECT_TRUE(test::SameLines(ReadFile(target), content));
    if (c.old) {
      struct stat st {};
      ASSERT_EQ(::stat(target.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
    if (!stagingFolder.empty()) {
      EXPECT_FALSE(std::filesystem::exists(stagingFolder));
      EXPECT_NE(deletedOn, std::thread::id());
      EXPECT_NE(deletedOn, std::this_thread::get_id()) << "the staging folder was removed on the caller's thread";
    }
  }
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"new.ini", "new.txt", "old.ini", "old.txt"}));
}

// A stop before the first chunk, between chunks and just before the rename
// (the hook is asked before every chunk and once in the commit): each time
// the old file stays byte for byte and the temporary goes.
TEST(SafeWritePlace, AStopKeepsTheOldFileAndRemovesTheTemporary) {
  HookGuard guard;
  TempDir dir, stage;
  const std::string target = dir.file("list.txt"), source = stage.file("list.txt");
  const std::string content(3 << 20, 'n');
  WriteFile(source, content);
  for (std::uint64_t stopAt : {std::uint64_t{0}, std::uint64_t{1} << 20, std::uint64_t{3} << 20}) {
    SCOPED_TRACE(stopAt);
    WriteFile(target, "the old bytes");
    std::atomic<bool> stop{false};
    SetSafeWriteFaultHook([&](std::uint64_t written) {
      if (written >= stopAt) stop = true;
      return false;
    });
    const TPlaceResult r = PlaceFileOnto(source, target, false, &stop);
    SetSafeWriteFaultHook({});
    EXPECT_TRUE(r.Cancelled);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(ReadFile(target), "the old bytes");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"list.txt"});
  }
}

// What cannot be placed says why: the errno of the failing call, the
// reason asked on the worker, a writer's error naming the target (never the
// staging path); folders are made only when asked.
TEST(SafeWritePlace, FailuresSayWhyAndNameTheTarget) {
  TempDir dir;
  const std::string missing = dir.file("no/such/folder/list.txt");
  TPlaceResult r = PlaceBytesOnto("x", missing, false);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Err, ENOENT);
  EXPECT_FALSE(std::filesystem::exists(dir.file("no")));
  r = AwaitPlaceBytes(missing, "x", true);
  EXPECT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(ReadFile(missing), "x");

  std::filesystem::create_directory(dir.file("a folder"));
  std::string asked;
  r = AwaitPlaceBytes(dir.file("a folder"), "x", false, [&](const std::string& target, int) {
    asked = target;
    return std::string("the reason");
  });
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(asked, dir.file("a folder"));
  EXPECT_EQ(r.Error, "the reason");

  HookGuard guard;
  auto staged = std::make_shared<TStagedFile>(dir.file("out.txt"));
  WriteFile(staged->Path(), "staged");
  EXPECT_EQ(staged->NamingTarget("cannot write \"" + staged->Path() + "\": x"),
            "cannot write \"" + dir.file("out.txt") + "\": x");
  SetSafeWriteFaultHook([](std::uint64_t) { return true; });
  r = AwaitPlaceStaged(staged, false);
  SetSafeWriteFaultHook({});
  EXPECT_FALSE(r.Ok);
  EXPECT_NE(r.Error.find(dir.file("out.txt")), std::string::npos) << r.Error;
  EXPECT_EQ(r.Error.find(staged->Path()), std::string::npos) << r.Error;
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.txt")));
}

}  // namespace
}  // namespace qb
