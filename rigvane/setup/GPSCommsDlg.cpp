/*
 * Lets the user choose how one receiver is connected and keeps that choice in the machine file.
 * Data goes from the file through ReadRecord into the controls, and back through StoreInto when
 * the page is left. The connection list steers both directions: LayOut, StoreInto, the defaults
 * button and the picture all branch on SelectedIndex, not on the type in the record. For that
 * reason the list has to be filled and an entry selected before the page is laid out.
 */
#include "rigvane/setup/GPSCommsDlg.h"

#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/gnss/GPS.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/MachineNetworkSettings.h"
#include "rigvane/setup/RecordStore.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/PlatformInfo.h"

#include <cwchar>
#include <memory>

namespace gpscomms {

constexpr UINT kConnection = 13314;
constexpr UINT kComLabel = 14248;
constexpr UINT kPort = 13391;
constexpr UINT kOctets[4] = {13724, 13725, 13726, 13729};
constexpr UINT kDots[3] = {14380, 14381, 14382};
constexpr UINT kPortLabel = 14158;
constexpr UINT kIpPort = 13733;
constexpr UINT kPasswordLabel = 14164;
constexpr UINT kPassword = 13732;
constexpr UINT kDefaults = 13101;
constexpr UINT kPicture = 14464;

constexpr UINT kSerialBitmap = 13236;
constexpr UINT kTcpBitmap = 13239;
constexpr UINT kUdpBitmap = 13240;

constexpr int kLastPort = 40;
constexpr WORD kUdpListenPort = 423;
constexpr DWORD kSerialBaudRate = 115200;
// The handheld model whose port 7 is the daisy-chained receiver port.
constexpr int kDaisyHandheld = 7;
constexpr int kDaisyPort = 7;

} // namespace gpscomms

using namespace gpscomms;

BEGIN_MESSAGE_MAP(CGPSCommsDlg, CRigvanePage)
  ON_CBN_SELENDOK(kConnection, &CGPSCommsDlg::OnSelendokComboConnectionType)
  ON_BN_CLICKED(kDefaults, &CGPSCommsDlg::OnButtonDefaultClicked)
  ON_WM_PAINT()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CGPSCommsDlg::CGPSCommsDlg() : CRigvanePage(IDD), m_gpsType(CGPS::StaticIdentifier()) {}

CGPSCommsDlg::~CGPSCommsDlg() { delete m_defaults; }

int CGPSCommsDlg::OperatingSystem() const { return m_operatingSystem >= 0 ? m_operatingSystem : _operatingsystem(); }

int CGPSCommsDlg::HandheldModel() const { return m_handheldModel >= 0 ? m_handheldModel : _handheldVersion(); }

void CGPSCommsDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_V21ComboControl(dx, kConnection, m_connection);
  DDX_V21ComboControl(dx, kPort, m_port);
  for (int i = 0; i < 4; ++i)
    DDX_IntegerControl(dx, static_cast<int>(kOctets[i]), m_octets[i]);
  DDX_IntegerControl(dx, kIpPort, m_ipPort);
  DDX_DescriptionControl(dx, kPassword, m_password);
  DDX_Control(dx, kComLabel, m_comLabel);
  DDX_Control(dx, kPortLabel, m_portLabel);
  DDX_Control(dx, kPasswordLabel, m_passwordLabel);
  for (int i = 0; i < 3; ++i)
    DDX_Control(dx, static_cast<int>(kDots[i]), m_dots[i]);
}

