#include "platform/single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace qb {

namespace {

// Fixed for the program: every build that should find the others uses it.
constexpr const char* kNameSuffix = "Q7B3X9K2M4T8R1W6N5D";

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

bool IsBatch(const TStrArray& params) {
  for (const auto& p : params)
    if (p == "-cl" || p == "-batch") return true;
  return false;
}

void PutU32(QByteArray& b, quint32 v) {
  for (int shift : {24, 16, 8, 0}) b.append(static_cast<char>((v >> shift) & 0xFF));
}

quint32 GetU32(const QByteArray& b, qsizetype at) {
  quint32 v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

}  // namespace

TInstanceManager::TInstanceManager(const std::string& progId, std::string runtimeFolder) {
  if (runtimeFolder.empty()) runtimeFolder = DefaultRuntimeFolder();
  const std::string stem = runtimeFolder + "/HVC" + FilterProgId(progId);
  lockPath_ = stem + "M" + kNameSuffix + ".lock";
  socketPath_ = stem + "F" + kNameSuffix;
}

TInstanceManager::~TInstanceManager() {
  if (server_) server_->close();
}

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
    if (len > static_cast<quint32>(kMaxInstanceMessageBytes)) return -1;
    if (data.size() - pos < static_cast<qsizetype>(len)) return 0;
    params.emplace_back(data.constData() + pos, len);
    pos += len;
  }
  return pos == data.size() ? 1 : -1;
}

bool TInstanceManager::CheckInstance(const TStrArray& params, const std::string& workingFolder) {
  lock_ = std::make_unique<QLockFile>(QString::fromStdString(lockPath_));
  lock_->setStaleLockTime(0);  // only a dead holder makes the lock stale
  if (lock_->tryLock(0)) {
    // Under our lock a socket file can only be the leftover of a killed holder.
    QLocalServer::removeServer(QString::fromStdString(socketPath_));
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(QString::fromStdString(socketPath_))) {
      std::fprintf(stderr, "single instance: cannot listen on %s: %s\n", socketPath_.c_str(),
                   server_->errorString().toLocal8Bit().constData());
      server_.reset();
      return false;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { OnConnection(); });
    return false;
  }
  const QLockFile::LockError error = lock_->error();
  lock_.reset();
  if (error != QLockFile::LockFailedError) {
    std::fprintf(stderr, "single instance: cannot create %s; running without the channel\n", lockPath_.c_str());
    return false;
  }
  if (EnableNewInstanceNotifyProc && !(DisableNewInstanceNotifyProcForBatchVersion && IsBatch(params)))
    SendMessage('N', {});
  if (!SendParamsToFistInstanceAutomatically || params.empty()) return true;
  TStrArray absolute;
  const QDir base(QString::fromStdString(workingFolder));
  for (const auto& p : params) {
    const QString q = QString::fromStdString(p);
    const QString full = base.absoluteFilePath(q);
    absolute.push_back(!p.empty() && p[0] != '-' && QFileInfo::exists(full) ? QDir::cleanPath(full).toStdString() : p);
  }
  if (SendMessage('P', absolute)) return true;
  std::fprintf(stderr, "single instance: the running instance does not answer; starting on its own\n");
  return false;
}

bool TInstanceManager::SendMessage(char type, const TStrArray& params) {
  const QByteArray message = EncodeMessage(type, params);
  if (message.size() > kMaxInstanceMessageBytes || params.size() > static_cast<std::size_t>(kMaxInstanceParams))
    return false;
  QElapsedTimer clock;
  clock.start();
  auto left = [&] { return std::max<qint64>(0, ReplyTimeoutMs - clock.elapsed()); };
  QLocalSocket socket;
  // While the holder starts up it may not listen yet: retry within the timeout.
  for (;;) {
    socket.connectToServer(QString::fromStdString(socketPath_));
    if (socket.waitForConnected(static_cast<int>(left()))) break;
    if (left() < 50) return false;
    QThread::msleep(50);
  }
  socket.write(message);
  while (socket.bytesToWrite() > 0)
    if (!socket.waitForBytesWritten(static_cast<int>(left()))) return false;
  while (socket.bytesAvailable() < 1)
    if (!socket.waitForReadyRead(static_cast<int>(left()))) return false;
  return socket.read(1) == QByteArray(1, '\1');
}

void TInstanceManager::OnConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
      buffer->append(socket->read(kMaxInstanceMessageBytes + 1 - buffer->size()));
      char type = 0;
      TStrArray params;
      const int state = DecodeMessage(*buffer, type, params);
      if (state == 0 && buffer->size() <= kMaxInstanceMessageBytes) return;
      if (state == 1) {
        socket->write(QByteArray(1, '\1'));
        socket->flush();
      }
      socket->disconnectFromServer();
      if (state != 1) return;
      if (type == 'P' && OnNewInstanceParams) OnNewInstanceParams(params, IsBatch(params));
      if (type == 'N' && OnNewInstanceNotification) OnNewInstanceNotification();
    });
  }
}

}  // namespace qb
