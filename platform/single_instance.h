// The single-instance channel: the first instance holds a lock file and
// listens on a local socket, both in $XDG_RUNTIME_DIR (private to the user);
// a later instance hands over its parameters (UTF-8, framed) and ends. A
// later start never waits for a hung first instance longer than the reply
// timeout: it then runs as an instance of its own. The socket is a plain
// Unix stream socket watched by the event loop: QtNetwork and the Kerberos
// and proxy libraries it brings cost a start more than the channel does.
#pragma once

#include <QByteArray>
#include <QLockFile>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/basic.h"

class QSocketNotifier;

namespace qb {

class TInstanceManager {
 public:
  using TNewInstanceParamsProc = std::function<void(const TStrArray& params, bool batchProcess)>;
  using TNewInstanceNotificationProc = std::function<void()>;

  // runtimeFolder "" means $XDG_RUNTIME_DIR (else a private folder in /tmp).
  explicit TInstanceManager(const std::string& progId, std::string runtimeFolder = {});
  ~TInstanceManager();

  TNewInstanceParamsProc OnNewInstanceParams;
  TNewInstanceNotificationProc OnNewInstanceNotification;
  bool SendParamsToFistInstanceAutomatically = true;
  bool EnableNewInstanceNotifyProc = false;
  bool DisableNewInstanceNotifyProcForBatchVersion = true;
  int ReplyTimeoutMs = 2000;

  // True when another instance runs and took this one's parameters (the
  // caller then ends). False for the first instance, which then listens,
  // and whenever the hand-over failed (the reason is on standard error).
  // Parameters naming an existing file or folder are made absolute against
  // workingFolder first.
  bool CheckInstance(const TStrArray& params, const std::string& workingFolder);

  // Sends one message: 'N' (notification) or 'P' (parameters). True when
  // the first instance answered within the timeout.
  bool SendMessage(char type, const TStrArray& params);

  bool IsFirstInstance() const { return listenFd_ >= 0; }
  const std::string& SocketPath() const { return socketPath_; }

  // Framing, shared by both ends: type, count (u32 BE), then per parameter
  // a u32 BE length and UTF-8 bytes. Decode validates every bound and
  // returns 1 for a whole message, 0 when more bytes are needed and -1 for
  // anything that is not one of the channel's own messages.
  static QByteArray EncodeMessage(char type, const TStrArray& params);
  static int DecodeMessage(const QByteArray& data, char& type, TStrArray& params);

 private:
  struct TClient;
  bool Listen();
  void OnConnection();
  void OnClientData(TClient* client);
  // Stops watching and closes the client's socket; its notifier goes with
  // the next turn of the event loop (it may be the one signalling).
  void DropClient(TClient* client);

  std::string lockPath_;
  std::string socketPath_;
  std::unique_ptr<QLockFile> lock_;
  int listenFd_ = -1;
  std::unique_ptr<QSocketNotifier> listenNotifier_;
  std::vector<std::unique_ptr<TClient>> clients_;
};

// Limits of one message.
inline constexpr int kMaxInstanceMessageBytes = 1 << 20;
inline constexpr int kMaxInstanceParams = 10000;

}  // namespace qb
