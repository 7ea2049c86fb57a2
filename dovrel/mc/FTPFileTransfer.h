// Copying files from this computer to the control box. `mc::IFileTransfer` is what the
// deployment manager owns; `mc::FTPFileTransfer` does it over FTP: a worker thread keeps one
// logged-in connection to the box's FTP server, keeps it alive with "PWD" while idle, and works
// through a queue of uploads, one per pass, telling each caller of its completion through a
// function of theirs on the worker thread.
//
// The box's address is the runtime client's "RuntimeHost" setting; the FTP port, user name and
// password are settings of the installation ("Port", "User", "Password" under
// HKEY_CURRENT_USER\Software\Halvex\Orvan\FileTransfer), defaulting to 21, "ftpclient" and the
// box's factory password. The password is never written to any log or trace.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform::net {
class FtpSession;
}

namespace mc {

// Told of the end of one upload: success, and the context given with the request.
using FileTransferCompletion = void (*)(bool success, void* context);

class IFileTransfer {
public:
  virtual ~IFileTransfer() = default;
  // IPv4 address in network byte order.
  virtual void SetServerAddress(std::uint32_t address) = 0;
  // Queues an upload; `remote` may be null (the local file's name is used).
  virtual bool Upload(const wchar_t* local, const wchar_t* remote, int reserved,
                      FileTransferCompletion completion, void* context) = 0;
  virtual bool Download(const wchar_t* remote, const wchar_t* local) = 0;
  virtual bool IsConnected() = 0;
  // Drops every queued upload unless `keepQueued`; no completion is called for them.
  virtual bool Cancel(bool keepQueued) = 0;
};

class FTPFileTransfer : public IFileTransfer {
public:
  // The worker's pauses and limits, in milliseconds.
  struct Timing {
    int retryMs = 100;          // between attempts to open or connect
    int responseWaitMs = 3000;  // one pass's wait for the server's response
    int keepAliveMs = 10000;    // idle time after which "PWD" is sent
    int connectTimeoutMs = 20000;
  };
  struct Login {
    std::wstring server;
    int port = 21;
    std::wstring user;
    std::wstring password;
  };

  // The control box's address and the installation's FTP settings.
  FTPFileTransfer();
  FTPFileTransfer(const std::wstring& server, const std::wstring& user, const std::wstring& password);
  FTPFileTransfer(const Login& login, const Timing& timing);
  ~FTPFileTransfer() override;
  FTPFileTransfer(const FTPFileTransfer&) = delete;
  FTPFileTransfer& operator=(const FTPFileTransfer&) = delete;

  // The installation's settings (defaults where a value is not set).
  static Login DefaultLogin();

  void SetServerAddress(std::uint32_t address) override;
  bool Upload(const wchar_t* local, const wchar_t* remote, int reserved, FileTransferCompletion completion,
              void* context) override;
  bool Download(const wchar_t* remote, const wchar_t* local) override;
  bool IsConnected() override { return m_state.load() == 3; }
  bool Cancel(bool keepQueued) override;

  // The internet status constant's name of a status code ("INTERNET_STATUS_REQUEST_COMPLETE"
  // for 100); empty for codes it does not know.
  static std::wstring StatusName(int code);

  // Uploads queued, the one awaiting its completion call included.
  std::size_t QueuedCount() const;
  std::wstring ServerAddress() const;
  // Passes made while connected (each one wait for the server's response).
  int Passes() const { return m_passes.load(); }

private:
  struct Request {
    std::wstring local;
    std::wstring remote;
    FileTransferCompletion completion = nullptr;
    void* context = nullptr;
    int reserved = 0;
    std::uint64_t id = 0;
  };

  void StartWorker();
  void Worker();
  void Pass();
  // Waits up to `ms` for a response event or the stop; true when an event was taken.
  bool WaitForResponse(int ms);
  void Pause(int ms);
  void Signal(int status);
  void OpenSession();
  void CloseSession();

  const Timing m_timing;
  std::atomic<bool> m_stop{false};
  std::thread m_worker;
  int m_port = 21;
  std::string m_user;
  std::string m_password;
  std::atomic<int> m_state{0};
  int m_idleCount = 0; // worker only
  std::atomic<int> m_passes{0};

  // The session (the root and connection handles in one) is made and dropped by the worker;
  // the lock lets the destructor abort a transfer in flight.
  std::mutex m_sessionLock;
  std::unique_ptr<platform::net::FtpSession> m_session;

  // The two response events (auto-reset) and the wake of a stop.
  std::mutex m_eventLock;
  std::condition_variable m_eventChanged;
  bool m_responseStarted = false;
  bool m_responseDone = false;

  // Guards the queue, the current request, the server address and the reconnect flag.
  mutable std::mutex m_lock;
  std::wstring m_server;
  bool m_reconnect = false;
  std::list<Request> m_queue;
  std::uint64_t m_current = 0; // id of the front request whose completion is pending; 0: none
  std::uint64_t m_nextId = 1;
};

} // namespace mc
