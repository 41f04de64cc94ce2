// A FUSE file system that behaves as a network mount whose server stopped
// answering: the calls below wait until the server gets SIGUSR1 (SIGUSR2
// makes them wait again). Everything else answers at once.
//   statfs of the whole mount                  waits (df, volume lists)
//   hang.txt, hang1.txt .. hang9.txt           reads wait
//   stathang.txt                               getattr (stat, lookup) waits
//   hangdir/                                   listing waits
//   slow.txt                                   reads take a second
//   ok.txt, dir/, dir/ok.txt                   answer at once
// Regular files hold 8192 bytes of 'x'.
// (libfuse 3.14 says "Ignoring invalid max threads value" at start: harmless.)
// Run: hangfs -f -o attr_timeout=0,entry_timeout=0,negative_timeout=0 MOUNTPOINT
#define FUSE_USE_VERSION 31
#include <errno.h>
#include <fuse.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

enum { kFileBytes = 8192 };

// Whether the calls answer; guarded by releaseLock, told by releaseChanged.
static int released = 0;
static pthread_mutex_t releaseLock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t releaseChanged = PTHREAD_COND_INITIALIZER;

// One thread takes both signals, in order: handlers on the file system's
// threads could run a release sent before an arm after it (a thread held
// off its core), leaving the mount answering when the client had seen it
// armed. Of two pending at once the release comes first, as it was sent.
static void* TakeSignals(void* set) {
  for (;;) {
    int s = 0;
    if (sigwait((const sigset_t*)set, &s) != 0) continue;
    pthread_mutex_lock(&releaseLock);
    released = s == SIGUSR1;
    pthread_cond_broadcast(&releaseChanged);
    pthread_mutex_unlock(&releaseLock);
  }
  return NULL;
}

static int Released(void) {
  pthread_mutex_lock(&releaseLock);
  const int now = released;
  pthread_mutex_unlock(&releaseLock);
  return now;
}

static void WaitRelease(void) {
  pthread_mutex_lock(&releaseLock);
  while (!released) pthread_cond_wait(&releaseChanged, &releaseLock);
  pthread_mutex_unlock(&releaseLock);
}

static int IsHangRead(const char* p) {
  if (!strcmp(p, "/hang.txt")) return 1;
  return strlen(p) == 10 && !strncmp(p, "/hang", 5) && p[5] >= '1' && p[5] <= '9' &&
         !strcmp(p + 6, ".txt");
}

static int IsFile(const char* p) {
  return IsHangRead(p) || !strcmp(p, "/slow.txt") || !strcmp(p, "/ok.txt") ||
         !strcmp(p, "/stathang.txt") || !strcmp(p, "/dir/ok.txt");
}

static int IsDir(const char* p) {
  return !strcmp(p, "/") || !strcmp(p, "/dir") || !strcmp(p, "/hangdir");
}

static int GetAttr(const char* p, struct stat* st, struct fuse_file_info* fi) {
  (void)fi;
  memset(st, 0, sizeof *st);
  st->st_mtime = 1700000000;
  if (IsDir(p)) {
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
    return 0;
  }
  if (!strcmp(p, "/stathang.txt")) WaitRelease();
  // Tells the client that a SIGUSR2 has been taken: it exists while armed.
  if (!strcmp(p, "/armed")) {
    if (Released()) return -ENOENT;
    st->st_mode = S_IFREG | 0444;
    st->st_nlink = 1;
    return 0;
  }
  if (IsFile(p)) {
    st->st_mode = S_IFREG | 0644;
    st->st_nlink = 1;
    st->st_size = kFileBytes;
    return 0;
  }
  return -ENOENT;
}

static int ReadDir(const char* p, void* buf, fuse_fill_dir_t fill, off_t off,
                   struct fuse_file_info* fi, enum fuse_readdir_flags flags) {
  (void)off;
  (void)fi;
  (void)flags;
  if (!IsDir(p)) return -ENOTDIR;
  if (!strcmp(p, "/hangdir")) WaitRelease();
  fill(buf, ".", NULL, 0, 0);
  fill(buf, "..", NULL, 0, 0);
  if (!strcmp(p, "/dir")) {
    fill(buf, "ok.txt", NULL, 0, 0);
    return 0;
  }
  if (strcmp(p, "/")) return 0;
  fill(buf, "hang.txt", NULL, 0, 0);
  char name[] = "hang1.txt";
  for (char digit = '1'; digit <= '9'; ++digit) {
    name[4] = digit;
    fill(buf, name, NULL, 0, 0);
  }
  fill(buf, "slow.txt", NULL, 0, 0);
  fill(buf, "ok.txt", NULL, 0, 0);
  fill(buf, "stathang.txt", NULL, 0, 0);
  fill(buf, "dir", NULL, 0, 0);
  fill(buf, "hangdir", NULL, 0, 0);
  return 0;
}

static int Open(const char* p, struct fuse_file_info* fi) {
  if (!IsFile(p)) return -ENOENT;
  // Every read reaches the server: the page cache must not answer for it.
  fi->direct_io = 1;
  return 0;
}

static int Read(const char* p, char* buf, size_t n, off_t off, struct fuse_file_info* fi) {
  (void)fi;
  if (IsHangRead(p) || !strcmp(p, "/stathang.txt")) WaitRelease();
  else if (!strcmp(p, "/slow.txt")) sleep(1);
  if (off >= kFileBytes) return 0;
  if ((size_t)(kFileBytes - off) < n) n = (size_t)(kFileBytes - off);
  memset(buf, 'x', n);
  return (int)n;
}

static int StatFs(const char* p, struct statvfs* s) {
  (void)p;
  WaitRelease();
  memset(s, 0, sizeof *s);
  s->f_bsize = 4096;
  s->f_namemax = 255;
  return 0;
}

static const struct fuse_operations kOps = {
    .getattr = GetAttr, .readdir = ReadDir, .open = Open, .read = Read, .statfs = StatFs};

int main(int argc, char** argv) {
  // Blocked before any other thread starts, so that every thread of the
  // file system inherits the block and only TakeSignals receives them.
  static sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGUSR1);
  sigaddset(&set, SIGUSR2);
  pthread_sigmask(SIG_BLOCK, &set, NULL);
  pthread_t taker;
  if (pthread_create(&taker, NULL, TakeSignals, &set) != 0) return 1;
  return fuse_main(argc, argv, &kOps, NULL);
}