BOOL CGPSCommsDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  gnss_page::SetLabels(*this, {{14252, 13295}, {kComLabel, 13264}, {kDots[0], 13537}, {kDots[1], 13537},
                               {kDots[2], 13537}, {kPortLabel, 14057}, {kPasswordLabel, 14056}});
  // The entries go in by ConnectionIndex: serial, TCP, UDP, then Bluetooth. Bluetooth has to stay
  // last because it is the optional one; placed earlier, its absence would shift the indexes the
  // rest of the page tests.
  for (UINT text : {13933u, 14055u, 14258u})
    m_connection.AddString(gnss_page::Text(text), 0, 0);
  if (OperatingSystem() > 9)
    m_connection.AddString(L"Bluetooth (Windows BT)", 0, 0);
  const CString format = gnss_page::Text(13258);
  for (int n = 1; n <= kLastPort; ++n) {
    CString text;
    text.Format(format, n);
    m_port.AddString(text, 0, static_cast<DWORD>(n));
  }
  m_port.SetCurSel(0);
  CClientDC pageDC(this);
  m_memDC.CreateCompatibleDC(&pageDC);
  if (CWnd* placeholder = GetDlgItem(kPicture)) {
    CRect r;
    placeholder->GetWindowRect(&r);
    ScreenToClient(&r);
    m_pictureRect = r;
  }
  UpdateData(FALSE);
  constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
  m_defaults = new VU21BitmapButton(this, kDefaults, gnss_page::Text(13336), kDefault, kDefault, kDefault, nullptr, kDefault,
                                    0, false);
  return TRUE;
}

// Type and Name say which record to look for and must be set before the read. With withDefaults
// the block is filled first, so the display has values where the file has none. OnKillActive
// passes false, so defaults that were merely shown are not carried into fields the chosen type
// does not use.
XMLGPS CGPSCommsDlg::ReadRecord(bool withDefaults) const
{
  XMLGPS gps;
  gps.Type = m_gpsType;
  gps.Name = m_gpsName;
  if (withDefaults)
    gps.Comms = m_secondary ? m_secondaryCommsDefault : m_primaryCommsDefault;
  // A record missing from the file leaves the defaults standing; nothing is reported.
  if (m_xml)
    m_xml->ExtractRecord(gps);
  return gps;
}

int CGPSCommsDlg::SelectedIndex() const
{
  const int selected = const_cast<VU21ComboBox&>(m_connection).GetCurSel();
  return selected < 0 ? -1 : selected;
}

void CGPSCommsDlg::SelectConnection(int index)
{
  // An entry the list does not hold (Bluetooth on an older system) leaves nothing selected.
  m_connection.SetCurSel(index < m_connection.GetCount() ? index : -1);
}

// Port n sits at index n - 1, so port 3 selects index 2. Port 0 gives -1, and so does a port
// beyond the list; either way nothing is selected.
void CGPSCommsDlg::SelectPort(int port) { m_port.SetCurSel(port - 1 < m_port.GetCount() ? port - 1 : -1); }

// Types are matched by prefix, so Serial Cable and Serial Daisy both choose the serial entry.
// Other text, an empty one included, ends up as TCP.
void CGPSCommsDlg::SelectByConnectionType(const XMLComms& comms)
{
  const CString& type = comms.ConnectionType;
  if (type.Left(9) == L"Bluetooth") {
    SelectConnection(kBluetooth);
  } else if (type.Left(6) == L"Serial") {
    SelectConnection(kSerial);
    SelectPort(comms.ComPortNum);
    if (EditText(m_octets[0]).IsEmpty()) {
      PutAddressAndPort(comms.IPAddress, comms.Port);
      PutPassword(comms.Password);
    }
  } else if (type.Left(3) == L"UDP") {
    SelectConnection(kUdp);
    PutAddressAndPort(comms.DestinationIPAddress, comms.DestinationPort);
  } else {
    SelectConnection(kTcp);
    PutAddressAndPort(comms.IPAddress, comms.Port);
    PutPassword(comms.Password);
  }
}

