#include "rigvane/setup/VendrakCommsDlg.h"

#include "pemrin/XMLMachineFile.h"
#include "rigvane/setup/MachineNetworkSettings.h"
#include "rigvane/setup/SitePageTexts.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <vector>

using site_pages::SetLabel;
using site_pages::Text;

namespace {

constexpr UINT kAddressText = 13536;
constexpr UINT kDotText = 13537;
constexpr UINT kTcpPortText = 14058;
constexpr UINT kUdpPortText = 14259;
constexpr UINT kTitle = 13990;
constexpr int kMaxPort = 65535;
constexpr int kMinAddressLength = 7;
constexpr int kMaxAddressLength = 15;

// The parts of `address` split at ".", at most `limit` of them (the rest is not looked at).
std::vector<CString> Parts(const CString& address, size_t limit)
{
  std::vector<CString> parts;
  int start = 0;
  while (parts.size() < limit) {
    const int dot = address.Find(L'.', start);
    if (dot < 0) {
      parts.push_back(address.Mid(start));
      break;
    }
    parts.push_back(address.Mid(start, dot - start));
    start = dot + 1;
  }
  return parts;
}

// Four parts that each pass the octet check, or none.
std::vector<CString> Octets(const CString& address)
{
  if (address.GetLength() < kMinAddressLength || address.GetLength() > kMaxAddressLength)
    return {};
  // A fifth part stops the parsing: such an address is not taken.
  std::vector<CString> parts = Parts(address, 5);
  if (parts.size() != 4)
    return {};
  for (const CString& part : parts) {
    int value = 0;
    if (!CVendrakCommsDlg::octetStringToInt(part, value))
      return {};
  }
  return parts;
}

int PortOrZero(long long value)
{
  return value < 0 || value > kMaxPort ? 0 : static_cast<int>(value);
}

void SetWizardTitle()
{
  if (CRigvanePage::m_wizardSheet)
    CRigvanePage::m_wizardSheet->SetTitle(Text(kTitle));
}

} // namespace

bool COctetEdit::ReadBack(const wchar_t* text)
{
  CIntegerEdit::ReadBack(text);
  if (m_hWnd) {
    CString shown;
    GetWindowText(shown);
    if (shown != text)
      SetWindowText(text);
  }
  return false;
}

CVendrakCommsDlg::CVendrakCommsDlg() : CRigvanePage(IDD) {}

CVendrakCommsDlg::~CVendrakCommsDlg() = default;

bool CVendrakCommsDlg::octetStringToInt(const CString& text, int& value)
{
  const wchar_t* begin = text.GetString();
  wchar_t* end = nullptr;
  const long long number = std::wcstoll(begin, &end, 10);
  value = end == begin ? 0 : static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
  const bool isZeroText = text == L"0";
  return (value != 0 || isZeroText) && value >= 0 && value <= 255;
}

void CVendrakCommsDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  for (size_t i = 0; i < m_octets.size(); ++i)
    DDX_IntegerControl(dx, static_cast<int>(kOctets[i]), m_octets[i]);
  DDX_IntegerControl(dx, kTcpPort, m_tcpPort);
  DDX_IntegerControl(dx, kUdpPort, m_udpPort);
}

void CVendrakCommsDlg::ShowAddress(const CString& address)
{
  std::vector<CString> octets = Octets(address);
  if (octets.empty())
    octets = Octets(machine_network::ControlBoxAddress());
  for (size_t i = 0; i < m_octets.size(); ++i) {
    const CString text = i < octets.size() ? octets[i] : CString();
    m_octets[i].SetWindowText(text);
    int value = 0;
    octetStringToInt(text, value);
    m_octets[i].SetValue(value);
  }
}

void CVendrakCommsDlg::ShowPorts(int tcpPort, int udpPort)
{
  m_tcpPort.SetValue(PortOrZero(tcpPort));
  m_tcpPort.Refresh();
  m_udpPort.SetValue(PortOrZero(udpPort));
  m_udpPort.Refresh();
}

BOOL CVendrakCommsDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  SetLabel(*this, kAddressLabel, kAddressText);
  for (UINT id : kDotLabels)
    SetLabel(*this, id, kDotText);
  SetLabel(*this, kTcpPortLabel, kTcpPortText);
  SetLabel(*this, kUdpPortLabel, kUdpPortText);
  ShowAddress(machine_network::ControlBoxAddress());
  ShowPorts(kDefaultTcpPort, kDefaultUdpPort);
  SetWizardTitle();
  return TRUE;
}

BOOL CVendrakCommsDlg::OnSetActive()
{
  XMLVendrak record;
  record.IpAddr = machine_network::ControlBoxAddress();
  record.TcpPort = kDefaultTcpPort;
  record.UdpPort = kDefaultUdpPort;
  if (m_xml)
    m_xml->ExtractRecord(record, 0);
  ShowAddress(record.IpAddr);
  ShowPorts(record.TcpPort, record.UdpPort);
  SetWizardTitle();
  // The framework's activation reloads the controls from their values: the texts stand already.
  return CRigvanePage::OnSetActive();
}

CString CVendrakCommsDlg::OctetText(int octet)
{
  CString text;
  m_octets[static_cast<size_t>(octet)].GetWindowText(text);
  return text;
}

int CVendrakCommsDlg::PortValue(UINT id)
{
  CString text;
  GetDlgItemText(static_cast<int>(id), text);
  const wchar_t* begin = text.GetString();
  wchar_t* end = nullptr;
  const long long value = std::wcstoll(begin, &end, 10);
  return end == begin ? 0 : PortOrZero(value);
}

BOOL CVendrakCommsDlg::OnKillActive()
{
  XMLVendrak record;
  bool valid = true;
  for (int i = 0; i < 4; ++i) {
    int value = 0;
    valid = octetStringToInt(OctetText(i), value) && valid;
  }
  if (valid)
    record.IpAddr.Format(L"%s.%s.%s.%s", OctetText(0).GetString(), OctetText(1).GetString(),
                         OctetText(2).GetString(), OctetText(3).GetString());
  record.TcpPort = PortValue(kTcpPort);
  record.UdpPort = PortValue(kUdpPort);
  if (m_xml)
    m_xml->ModifyRecord(record, true, 0);
  return CRigvanePage::OnKillActive();
}

LRESULT CVendrakCommsDlg::OnWizardNext()
{
  return CRigvanePage::OnWizardNext();
}
