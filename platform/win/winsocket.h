// Window messages from other programs of the same user: a Unix domain socket in a folder
// only the user may enter. Each request is one message posted to a window; the sender is
// answered as soon as the request is taken (the result is then 0), not when it is handled.
//
// A request is 20 bytes: message (uint32), wParam (int64), lParam (int64), host order. The
// reply is 9 bytes: a status byte (kRequestDone, kRequestRefused) and the result (int64).
#pragma once

#include <sys/socket.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win/wintypes.h"

namespace win {

inline constexpr unsigned char kRequestDone = 0;
inline constexpr unsigned char kRequestRefused = 1;

// XDG_RUNTIME_DIR/brevix when that is set, else the program folder's "run" folder.
std::string MessageSocketFolder();
std::string MessageSocketPath();

// True when the peer is this process's user.
bool PeerIsSameUser(const ucred& peer);
// Tests: replaces how a connection's peer credentials are read (SO_PEERCRED); null
// restores it. The reader returns false when it cannot tell.
void SetPeerCredentialReader(std::function<bool(int fd, ucred& peer)> reader);
// Tests: the time a connection has to send a whole frame (0 restores the default); it
// applies to connections accepted, and frames begun, after the call.
void SetFrameTimeoutForTests(std::int64_t ms);

class MessageListener {
 public:
  MessageListener() = default;
  ~MessageListener();
  MessageListener(const MessageListener&) = delete;
  MessageListener& operator=(const MessageListener&) = delete;

  // Listens at path for requests to window; messages outside allowed are refused. False
  // when the folder is not the user's alone or another listener already answers there.
  bool Start(HWND window, std::vector<UINT> allowed, const std::string& path = MessageSocketPath());
  // Ends the listener at once; requests already posted stay in the window's queue.
  void Stop();
  bool Listening() const { return thread_ != nullptr; }
  std::string LastErrorText() const { return error_; }

 private:
  struct Client;
  static constexpr std::size_t kMaxClients = 32;
  DWORD Serve();
  void Accept(std::vector<Client>& clients);
  bool ServeClient(Client& client);

  HWND window_ = nullptr;
  std::vector<UINT> allowed_;
  std::string path_;
  std::string error_;
  int listenFd_ = -1;
  int wakeFd_ = -1;
  HANDLE thread_ = nullptr;
};

// Sends one request and waits (a few seconds at most) for it to be taken. False (with the
// reason) when nobody listens, the request was refused or the connection broke.
bool SendRequest(const std::string& path, UINT msg, WPARAM wParam, LPARAM lParam,
                 LRESULT* result, std::string* error);

}  // namespace win