BOOL CGPSCommsDlg::OnSetActive()
{
  XMLComms comms = ReadRecord(true).Comms;
  if (!m_onlyCommsAllowed.IsEmpty())
    comms.ConnectionType = m_onlyCommsAllowed;
  // The selection has to come before the layout below, since LayOut reads the type from the list.
  // A type forced by m_onlyCommsAllowed therefore wins over the stored one, and the list is then
  // disabled.
  SelectByConnectionType(comms);
  m_connection.EnableWindow(m_onlyCommsAllowed.IsEmpty());
  gnss_page::SetSheetTitle(*this, m_titleID);
  OnSelendokComboConnectionType();
  return CRigvanePage::OnSetActive();
}

// TCP and UDP share the address edits, so switching between the two refills them from the record
// or the defaults; anything typed there and not yet stored is replaced.
void CGPSCommsDlg::OnSelendokComboConnectionType() { LayOut(ReadRecord(true).Comms); }

void CGPSCommsDlg::ShowAddressControls(bool address, bool password)
{
  for (CIntegerEdit& octet : m_octets)
    octet.ShowWindow(address ? SW_SHOW : SW_HIDE);
  for (CWnd& dot : m_dots)
    dot.ShowWindow(address ? SW_SHOW : SW_HIDE);
  m_ipPort.ShowWindow(address ? SW_SHOW : SW_HIDE);
  m_portLabel.ShowWindow(address ? SW_SHOW : SW_HIDE);
  if (m_defaults)
    m_defaults->ShowWindow(address ? SW_SHOW : SW_HIDE);
  m_password.ShowWindow(password ? SW_SHOW : SW_HIDE);
  m_passwordLabel.ShowWindow(password ? SW_SHOW : SW_HIDE);
}

void CGPSCommsDlg::LayOut(const XMLComms& comms)
{
  const int selected = SelectedIndex();
  m_port.ShowWindow(selected == kSerial ? SW_SHOW : SW_HIDE);
  ShowAddressControls(selected == kTcp || selected == kUdp, selected == kTcp);
  switch (selected) {
  case kSerial:
    m_comLabel.SetWindowText(gnss_page::Text(13257));
    SelectPort(comms.ComPortNum);
    break;
  case kTcp:
    m_comLabel.SetWindowText(gnss_page::Text(13536));
    PutAddressAndPort(comms.IPAddress, comms.Port);
    PutPassword(comms.Password);
    break;
  case kUdp:
    m_comLabel.SetWindowText(gnss_page::Text(13536));
    // UDP has its own pair of fields, so the TCP address in the same record survives a change to
    // UDP and back.
    PutAddressAndPort(comms.DestinationIPAddress, comms.DestinationPort);
    break;
  case kBluetooth:
    m_comLabel.SetWindowText(L"");
    break;
  default:
    m_comLabel.SetWindowText(L"");
    m_portLabel.SetWindowText(L"");
    break;
  }
  ChangeMCBitmap();
}

void CGPSCommsDlg::PutAddressAndPort(DWORD address, WORD port)
{
  const std::array<int, 4> octets = gnss_page::Octets(address);
  for (int i = 0; i < 4; ++i) {
    m_octets[i].m_value = octets[i];
    m_octets[i].Refresh();
  }
  m_ipPort.m_value = port;
  m_ipPort.Refresh();
}

void CGPSCommsDlg::PutPassword(const CString& password)
{
  m_password.SetValue(password);
  m_password.Refresh();
}

// A control without a window yields an empty text. The text is read in place of m_value so that a
// blank edit can be told from one holding a number.
CString CGPSCommsDlg::EditText(const CWnd& edit)
{
  CString text;
  if (edit.m_hWnd)
    edit.GetWindowText(text);
  text.Trim();
  return text;
}

std::optional<DWORD> CGPSCommsDlg::AddressFromEdits() const
{
  std::array<CString, 4> octets;
  for (int i = 0; i < 4; ++i)
    octets[i] = EditText(m_octets[i]);
  return gnss_page::AddressOfOctetTexts(octets);
}

