/*
 * Lets one process at a time act as the receiving instance and gives later ones a way to pass it
 * their parameters. CheckInstance picks the role: the process that gets the lock goes on to
 * Listen, while one that finds it held encodes its parameters and waits in SendMessage for a
 * one-byte answer. On the receiving side the event loop drives OnConnection and then OnClientData,
 * which collects bytes until DecodeMessage accepts or rejects them, answers, drops the client and
 * only then runs the callback. The lock must be held before Listen, because Listen replaces
 * whatever socket lies at the path.
 */
#include "platform/single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/fsanswer.h"

namespace qb {

namespace {

// Fixed for the program: every build that should find the others uses it.
constexpr const char* kNameSuffix = "Q7B3X9K2M4T8R1W6N5D";

// Keeps ASCII letters, lowered, and digits, so "My App-2" gives "myapp2". Ids that differ only in
// case or in dropped characters share one lock and one socket.
std::string FilterProgId(const std::string& progId) {
  std::string out;
  for (char c : progId) {
    if (c >= 'A' && c <= 'Z') out += static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
  }
  return out;
}

std::string DefaultRuntimeFolder() {
  const char* r = std::getenv("XDG_RUNTIME_DIR");
  if (r && *r == '/') return r;
  // No runtime folder (a bare session): a private folder of our own.
  std::string folder = QDir::tempPath().toStdString() + "/quillbox-" + std::to_string(getuid());
  mkdir(folder.c_str(), 0700);
  return folder;
}

// Matches whole parameters only. It is applied to this process's own parameters before a
// notification and to received ones before the callback.
bool IsBatch(const TStrArray& params) {
  for (const auto& p : params)
    if (p == "-cl" || p == "-batch") return true;
  return false;
}

void PutU32(QByteArray& b, quint32 v) {
  for (int shift : {24, 16, 8, 0}) b.append(static_cast<char>((v >> shift) & 0xFF));
}

// The caller makes sure that four bytes lie at the position. The cast to unsigned char keeps a
// byte such as 0xFF from being sign-extended over the higher bits.
quint32 GetU32(const QByteArray& b, qsizetype at) {
  quint32 v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// False when the path does not fit a socket address.
bool SocketAddress(const std::string& path, sockaddr_un& addr) {
  addr = {};
  addr.sun_family = AF_UNIX;
  // An equal size is refused too, since the copy below includes the terminating zero.
  if (path.size() >= sizeof(addr.sun_path)) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Waits until fd is ready for events or timeoutMs passed.
bool WaitFor(int fd, short events, qint64 timeoutMs) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int n = ::poll(&p, 1, static_cast<int>(std::min<qint64>(timeoutMs, 1 << 30)));
    if (n > 0) return true;
    // A signal restarts the wait; a timeout and a failed poll both give false.
    if (n == 0 || errno != EINTR) return false;
  }
}

}  // namespace

// One connection carries one message, gathered in buffer. The descriptor is a plain number that
// the struct does not close: DropClient or the manager's destructor does.
struct TInstanceManager::TClient {
  int fd = -1;
  std::unique_ptr<QSocketNotifier> notifier;
  QByteArray buffer;
};

TInstanceManager::TInstanceManager(const std::string& progId, std::string runtimeFolder) {
  if (runtimeFolder.empty()) runtimeFolder = DefaultRuntimeFolder();
  const std::string stem = runtimeFolder + "/HVC" + FilterProgId(progId);
  lockPath_ = stem + "M" + kNameSuffix + ".lock";
  socketPath_ = stem + "F" + kNameSuffix;
}

TInstanceManager::~TInstanceManager() {
  for (auto& c : clients_) {
    // The notifier goes before the descriptor it watches is closed.
    c->notifier.reset();
    ::close(c->fd);
  }
  listenNotifier_.reset();
  // Only a listening instance removes the socket file; one that merely sent must leave the
  // holder's in place. lock_ is a member and is released after this body, so no successor can have
  // put its own socket there yet.
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    ::unlink(socketPath_.c_str());
  }
}

// For 'P' with "a" and "bc" this gives 1 + 4 + (4 + 1) + (4 + 2) = 16 bytes; 'N' without
// parameters takes 5.
QByteArray TInstanceManager::EncodeMessage(char type, const TStrArray& params) {
  QByteArray b;
  b.append(type);
  PutU32(b, static_cast<quint32>(params.size()));
  for (const auto& p : params) {
    PutU32(b, static_cast<quint32>(p.size()));
    b.append(p.data(), static_cast<qsizetype>(p.size()));
  }
  return b;
}

