#include "platform/vnc/VncViewer.h"

#include <rfb/rfbclient.h>

#include <sys/socket.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The library reports through two process-wide log functions, and some failures (a refused
// password) through the informational one: the last line logged on the connecting thread is
// the failure's description.
thread_local std::string t_lastError;

void ErrorLog(const char* format, ...)
{
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::string line(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.pop_back();
  if (!line.empty())
    t_lastError = line;
}

void InstallLogs()
{
  static std::once_flag once;
  std::call_once(once, [] {
    rfbClientLog = ErrorLog;
    rfbClientErr = ErrorLog;
  });
}

int g_ownerTag;

CSmartCodeVNCViewer* Owner(rfbClient* client)
{
  return static_cast<CSmartCodeVNCViewer*>(rfbClientGetClientData(client, &g_ownerTag));
}

std::string Narrow(const CString& text)
{
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t c = text[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | ((c >> 12) & 0x0F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

constexpr UINT kUpdatedMessage = WM_USER + 0x2A0;

} // namespace

namespace platform::vnc {

UINT VncScreenSizeMessage()
{
  static const UINT message = ::RegisterWindowMessageW(L"VelmoraVncScreenSizeKnown");
  return message;
}

UINT VncLinkLostMessage()
{
  static const UINT message = ::RegisterWindowMessageW(L"VelmoraVncLinkLost");
  return message;
}

} // namespace platform::vnc

struct VncCallbacks {
  static char* GetPassword(rfbClient* client)
  {
    CSmartCodeVNCViewer* owner = Owner(client);
    return strdup(owner ? owner->m_password.c_str() : "");
  }
  static rfbBool MallocFrameBuffer(rfbClient* client)
  {
    CSmartCodeVNCViewer* owner = Owner(client);
    return owner && owner->TakeFrameBuffer(client) ? TRUE : FALSE;
  }
  static void GotUpdate(rfbClient* client, int x, int y, int w, int h)
  {
    if (CSmartCodeVNCViewer* owner = Owner(client))
      owner->TakeUpdate(x, y, w, h);
  }
};

BEGIN_MESSAGE_MAP(CSmartCodeVNCViewer, CWnd)
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_MESSAGE(kUpdatedMessage, &CSmartCodeVNCViewer::OnUpdated)
END_MESSAGE_MAP()

CSmartCodeVNCViewer::CSmartCodeVNCViewer(const platform::vnc::VncViewerSettings& settings) : m_settings(settings) {}

CSmartCodeVNCViewer::~CSmartCodeVNCViewer()
{
  Disconnect();
}

BOOL CSmartCodeVNCViewer::Create(LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
  return CWnd::Create(nullptr, windowName, style | WS_CHILD, rect, parent, id);
}

bool CSmartCodeVNCViewer::Connect(const CString& host, int port, const CString& password, CString& error)
{
  Disconnect();
  InstallLogs();
  error.Empty();
  rfbClient* client = rfbGetClient(8, 3, 4);
  if (!client) {
    error = L"Out of memory";
    return false;
  }
  // Blue, green, red and an unused byte in memory: the layout of a 32-bit device-independent bitmap.
  client->format.redShift = 16;
  client->format.greenShift = 8;
  client->format.blueShift = 0;
  client->connectTimeout = m_settings.connectTimeoutSeconds;
  client->readTimeout = m_settings.readTimeoutSeconds;
  client->canHandleNewFBSize = TRUE;
  client->GetPassword = &VncCallbacks::GetPassword;
  client->MallocFrameBuffer = &VncCallbacks::MallocFrameBuffer;
  client->GotFrameBufferUpdate = &VncCallbacks::GotUpdate;
  rfbClientSetClientData(client, &g_ownerTag, this);
  std::free(client->serverHost);
  client->serverHost = strdup(Narrow(host).c_str());
  client->serverPort = port;
  m_password = Narrow(password);
  m_notify = ::GetParent(m_hWnd);
  m_id = static_cast<UINT>(::GetDlgCtrlID(m_hWnd));
  t_lastError.clear();
  // A failed start frees the client itself.
  if (!rfbInitClient(client, nullptr, nullptr)) {
    error = CString(t_lastError.c_str());
    m_password.clear();
    return false;
  }
  m_client = client;
  m_stop = false;
  m_lost = false;
  m_reader = std::thread(&CSmartCodeVNCViewer::ReaderLoop, this);
  return true;
}

void CSmartCodeVNCViewer::Disconnect()
{
  if (!m_client)
    return;
  m_stop = true;
  // Wakes the reader out of its wait at once.
  if (m_client->sock != RFB_INVALID_SOCKET)
    ::shutdown(m_client->sock, SHUT_RDWR);
  if (m_reader.joinable())
    m_reader.join();
  m_client->frameBuffer = nullptr;
  rfbClientCleanup(m_client);
  m_client = nullptr;
  m_password.clear();
}

void CSmartCodeVNCViewer::ReaderLoop()
{
  while (!m_stop.load()) {
    try {
      // The library reads the socket in blocks, so one read can take the next message (or a
      // part of it) along with the one it handled: those bytes wait in its own buffer, where
      // the socket's wait does not see them. They are handled first; waiting on the socket
      // instead would hold them until the server sends again, which for a still screen is never.
      const int ready = m_client->buffered > 0 ? 1 : WaitForMessage(m_client, m_settings.pollMicroseconds);
      if (m_stop.load() || ready < 0)
        break;
      if (ready > 0 && !HandleRFBServerMessage(m_client))
        break; // the connection ended or the server sent what the library refuses
    } catch (...) {
      // Nothing of one pass leaves the thread; the next pass goes on.
    }
  }
  // Ended by itself, not by a disconnect: the parent hears that the link is gone.
  if (!m_stop.load()) {
    m_lost = true;
    if (m_notify)
      ::PostMessageW(m_notify, platform::vnc::VncLinkLostMessage(), m_id, reinterpret_cast<LPARAM>(m_hWnd));
  }
}

bool CSmartCodeVNCViewer::TakeFrameBuffer(_rfbClient* client)
{
  const int width = client->width, height = client->height;
  if (width <= 0 || height <= 0 || width > m_settings.maxSide || height > m_settings.maxSide) {
    ErrorLog("Remote screen of %d x %d refused", width, height);
    return false;
  }
  try {
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    m_frame.assign(pixels * 4, 0);
    client->frameBuffer = m_frame.data();
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_pixels.assign(pixels, 0);
      m_width = width;
      m_height = height;
    }
  } catch (...) {
    return false;
  }
  NotifySize();
  return true;
}

void CSmartCodeVNCViewer::TakeUpdate(int x, int y, int w, int h)
{
  {
    std::lock_guard<std::mutex> guard(m_lock);
    const int right = std::min(x + w, m_width), bottom = std::min(y + h, m_height);
    for (int row = std::max(y, 0); row < bottom; ++row)
      for (int column = std::max(x, 0); column < right; ++column) {
        const size_t at = static_cast<size_t>(row) * static_cast<size_t>(m_width) + static_cast<size_t>(column);
        std::memcpy(&m_pixels[at], &m_frame[at * 4], 4);
      }
  }
  if (!m_updatePosted.exchange(true))
    ::PostMessageW(m_hWnd, kUpdatedMessage, 0, 0);
}

void CSmartCodeVNCViewer::NotifySize()
{
  if (m_notify)
    ::PostMessageW(m_notify, platform::vnc::VncScreenSizeMessage(), m_id, reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CSmartCodeVNCViewer::OnUpdated(WPARAM, LPARAM)
{
  m_updatePosted = false;
  Invalidate(FALSE);
  return 0;
}

int CSmartCodeVNCViewer::GetWidth() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_width;
}

int CSmartCodeVNCViewer::GetHeight() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_height;
}

COLORREF CSmartCodeVNCViewer::RemotePixel(int x, int y) const
{
  std::lock_guard<std::mutex> guard(m_lock);
  if (x < 0 || y < 0 || x >= m_width || y >= m_height)
    return 0;
  const std::uint32_t p = m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

BOOL CSmartCodeVNCViewer::OnEraseBkgnd(CDC*)
{
  return TRUE;
}

void CSmartCodeVNCViewer::OnPaint()
{
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_width > 0 && m_height > 0) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_width;
    info.bmiHeader.biHeight = -m_height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ::SetDIBitsToDevice(dc.GetSafeHdc(), 0, 0, static_cast<DWORD>(m_width), static_cast<DWORD>(m_height), 0, 0, 0,
                        static_cast<UINT>(m_height), m_pixels.data(), &info, DIB_RGB_COLORS);
  }
  if (client.right > m_width)
    dc.FillSolidRect(m_width, 0, client.right - m_width, client.bottom, 0);
  if (client.bottom > m_height)
    dc.FillSolidRect(0, m_height, std::min<int>(m_width, client.right), client.bottom - m_height, 0);
}

void CSmartCodeVNCViewer::OnDestroy()
{
  Disconnect();
  CWnd::OnDestroy();
}