WORD CGPSCommsDlg::PortFromEdit() const
{
  // The leading digits as a decimal number; 0 when there are none, and for a number no port has
  // (below 0 or past 16 bits), which cut to 16 bits would name another port.
  const long long port = std::wcstoll(EditText(m_ipPort).GetString(), nullptr, 10);
  // For example 70000 gives 0; cut to 16 bits it would have become port 4464.
  return port < 0 || port > 0xFFFF ? WORD(0) : static_cast<WORD>(port);
}

void CGPSCommsDlg::StoreSerial(XMLComms& comms) const
{
  comms.ConnectionType = L"Serial Cable";
  // With nothing selected the port already in the record is kept.
  const int selected = const_cast<CCOMPortCombo&>(m_port).GetCurSel();
  if (selected >= 0)
    comms.ComPortNum = static_cast<BYTE>(const_cast<CCOMPortCombo&>(m_port).GetItemData(selected));
  // Tested after the port is settled, so a kept port counts as well as one just picked. On this
  // handheld, port 7 changes the type to Serial Daisy, which SelectByConnectionType still reads as
  // serial.
  if (HandheldModel() == kDaisyHandheld && comms.ComPortNum == kDaisyPort) {
    comms.ConnectionType = L"Serial Daisy";
    comms.DaisyPort = 0;
  }
  comms.BaudRateIndex = 0;
  comms.BaudRate[0] = kSerialBaudRate;
  comms.Parity = 0;
  comms.DataBits = 8;
  comms.StopBits = 0;
}

// Only the fields that go with the chosen type are changed; the rest of gps passes through as it
// was read. Having no selection falls to the default case and is stored as serial.
void CGPSCommsDlg::StoreInto(XMLGPS& gps) const
{
  XMLComms& comms = gps.Comms;
  const CString password = m_password.Value();
  // An address with an empty octet or one outside 0-255 is no address: the stored one stays.
  const std::optional<DWORD> address = AddressFromEdits();
  switch (SelectedIndex()) {
  case kTcp:
    comms.ConnectionType = L"TCP";
    comms.IPAddress = address.value_or(comms.IPAddress);
    comms.Port = PortFromEdit();
    comms.Password = password;
    // The test uses the address just settled, so a kept one counts too. For the machine network's
    // first receiver the second block gets the same address and password and the next port: 5000
    // for the first makes 5001 for the second.
    if (gnss_page::AddressText(comms.IPAddress) == machine_network::FirstReceiverAddress()) {
      gps.AuxComms.ConnectionType = L"TCP";
      gps.AuxComms.IPAddress = comms.IPAddress;
      gps.AuxComms.Port = static_cast<WORD>(comms.Port + 1);
      gps.AuxComms.Password = password;
    }
    break;
  case kUdp:
    comms.ConnectionType = L"UDP";
    comms.DestinationIPAddress = address.value_or(comms.DestinationIPAddress);
    comms.DestinationPort = PortFromEdit();
    comms.UdpPassword = password;
    comms.ListenIPAddress = gnss_page::AddressValue(machine_network::ListenAddress()).value_or(comms.ListenIPAddress);
    comms.ListenPort = kUdpListenPort;
    break;
  case kBluetooth:
    comms.ConnectionType = L"Bluetooth";
    break;
  default:
    StoreSerial(comms);
    break;
  }
}

// Read, change, write: starting from the record as it stands in the file keeps the fields this
// page does not edit. Without a machine file nothing is stored.
BOOL CGPSCommsDlg::OnKillActive()
{
  UpdateData(TRUE);
  XMLGPS gps = ReadRecord(false);
  StoreInto(gps);
  if (m_xml)
    record_store::ModifyOrCreate(*m_xml, gps, record_store::Replace::CreateOnly);
  return CRigvanePage::OnKillActive();
}