// Parses from the first byte on every call, so the caller passes its whole grown buffer again.
// Unless the result is 1, params may hold only part of the list.
int TInstanceManager::DecodeMessage(const QByteArray& data, char& type, TStrArray& params) {
  params.clear();
  if (data.size() > kMaxInstanceMessageBytes) return -1;
  if (data.isEmpty()) return 0;
  type = data[0];
  if (type != 'N' && type != 'P') return -1;
  if (data.size() < 5) return 0;
  const quint32 count = GetU32(data, 1);
  if (count > static_cast<quint32>(kMaxInstanceParams) || (type == 'N' && count != 0)) return -1;
  qsizetype pos = 5;
  for (quint32 i = 0; i < count; ++i) {
    if (data.size() - pos < 4) return 0;
    const quint32 len = GetU32(data, pos);
    pos += 4;
    // Checked while still unsigned, before the length is converted to a signed size and used.
    if (len > static_cast<quint32>(kMaxInstanceMessageBytes)) return -1;
    if (data.size() - pos < static_cast<qsizetype>(len)) return 0;
    params.emplace_back(data.constData() + pos, len);
    pos += len;
  }
  // Bytes left after the last parameter make the message invalid.
  return pos == data.size() ? 1 : -1;
}

bool TInstanceManager::CheckInstance(const TStrArray& params, const std::string& workingFolder) {
  lock_ = std::make_unique<QLockFile>(QString::fromStdString(lockPath_));
  lock_->setStaleLockTime(0);  // only a dead holder makes the lock stale
  if (lock_->tryLock(0)) {
    // A failure to listen does not give up the lock. The program still runs, and listenFd_ at -1
    // makes IsFirstInstance false.
    if (!Listen()) {
      std::fprintf(stderr, "single instance: cannot listen on %s: %s\n", socketPath_.c_str(), std::strerror(errno));
      if (listenFd_ >= 0) ::close(listenFd_);
      listenFd_ = -1;
    }
    return false;
  }
  const QLockFile::LockError error = lock_->error();
  lock_.reset();
  // LockFailedError means that another process holds the lock. Any other error means that no lock
  // could be made, so there is nobody known to send to.
  if (error != QLockFile::LockFailedError) {
    std::fprintf(stderr, "single instance: cannot create %s; running without the channel\n", lockPath_.c_str());
    return false;
  }
  if (EnableNewInstanceNotifyProc && !(DisableNewInstanceNotifyProcForBatchVersion && IsBatch(params)))
    SendMessage('N', {});
  if (!SendParamsToFistInstanceAutomatically || params.empty()) return true;
  TStrArray absolute;
  const QDir base(QString::fromStdString(workingFolder));
  // A parameter is handed on as a path when a file of that name exists,
  // asked in one batch on a worker (a path on a share that does not answer
  // is handed on absolute too: the running instance's list says that it
  // did not respond).
  auto full = std::make_shared<TStrArray>();
  std::vector<std::size_t> asked;
  for (std::size_t i = 0; i < params.size(); ++i) {
    const std::string& p = params[i];
    full->push_back(base.absoluteFilePath(QString::fromStdString(p)).toStdString());
    // Options, which start with '-', and empty parameters stay as typed. The others are taken as
    // paths for now: "a/../b.txt" in /home/u becomes /home/u/b.txt.
    absolute.push_back(!p.empty() && p[0] != '-' ? QDir::cleanPath(QString::fromStdString(full->back())).toStdString() : p);
    if (!p.empty() && p[0] != '-') asked.push_back(i);
  }
  if (!asked.empty()) {
    auto named = std::make_shared<TStrArray>();
    for (std::size_t i : asked) named->push_back((*full)[i]);
    // No window of this instance is up yet; nothing waits on its loop.
    AnswerEach<bool>(
        named, [](const std::string& path) {
          struct stat st;
          return ::stat(path.c_str(), &st) == 0;
        },
        [&](std::size_t k, std::optional<bool> exists) {
          // k counts within the batch and asked maps it back: for "-x", "a", "b" asked is {1, 2},
          // so k = 0 restores parameter 1 as typed.
          if (!exists.value_or(true)) absolute[asked[k]] = params[asked[k]];
        },
        {});
  }
  if (SendMessage('P', absolute)) return true;
  std::fprintf(stderr, "single instance: the running instance does not answer; starting on its own\n");
  return false;
}

bool TInstanceManager::Listen() {
  sockaddr_un addr;
  // Bound under a name of its own, closed to other users, then moved into
  // place (over the socket a killed holder left; under our lock there is no
  // other): the channel is never reachable with wider rights.
  const std::string fresh = socketPath_ + "." + std::to_string(getpid());
  // The temporary name is the longer one, so when it fits, the final path fits too.
  if (!SocketAddress(fresh, addr)) {
    // SocketAddress sets no errno, and CheckInstance prints it after a failure.
    errno = ENAMETOOLONG;
    return false;
  }
  listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listenFd_ < 0) return false;
  ::unlink(fresh.c_str());
  if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) return false;
  if (::chmod(fresh.c_str(), S_IRWXU) != 0 || ::listen(listenFd_, 50) != 0 ||
      ::rename(fresh.c_str(), socketPath_.c_str()) != 0) {
    // The unlink may change errno, which must still name the step that failed.
    const int error = errno;
    ::unlink(fresh.c_str());
    errno = error;
    return false;
  }
  listenNotifier_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
  QObject::connect(listenNotifier_.get(), &QSocketNotifier::activated, listenNotifier_.get(),
                   [this] { OnConnection(); });
  return true;
}

