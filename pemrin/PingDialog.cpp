#include "pemrin/PingDialog.h"

#include "pemrin/PemrinStrings.h"
#include "pemrin/V21MessageBox.h"
#include "platform/base/WinTime.h"
#include "platform/net/Adapters.h"
#include "platform/net/IcmpSocket.h"
#include "platform/net/Winsock.h"

#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr UINT kCancelButton = 10040;
constexpr UINT kTitleControl = 10053;
constexpr UINT kTargetControl = 10071;
constexpr UINT kFirstLine = 10076;
constexpr UINT kTitleString = 10119;
constexpr UINT WM_PING_LINE = WM_APP + 0x171;
constexpr int kRequestSize = 44;
constexpr int kBufferSize = 1024;
constexpr std::size_t kHostLimit = 35;

std::uint16_t Identifier()
{
  return static_cast<std::uint16_t>(::GetCurrentProcessId() & 0xFFFF);
}

std::uint16_t Read16(const char* p)
{
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

} // namespace

BEGIN_MESSAGE_MAP(CPingDialog, VU21GenericDlg)
ON_BN_CLICKED(kCancelButton, &CPingDialog::OnButtonCancel)
ON_WM_DESTROY()
ON_MESSAGE(WM_PING_LINE, &CPingDialog::OnLineReady)
END_MESSAGE_MAP()

PingSettings& CPingDialog::Settings()
{
  static PingSettings settings;
  return settings;
}

CPingDialog::CPingDialog(const char* host, CWnd* parent)
    : VU21GenericDlg(kTemplate, parent), m_host(host ? host : Settings().defaultHost)
{
  if (m_host.size() > kHostLimit)
    m_host.resize(kHostLimit);
}

CPingDialog::~CPingDialog()
{
  EndTest();
}

std::uint16_t CPingDialog::checksum(const std::uint16_t* words, int length)
{
  std::uint32_t sum = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(words);
  int i = 0;
  for (; i + 1 < length; i += 2)
    sum += Read16(reinterpret_cast<const char*>(bytes + i));
  if (i < length)
    sum += bytes[i];
  while (sum >> 16)
    sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

void CPingDialog::fill_icmp_data(char* buffer, int length)
{
  if (!buffer || length < 12)
    return;
  std::memset(buffer, 0, 12);
  buffer[0] = 8; // echo request
  buffer[1] = 0;
  const std::uint16_t id = Identifier();
  std::memcpy(buffer + 4, &id, 2);
  std::memset(buffer + 12, 0x45, static_cast<std::size_t>(length - 12));
}

void CPingDialog::decode_resp(const char* bytes, int length, std::uint32_t source, int request)
{
  if (!bytes || length < 20 || request < 0 || request >= kRequests)
    return;
  const int header = (static_cast<unsigned char>(bytes[0]) & 0x0F) * 4;
  // The header length comes from the datagram: it must leave room for the echo reply's type,
  // code, checksum, identifier, sequence and timestamp.
  if (header < 20 || length < header + 12)
    return;
  const char* icmp = bytes + header;
  if (icmp[0] != 0 || Read16(icmp + 4) != Identifier())
    return;
  DWORD sent;
  std::memcpy(&sent, icmp + 8, 4);
  CString line;
  const CString sender(platform::net::FormatIPv4(source).c_str());
  line.Format(L"Reply from %s: b=%d  t=%dms", sender.GetString(), length,
              static_cast<int>(::GetTickCount() - sent));
  SetLine(request, line.Left(199));
}

CString CPingDialog::LineText(int request) const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return request >= 0 && request < kRequests ? m_lines[request] : CString();
}

void CPingDialog::SetLine(int request, const CString& text)
{
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_lines[request] = text;
  }
  HWND window = m_hWnd;
  if (window)
    ::PostMessageW(window, WM_PING_LINE, static_cast<WPARAM>(request), 0);
}

LRESULT CPingDialog::OnLineReady(WPARAM request, LPARAM)
{
  const int n = static_cast<int>(request);
  if (n >= 0 && n < kRequests) {
    SetDlgItemText(kFirstLine + n, LineText(n));
    if (CWnd* line = GetDlgItem(kFirstLine + n))
      line->Invalidate();
  }
  return 0;
}

void CPingDialog::Fail(const wchar_t* text)
{
  if (text)
    V21MessageBox(nullptr, text, MB_OK, this);
  m_socket.reset();
  WSACleanup();
  EndDialog(IDCANCEL);
}

BOOL CPingDialog::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  CString title = PemrinString(kTitleString);
  SetTitle(kTitleControl, title);
  WSADATA data;
  if (WSAStartup(0x0102, &data) != 0) {
    V21MessageBox(nullptr, L"Cannot start winsock", MB_OK, this);
    EndDialog(IDCANCEL);
    return TRUE;
  }
  const auto& open = Settings().openSocket;
  m_socket = open ? open(Identifier()) : platform::net::OpenIcmpSocket(Identifier());
  if (!m_socket) {
    Fail(L"Invalid socket");
    return TRUE;
  }
  if (!m_socket->SetReceiveTimeout(Settings().receiveTimeoutMs)) {
    Fail(L"Cannot send recv timeout");
    return TRUE;
  }
  if (!m_socket->SetSendTimeout(Settings().sendTimeoutMs)) {
    Fail(L"Cannot send send timeout");
    return TRUE;
  }
  if (!platform::net::ResolveIPv4(m_host.c_str(), m_destination)) {
    Fail(nullptr);
    return TRUE;
  }
  SetDlgItemText(kTargetControl, CString(platform::net::FormatIPv4(m_destination).c_str()));
  m_worker = std::thread([this] { Worker(); });
  return TRUE;
}

void CPingDialog::Worker()
{
  std::vector<char> request(kBufferSize);
  std::vector<char> reply(kBufferSize);
  for (int n = 0; n < kRequests; ++n) {
    fill_icmp_data(request.data(), kRequestSize);
    const std::uint16_t sequence = static_cast<std::uint16_t>(n);
    std::memcpy(request.data() + 6, &sequence, 2);
    const DWORD now = ::GetTickCount();
    std::memcpy(request.data() + 8, &now, 4);
    const std::uint16_t sum = checksum(reinterpret_cast<const std::uint16_t*>(request.data()), kRequestSize);
    std::memcpy(request.data() + 2, &sum, 2);
    if (m_socket->SendTo(request.data(), kRequestSize, m_destination) == SOCKET_ERROR) {
      if (WSAGetLastError() == WSAETIMEDOUT)
        continue;
      break;
    }
    std::uint32_t source = 0;
    const int received = m_socket->ReceiveFrom(reply.data(), kBufferSize, source);
    if (received == SOCKET_ERROR) {
      if (WSAGetLastError() != WSAETIMEDOUT)
        break;
      SetLine(n, L"Request timed out");
      continue;
    }
    decode_resp(reply.data(), received, source, n);
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_wake.wait_for(hold, std::chrono::milliseconds(Settings().pauseMs), [this] { return m_stopping; }))
      break;
  }
}

void CPingDialog::EndTest()
{
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_stopping = true;
  }
  m_wake.notify_all();
  if (m_socket)
    m_socket->Close();
  if (m_worker.joinable())
    m_worker.join();
  if (m_socket) {
    m_socket.reset();
    WSACleanup();
  }
}

void CPingDialog::OnButtonCancel()
{
  EndDialog(IDCANCEL);
}

void CPingDialog::OnDestroy()
{
  VU21GenericDlg::OnDestroy();
  EndTest();
}