// Changes the controls only; the file follows when the page is left. Unlike LayOut it takes the
// shared defaults even where the record has values of its own.
void CGPSCommsDlg::OnButtonDefaultClicked()
{
  const XMLComms& defaults = m_secondary ? m_secondaryCommsDefault : m_primaryCommsDefault;
  switch (SelectedIndex()) {
  case kSerial:
    m_port.SetCurSel(0);
    break;
  case kTcp:
    PutAddressAndPort(defaults.IPAddress, defaults.Port);
    PutPassword(defaults.Password);
    break;
  case kUdp:
    PutAddressAndPort(defaults.DestinationIPAddress, defaults.DestinationPort);
    break;
  default:
    break;
  }
}

bool CGPSCommsDlg::ExtractAntennaType(const XMLGPS& gps, XMLGNSSAntenna& antenna) const
{
  for (const XMLGNSSAntenna* entry : {&gps.Antenna, &gps.SecondAntenna})
    if (entry->Name == m_antennaName) {
      antenna = *entry;
      return true;
    }
  return false;
}

void CGPSCommsDlg::DetermineAvailableCOMPorts(unsigned char port)
{
  const XMLGPS gps = ReadRecord(false);
  XMLGNSSAntenna antenna;
  std::unique_ptr<CGNSSAntenna> model(ExtractAntennaType(gps, antenna)
                                          ? CAntennaFactory::Instance()->CreateAntenna(antenna)
                                          : CAntennaFactory::Instance()->CreateAntenna(std::wstring()));
  // Limits from an earlier call are cleared first, or they would add to the new ones.
  m_port.ResetIgnoredPorts();
  m_port.ResetAllowedPorts();
  int only = -1;
  // With a restriction to port 3, for example, the loop ignores 1, 2 and 4 to 40, and only port 3
  // is allowed.
  if (model && model->HasComPortRestriction(only)) {
    for (int n = 1; n <= kLastPort; ++n)
      if (n != only)
        m_port.IgnorePort(n);
    m_port.AllowPort(only);
  }
  m_port.Initialise(1, kLastPort, port);
  if (m_port.GetCount() == 1)
    m_port.SetCurSel(0);
  if (m_port.GetCurSel() < 0 && m_port.GetCount() > 0)
    m_port.SetCurSel(0);
}

void CGPSCommsDlg::ChangeMCBitmap()
{
  switch (SelectedIndex()) {
  case kSerial:
    m_bitmapId = kSerialBitmap;
    break;
  case kTcp:
  case kBluetooth:
    m_bitmapId = kTcpBitmap;
    break;
  case kUdp:
    m_bitmapId = kUdpBitmap;
    break;
  default:
    m_bitmapId = 0;
    break;
  }
  // The old bitmap has to go first, as CBitmap must not hold a handle when a new one is loaded
  // into it. Deleting it works because OnPaint does not leave it selected in the memory DC.
  m_bitmap.DeleteObject();
  // The pictures come from the program's resources; without them the page shows none.
  if (m_bitmapId)
    m_bitmap.LoadBitmap(m_bitmapId);
  if (m_hWnd)
    InvalidateRect(&m_pictureRect);
}

void CGPSCommsDlg::OnPaint()
{
  // Constructing CPaintDC validates the update region, so it has to come before the early return;
  // otherwise Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (!m_bitmap.GetSafeHandle() || !m_memDC.GetSafeHdc())
    return;
  CBitmap* old = m_memDC.SelectObject(&m_bitmap);
  PaintSetupPagePicture(dc, m_memDC, m_bitmap, m_pictureRect, RGB(255, 255, 255));
  m_memDC.SelectObject(old);
}

void CGPSCommsDlg::OnDestroy()
{
  if (m_memDC.GetSafeHdc())
    m_memDC.DeleteDC();
  m_bitmap.DeleteObject();
  // Deleted and nulled here, so the destructor finds nothing left to delete and
  // ShowAddressControls skips the button.
  delete m_defaults;
  m_defaults = nullptr;
  CRigvanePage::OnDestroy();
}