bool TInstanceManager::SendMessage(char type, const TStrArray& params) {
  const QByteArray message = EncodeMessage(type, params);
  if (message.size() > kMaxInstanceMessageBytes || params.size() > static_cast<std::size_t>(kMaxInstanceParams))
    return false;
  sockaddr_un addr;
  if (!SocketAddress(socketPath_, addr)) return false;
  QElapsedTimer clock;
  clock.start();
  // One budget covers connecting, sending and the answer: with 2000 ms, a connect that took 1500
  // leaves 500 for the rest.
  auto left = [&] { return std::max<qint64>(0, ReplyTimeoutMs - clock.elapsed()); };
  struct Socket {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ~Socket() {
      if (fd >= 0) ::close(fd);
    }
  };
  std::unique_ptr<Socket> socket;
  // While the holder starts up it may not listen yet, and a holder that
  // does not accept fills its queue: retry within the timeout.
  for (;;) {
    socket = std::make_unique<Socket>();
    if (socket->fd < 0) return false;
    if (::connect(socket->fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0) break;
    if (left() < 50) return false;
    QThread::msleep(50);
  }
  for (qsizetype sent = 0; sent < message.size();) {
    const ssize_t n = ::send(socket->fd, message.constData() + sent, static_cast<std::size_t>(message.size() - sent),
                             MSG_NOSIGNAL);
    if (n > 0) {
      sent += n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      if (!WaitFor(socket->fd, POLLOUT, left()) || left() == 0) return false;
    } else {
      return false;
    }
  }
  for (;;) {
    char answer = 0;
    const ssize_t n = ::recv(socket->fd, &answer, 1, 0);
    // The answer says that the message was decoded whole; it is sent before the callback runs. A
    // close without an answer counts as a refusal.
    if (n == 1) return answer == '\1';
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) return false;
    if (!WaitFor(socket->fd, POLLIN, left()) || left() == 0) return false;
  }
}

void TInstanceManager::OnConnection() {
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    auto client = std::make_unique<TClient>();
    client->fd = fd;
    client->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    // The pointer stays valid when clients_ grows, because the vector moves the owning pointers
    // and not the clients.
    TClient* c = client.get();
    QObject::connect(c->notifier.get(), &QSocketNotifier::activated, c->notifier.get(),
                     [this, c] { OnClientData(c); });
    clients_.push_back(std::move(client));
  }
}

void TInstanceManager::OnClientData(TClient* client) {
  bool ended = false;
  char chunk[16384];
  while (client->buffer.size() <= kMaxInstanceMessageBytes) {
    // Room for one byte beyond the limit lets an oversized message show itself, and DecodeMessage
    // then rejects it.
    const qsizetype room = kMaxInstanceMessageBytes + 1 - client->buffer.size();
    const ssize_t n = ::recv(client->fd, chunk, static_cast<std::size_t>(std::min<qsizetype>(room, sizeof(chunk))), 0);
    if (n > 0) {
      client->buffer.append(chunk, n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // EAGAIN only means that nothing more has arrived yet; the end of the stream or another
      // error makes an incomplete message final.
      ended = n == 0 || errno != EAGAIN;
      break;
    }
  }
  char type = 0;
  TStrArray params;
  const int state = DecodeMessage(client->buffer, type, params);
  if (state == 0 && !ended && client->buffer.size() <= kMaxInstanceMessageBytes) return;
  if (state == 1) ::send(client->fd, "\1", 1, MSG_NOSIGNAL);
  // Destroys client, so the callbacks below use only the local type and params.
  DropClient(client);
  if (state != 1) return;
  if (type == 'P' && OnNewInstanceParams) OnNewInstanceParams(params, IsBatch(params));
  if (type == 'N' && OnNewInstanceNotification) OnNewInstanceNotification();
}

void TInstanceManager::DropClient(TClient* client) {
  const auto it = std::find_if(clients_.begin(), clients_.end(), [client](const auto& c) { return c.get() == client; });
  if (it == clients_.end()) return;
  // Disabled at once, since the notifier outlives the close of its descriptor until the deferred
  // deletion.
  client->notifier->setEnabled(false);
  client->notifier.release()->deleteLater();
  ::close(client->fd);
  clients_.erase(it);
}

}  // namespace qb
