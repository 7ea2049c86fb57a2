/*
 * Turns camera operations into HTTP GET requests on the camera's CGI programs and reads the
 * replies. Each operation builds a path and passes it through Query or Command to SendRequest,
 * which either runs it on the calling thread over m_channel or queues it for a worker thread with
 * a channel of its own. Replies to queued requests are dropped, so operations that need an answer
 * fail while m_mode is 1. The queue and m_woken are shared between the threads under m_queueLock.
 */
#include "velmora/cameras/CameraConnection.h"

#include "platform/base/CodePage.h"
#include "velmora/cameras/CameraCgi.h"
#include "velmora/cameras/CameraNames.h"
#include "velmora/cameras/CameraReply.h"

#include <cwchar>
#include <string>

namespace velmora::cameras {

namespace {

// The strings below are built from this one, so it must stay first: objects in one source file are
// initialised in the order they are written.
const std::wstring kRoot = kCgiRoot;
const std::wstring kPtz = kRoot + L"com/ptz.cgi?";
const std::wstring kParamList = kRoot + L"operator/param.cgi?action=list&group=";
const std::wstring kParamUpdate = kRoot + L"operator/param.cgi?action=update&";
const std::wstring kBackLight = L"PTZ.Various.V1.BackLight";

std::wstring Wide(const CString& text)
{
  return std::wstring(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

bool Parsed(const CameraHttpRequest& request, CameraReply& reply)
{
  return reply.Parse(CString(request.response.c_str()));
}

} // namespace

CameraLogin DefaultCameraLogin()
{
  return {kDefaultUserName, kDefaultPassword};
}

// ----- CameraChannel ------------------------------------------------------------------------------

CameraChannel::CameraChannel(const platform::net::InternetLimits& limits) : m_session(L"Velmora", 1, 0)
{
  m_session.SetLimits(limits);
}

CameraChannel::~CameraChannel()
{
  // The connection was opened from the session, so it goes before the session closes.
  m_connection.reset();
  m_session.Close();
}

// Keeps one connection and opens another only when the target changes. The channel owns the
// result, which is valid until a call with a different target. After a failed opening m_connection
// is empty, so the next call tries again.
CHttpConnection* CameraChannel::Connection(const CameraTarget& target)
{
  if (!m_connection || !(target == m_target)) {
    m_connection.reset();
    m_connection.reset(m_session.GetHttpConnection(
        target.address, static_cast<INTERNET_PORT>(target.port == 0 ? 80 : target.port), target.login.user,
        target.login.password));
    m_target = target;
  }
  return m_connection.get();
}

// ----- CameraConnection ---------------------------------------------------------------------------

CameraConnection::CameraConnection(std::uint32_t key, std::uint32_t clientId, const CString& name,
                                   std::uint32_t address, int port, const CameraLogin& login,
                                   const platform::net::InternetLimits& limits)
    : m_key(key), m_clientId(clientId), m_login(login), m_limits(limits),
      m_channel(std::make_unique<CameraChannel>(limits))
{
  // Also fills m_addressText. No connection is opened until the first request.
  SetAddress(name, address, port);
}

CameraConnection::~CameraConnection()
{
  if (m_worker.joinable()) {
    m_stop = true;
    // The exchange under way ends now rather than at its time-out; the worker sees the flag
    // before it takes the next request.
    m_workerChannel->Session().Cancel();
    {
      // The worker waits on m_woken alone, so setting m_stop would not wake it. Setting the flag
      // under the lock keeps the wake-up from falling between the worker's test and its sleep.
      // Requests still queued are not sent.
      std::lock_guard<std::mutex> hold(m_queueLock);
      m_woken = true;
    }
    m_wake.notify_one();
    m_worker.join();
  }
}

void CameraConnection::SetAddress(const CString& name, std::uint32_t address, int port)
{
  m_name = name;
  m_address = address;
  m_port = port;
  // The highest byte comes first: 0x01020304 gives 1, 2, 3, 4 in that order.
  m_addressText.Format(L"%u.%u.%u.%u", (address >> 24) & 255u, (address >> 16) & 255u, (address >> 8) & 255u,
                       address & 255u);
}

// Runs one exchange to its end on the calling thread. The status code is stored only when it is
// below 400, and the body is appended to request.response, so the request should arrive with that
// empty.
bool CameraConnection::ExecuteRequest(CameraChannel& channel, const CameraTarget& target,
                                      CameraHttpRequest& request)
{
  CHttpConnection* connection = channel.Connection(target);
  if (!connection)
    return false;
  std::unique_ptr<CHttpFile> file(connection->OpenRequest(L"GET", CString(request.path.c_str()), nullptr, 1,
                                                          nullptr, nullptr, INTERNET_FLAG_EXISTING_CONNECT));
  if (!file || !file->SendRequest())
    return false;
  DWORD status = 0;
  if (!file->QueryInfoStatusCode(status) || status >= 400)
    return false;
  request.statusCode = status;
  char block[1024];
  for (;;) {
    const UINT n = file->Read(block, sizeof block);
    request.response += platform::FromAnsi(block, n);
    // A block that is not full ends the body: 2,500 bytes arrive as 1,024, 1,024 and 452. A body
    // of exactly 1,024 bytes takes one more read, which returns 0.
    if (n < sizeof block)
      break;
  }
  return true;
}

// For a queued request, true means only that it was accepted. The worker gets a copy, so the
// caller's request never receives a status or response.
bool CameraConnection::SendRequest(CameraHttpRequest& request, Dispatch dispatch)
{
  if (m_mode != 1 && dispatch != Dispatch::Queued)
    return ExecuteRequest(*m_channel, Target(), request);
  // The worker starts with the first queued request, so a connection that never queues has no
  // thread.
  if (!m_worker.joinable() && !StartWorker())
    return false;
  {
    std::lock_guard<std::mutex> hold(m_queueLock);
    // The target is taken now, so a later SetAddress does not redirect requests already waiting.
    m_queue.push_back({request, Target()});
    m_woken = true;
  }
  m_wake.notify_one();
  return true;
}

bool CameraConnection::StartWorker()
{
  // The channel must exist before the thread, because WorkerLoop uses it without a check. If the
  // thread cannot start, the channel is removed and a later request can try again.
  m_workerChannel = std::make_unique<CameraChannel>(m_limits);
  try {
    m_worker = std::thread([this] { WorkerLoop(); });
  } catch (const std::system_error&) {
    m_workerChannel.reset();
    return false;
  }
  return true;
}

// Sleeps until woken, then empties the whole queue. m_woken is a flag and not a count: three
// requests queued before the worker wakes cause one wake-up, so taking one request per wake-up
// would strand the other two.
void CameraConnection::WorkerLoop()
{
  while (!m_stop) {
    {
      std::unique_lock<std::mutex> hold(m_queueLock);
      m_wake.wait(hold, [this] { return m_woken; });
      m_woken = false;
    }
    for (;;) {
      if (m_stop)
        return;
      Queued next{CameraHttpRequest(std::wstring()), {}};
      {
        // The lock covers only the removal, so callers can go on queueing while an exchange is
        // running.
        std::lock_guard<std::mutex> hold(m_queueLock);
        if (m_queue.empty())
          break;
        next = std::move(m_queue.front());
        m_queue.pop_front();
      }
      // A failed request is dropped; so is the reply of one that went through.
      ExecuteRequest(*m_workerChannel, next.target, next.request);
      // Failed requests are counted too.
      ++m_workerDone;
    }
  }
}

// The request being sent has already left the queue and is not counted.
std::size_t CameraConnection::QueuedCount() const
{
  std::lock_guard<std::mutex> hold(m_queueLock);
  return m_queue.size();
}

bool CameraConnection::Query(const std::wstring& path, CameraHttpRequest& request)
{
  if (m_mode == 1)
    return false;
  // Replaces the caller's placeholder, so no earlier response is left for ExecuteRequest to append
  // to.
  request = CameraHttpRequest(path);
  return SendRequest(request);
}

bool CameraConnection::Command(const std::wstring& path, Dispatch dispatch)
{
  CameraHttpRequest request(path);
  return SendRequest(request, dispatch);
}

// Any status below 400 passes; the reply's content is not looked at.
bool CameraConnection::CheckConnection()
{
  CameraHttpRequest request(L"");
  return Query(kPtz + L"info=1", request);
}

bool CameraConnection::GetImageSize(int& width, int& height)
{
  CameraHttpRequest request(L"");
  CameraReply reply;
  return Query(kParamList + L"ImageSource.I0.Video.DetectedType" + L"," +
                   L"Image.I0.Appearance.SquarePixelEnabled" + L"," + L"Image.I0.Appearance.Resolution",
               request) &&
         Parsed(request, reply) && ImageSizeFromReply(reply, width, height);
}

bool CameraConnection::SetAutoFocus(bool on)
{
  return Command(kPtz + L"autofocus=" + (on ? L"on" : L"off"));
}

// Leaves `on` untouched on failure. After a parsed reply, any value other than "on", in upper or
// lower case, reads as off.
bool CameraConnection::GetAutoFocus(bool& on)
{
  CameraHttpRequest request(L"");
  CameraReply reply;
  if (!Query(kPtz + L"query=position", request) || !Parsed(request, reply))
    return false;
  on = reply.Value(L"autofocus").CompareNoCase(L"on") == 0;
  return true;
}

bool CameraConnection::SetAutoIris(bool on)
{
  return Command(kPtz + L"autoiris=" + (on ? L"on" : L"off"));
}

bool CameraConnection::GetAutoIris(bool& on)
{
  CameraHttpRequest request(L"");
  CameraReply reply;
  if (!Query(kPtz + L"query=position", request) || !Parsed(request, reply))
    return false;
  on = reply.Value(L"autoiris").CompareNoCase(L"on") == 0;
  return true;
}

bool CameraConnection::SetBackLight(bool on)
{
  return Command(kParamUpdate + kBackLight + (on ? L"=true" : L"=false"));
}

bool CameraConnection::GetBackLight(bool& on)
{
  CameraHttpRequest request(L"");
  CameraReply reply;
  // One parameter was asked for, so a reply with none or several counts as a failure and not as
  // off.
  if (!Query(kParamList + kBackLight, request) || !Parsed(request, reply) || reply.Count() != 1)
    return false;
  on = reply.Value(kBackLight.c_str()).CompareNoCase(L"true") == 0;
  return true;
}

bool CameraConnection::SetPreset(const CString& name, bool home)
{
  // When `home` is false the parameter is left out, not sent as a "no".
  return Command(kPtz + L"setserverpresetname=" + Wide(EncodePresetName(name)) + (home ? L"&home=yes" : L""));
}

bool CameraConnection::RemovePreset(const CString& name)
{
  return Command(kPtz + L"removeserverpresetname=" + Wide(EncodePresetName(name)));
}

bool CameraConnection::GotoPreset(const CString& name)
{
  return Command(kPtz + L"gotoserverpresetname=" + Wide(EncodePresetName(name)));
}

bool CameraConnection::GotoHome()
{
  return Command(kPtz + L"move=home");
}

bool CameraConnection::GetPresets(std::vector<CString>& names, int& homeIndex)
{
  CameraHttpRequest presets(L""), home(L"");
  // Both replies must arrive and parse before the caller's names and index are handed on to be
  // filled.
  if (!Query(kPtz + L"query=presetposall", presets) ||
      !Query(kParamList + L"PTZ.Preset.P0.HomePosition", home))
    return false;
  CameraReply presetReply, homeReply;
  if (!Parsed(presets, presetReply) || !Parsed(home, homeReply))
    return false;
  return PresetsFromReplies(presetReply, homeReply, names, homeIndex);
}

bool CameraConnection::Center(int x, int y, int imageWidth, int imageHeight, Dispatch dispatch)
{
  CString query;
  query.Format(L"center=%d,%d", x, y);
  // The image size is left out only when both numbers are 0. Center(320, 240, 640, 480) sends
  // "center=320,240&imagewidth=640&imageheight=480".
  if (imageWidth != 0 || imageHeight != 0)
    query.AppendFormat(L"&imagewidth=%d&imageheight=%d", imageWidth, imageHeight);
  return Command(kPtz + Wide(query), dispatch);
}

bool CameraConnection::SetZoom(int level, Dispatch dispatch)
{
  if (level < 0 || level > 100)
    return false;
  // Remembered before sending, so queued StepZoom calls build on one another without waiting for
  // the camera.
  m_zoom = level;
  return Command(kPtz + L"zoom=" + std::to_wstring(ZoomValueForLevel(level)), dispatch);
}

bool CameraConnection::StepZoom(int direction, Dispatch dispatch)
{
  return SetZoom(SteppedZoomLevel(m_zoom, direction), dispatch);
}

bool CameraConnection::QueryZoom()
{
  CameraHttpRequest request(L"");
  CameraReply reply;
  // Read into a local first, so m_zoom keeps its level when any step fails.
  int level = 0;
  if (!Query(kPtz + L"query=position", request) || !Parsed(request, reply) || !ZoomLevelFromValue(reply.Value(L"zoom"), level))
    return false;
  m_zoom = level;
  return true;
}

bool CameraConnection::Move(const CString& direction)
{
  CString lower = direction;
  lower.MakeLower();
  return Command(kPtz + L"move=" + Wide(EncodePresetName(lower)));
}

} // namespace velmora::cameras
