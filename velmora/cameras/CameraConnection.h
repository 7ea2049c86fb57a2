// One site camera with pan, tilt and zoom, steered through its CGI programs over HTTP: the
// record the camera manager keeps for it, every request the program sends and how the replies
// are read.
//
// In mode 0 a command runs at once on the calling thread (the window thread) and waits for the
// camera. In mode 1 it is queued to the record's worker thread, made on the first queued request:
// the window never waits, and the reply is dropped, so every command that needs the reply is
// false in mode 1 without sending anything. A queued request carries the address, port and login
// of the moment it was queued, so the worker never reads what the window thread changes.
//
// The record is destroyed (by its manager) on the window thread: the worker's stop flag is set,
// its exchange under way is cancelled, the worker is woken and joined before anything it uses
// goes. Requests still queued then are dropped.
//
// Every failure (no answer, a refused login, a status of 400 or more, a reply of another form)
// is a false result; nothing is shown or logged here, and the login never is.
#pragma once

#include "platform/base/String.h"
#include "platform/net/Internet.h"
#include "velmora/CameraHttpRequest.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::cameras {

struct CameraLogin {
  CString user;
  CString password;
  bool operator==(const CameraLogin&) const = default;
};

// The login the program starts with (the cameras' factory login).
CameraLogin DefaultCameraLogin();

// Where one exchange goes: the address as dotted text, the port (0 stands for 80) and the login.
struct CameraTarget {
  CString address;
  int port = 0;
  CameraLogin login;
  bool operator==(const CameraTarget&) const = default;
};

// A session and the connection it keeps to one camera: reopened when the target changes, so
// the camera's login challenge is answered once per connection, not once per request.
class CameraChannel {
public:
  explicit CameraChannel(const platform::net::InternetLimits& limits);
  ~CameraChannel();
  CInternetSession& Session() { return m_session; }
  // The kept connection to the target; null when none can be made.
  CHttpConnection* Connection(const CameraTarget& target);

private:
  CInternetSession m_session;
  std::unique_ptr<CHttpConnection> m_connection;
  CameraTarget m_target;
};

// How a command goes: in the camera's mode, or queued to its worker whatever the mode (the
// steering from the video never waits for the camera).
enum class Dispatch { InMode, Queued };

class CameraConnection {
public:
  ~CameraConnection();
  CameraConnection(const CameraConnection&) = delete;
  CameraConnection& operator=(const CameraConnection&) = delete;

  std::uint32_t Key() const { return m_key; }
  std::uint32_t ClientId() const { return m_clientId; }
  const CString& Name() const { return m_name; }
  // IPv4 in host byte order, first octet in the most significant byte.
  std::uint32_t Address() const { return m_address; }
  const CString& AddressText() const { return m_addressText; }
  int Port() const { return m_port; }
  int Mode() const { return m_mode; }
  void SetMode(int mode) { m_mode = mode; }
  int Zoom() const { return m_zoom; }
  const CameraLogin& Login() const { return m_login; }
  void SetLogin(const CameraLogin& login) { m_login = login; }

  // Sets the three fields and remakes the address text.
  void SetAddress(const CString& name, std::uint32_t address, int port);

  bool CheckConnection();
  bool GetImageSize(int& width, int& height);
  bool SetAutoFocus(bool on);
  bool GetAutoFocus(bool& on);
  bool SetAutoIris(bool on);
  bool GetAutoIris(bool& on);
  bool SetBackLight(bool on);
  bool GetBackLight(bool& on);
  bool SetPreset(const CString& name, bool home);
  bool RemovePreset(const CString& name);
  bool GotoPreset(const CString& name);
  bool GotoHome();
  bool GetPresets(std::vector<CString>& names, int& homeIndex);
  bool Center(int x, int y, int imageWidth, int imageHeight, Dispatch dispatch = Dispatch::InMode);
  // Level 0 to 100; outside it nothing is sent and the result is false.
  bool SetZoom(int level, Dispatch dispatch = Dispatch::InMode);
  bool StepZoom(int direction, Dispatch dispatch = Dispatch::InMode);
  // Reads the camera's zoom level into the record (a query: nothing is sent in mode 1).
  bool QueryZoom();
  bool Move(const CString& direction);

  // Mode 0: the exchange at once, the reply in `request`. Mode 1, or Dispatch::Queued: a copy is
  // queued to the worker (made if there is none; false if it cannot be); true once it is queued.
  bool SendRequest(CameraHttpRequest& request, Dispatch dispatch = Dispatch::InMode);
  // One exchange: GET of the request's path at the target over the channel's kept connection.
  // True for a status below 400, with the status and the body (up to the channel's byte cap,
  // read in blocks of 1024 bytes, each turned from the ANSI code page into wide text) stored.
  static bool ExecuteRequest(CameraChannel& channel, const CameraTarget& target, CameraHttpRequest& request);

  // Requests waiting for the worker, the one under way not counted.
  std::size_t QueuedCount() const;
  // Queued requests the worker has finished (whatever their result).
  std::uint64_t WorkerDone() const { return m_workerDone.load(); }
  bool HasWorker() const { return m_worker.joinable(); }

private:
  friend class CameraManager;
  CameraConnection(std::uint32_t key, std::uint32_t clientId, const CString& name, std::uint32_t address,
                   int port, const CameraLogin& login, const platform::net::InternetLimits& limits);

  struct Queued {
    CameraHttpRequest request;
    CameraTarget target;
  };

  CameraTarget Target() const { return {m_addressText, m_port, m_login}; }
  // A request whose reply is read: false at once in mode 1.
  bool Query(const std::wstring& path, CameraHttpRequest& request);
  bool Command(const std::wstring& path, Dispatch dispatch = Dispatch::InMode);
  bool StartWorker();
  void WorkerLoop();

  std::uint32_t m_key;
  std::uint32_t m_clientId;
  CString m_name;
  std::uint32_t m_address = 0;
  CString m_addressText;
  int m_port = 0;
  int m_mode = 0;
  int m_zoom = 0;
  CameraLogin m_login;
  platform::net::InternetLimits m_limits;
  std::unique_ptr<CameraChannel> m_channel; // mode 0, window thread

  // Shared with the worker.
  mutable std::mutex m_queueLock;
  std::condition_variable m_wake;
  bool m_woken = false; // the auto-reset wake event: set by a queued request or the stop
  std::deque<Queued> m_queue;
  std::atomic<bool> m_stop{false};
  std::atomic<std::uint64_t> m_workerDone{0};
  std::unique_ptr<CameraChannel> m_workerChannel; // used by the worker only; cancelled at the stop
  std::thread m_worker;
};

} // namespace velmora::cameras
