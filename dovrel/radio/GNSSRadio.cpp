// The radio base: the option lists, the setters, the base restriction rules and the Bluetooth
// redirection of the controller's COM port into the receiver's correction tunnel.
#include "dovrel/radio/GNSSRadio.h"

#include "dovrel/gnss/CMRClientSocket.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/radio/RadioReceiverCalls.h"
#include "dovrel/radio/RadioSerialLine.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/base/File.h"
#include "platform/net/Serial.h"
#include "project/SiteParameters.h"
#include "zentha/PlatformInfo.h"

#include <array>
#include <initializer_list>

namespace {

// The identifier texts of the GNSS types 0 to 5.
constexpr std::array<const wchar_t*, 6> kGNSSTypeTexts = {
    L"Machine Control Box", L"Turvane Base", L"Turvane Rover", L"Ashtech Z12 Base", L"Dremo Rover",
    L"Brasmund E Rover"};

struct CorrectionEntry {
  int value;
  UINT stringId;
  const wchar_t* text;
};
// Values 4 and 5 have no row, so kRTCMVRS (4) can be made current by AddCorrectionType but is
// neither listed nor accepted by SetCorrectionType.
constexpr std::array<CorrectionEntry, 7> kCorrections = {{{0, 15169, L"CMR"},
                                                          {1, 15738, L"RTCM21"},
                                                          {2, 15171, L"CMR_PLUS"},
                                                          {3, 15739, L"RTCM30"},
                                                          {6, 16168, L"RTCM32_MSM3"},
                                                          {7, 16169, L"RTCM32_MSM4"},
                                                          {8, 16170, L"RTCM32_MSM5"}}};

struct PortEntry {
  int port;
  UINT stringId;
};
// Port 11 is outside the 0 to 4 group that AddPort(-1, ...) lists and must be asked for by number.
// Port 8, the controller's Bluetooth port, has no row.
constexpr std::array<PortEntry, 6> kPorts = {{{0, 15788}, {1, 15790}, {2, 15793}, {3, 15794}, {4, 16447}, {11, 15399}}};

// The receiver port names of ports 0 to 4, in port order.
constexpr std::array<const char*, 5> kPortNames = {"/dev/ser/a", "/dev/ser/b", "/dev/ser/c", "/dev/ser/d",
                                                   "/dev/modem/a"};

struct BaudEntry {
  DWORD baud;
  UINT stringId;
};
constexpr std::array<BaudEntry, 8> kBauds = {{{1200, 15001},
                                              {2400, 15003},
                                              {4800, 15008},
                                              {9600, 15010},
                                              {19200, 15002},
                                              {38400, 15004},
                                              {57600, 15009},
                                              {115200, 15000}}};

// The receiver port the relay feeds: "/dev/ser/b".
constexpr int kRelayReceiverPort = 1;
// Rate of the controller's COM port only; the receiver's tunnel is opened with m_baudRate instead.
constexpr DWORD kRelayLineRate = 38400;
// With the default 5 ms per byte and 5 ms per read, a full request waits at most 299 x 5 + 5 =
// 1500 ms, so this size also bounds how long closing takes.
constexpr DWORD kRelayRead = 299;

bool OneOf(const CString& text, std::initializer_list<const wchar_t*> names)
{
  for (const wchar_t* name : names)
    if (text == name)
      return true;
  return false;
}

} // namespace

CGNSSRadio::CGNSSRadio(const CString&, int port, DWORD baudRate, const CString&)
    : m_port(port == -2 ? 2 : port), m_baudRate(baudRate == 0 ? 38400 : baudRate)
{
  // The texts are looked up in the lists, which are empty here: the concrete type sets them.
}

CGNSSRadio::CGNSSRadio(const CGNSSRadio& other) { CopySettings(other); }

CGNSSRadio& CGNSSRadio::operator=(const CGNSSRadio& other)
{
  if (this != &other)
    CopySettings(other);
  return *this;
}

// Each setting is copied by name, so a new member must be added here too or copies will lack it.
// The relay's time-outs and failure report are not carried over.
void CGNSSRadio::CopySettings(const CGNSSRadio& other)
{
  // Settings and lists only: an open redirection keeps its single owner.
  m_gnssType = other.m_gnssType;
  m_correctionType = other.m_correctionType.load();
  m_port = other.m_port;
  m_baudRate = other.m_baudRate;
  m_gsmNumber = other.m_gsmNumber;
  m_gsmPin = other.m_gsmPin;
  m_gsmNumbers = other.m_gsmNumbers;
  m_ipModem = other.m_ipModem;
  m_bNoRTKCorrectionOK = other.m_bNoRTKCorrectionOK;
  m_baseStationIndex = other.m_baseStationIndex;
  m_gnssList = other.m_gnssList;
  m_correctionList = other.m_correctionList;
  m_portList = other.m_portList;
  m_baudList = other.m_baudList;
}

CGNSSRadio::~CGNSSRadio()
{
  // The relay thread uses this object, and destroying a joinable std::thread terminates the
  // program, so it is joined first. The receiver given to OpenBTRedirection must still exist here,
  // because closing calls into it.
  CloseBTRedirection();
  if (m_udpSocket)
    m_udpSocket->Close();
}

CCMRClientSocket& CGNSSRadio::UDPSocket()
{
  if (!m_udpSocket)
    m_udpSocket = std::make_unique<CCMRClientSocket>();
  return *m_udpSocket;
}

int CGNSSRadio::OpenCMRComms(DWORD, WORD) { return 7; }
int CGNSSRadio::OpenCMRComms(const CString&, DWORD) { return 7; }
int CGNSSRadio::OpenCMRComms(CGPS*) { return 7; }

bool CGNSSRadio::IsBaseStation() const { return m_gnssType == GNSSRAD_TURVANE_BASE || m_gnssType == GNSSRAD_ASHTECH_Z12_BASE; }
bool CGNSSRadio::HasMultiBase() const { return m_correctionType == radio_correction::kCMRPlus; }

gps_CorrectionType CGNSSRadio::CorrectionType() const { return static_cast<gps_CorrectionType>(m_correctionType.load()); }

// --- List builders ---

void CGNSSRadio::AddGNSSType(int value, int current)
{
  // The current value is set unchecked and separately from the list: AddGNSSType(GNSSRAD_ALL, 2)
  // lists 0 to 5 and makes 2 current, while a second argument of GNSSRAD_NONE keeps the current
  // type.
  if (current != GNSSRAD_NONE)
    m_gnssType = static_cast<GNSSRAD_GNSSType>(current);
  if (value >= 0 && value <= 5)
    m_gnssList[value] = kGNSSTypeTexts[static_cast<std::size_t>(value)];
  else if (value == GNSSRAD_ALL)
    for (int v = 0; v <= 5; ++v)
      m_gnssList[v] = kGNSSTypeTexts[static_cast<std::size_t>(v)];
}

void CGNSSRadio::AddCorrectionType(int value, int current)
{
  if (current != radio_correction::kNone)
    m_correctionType = current;
  for (const CorrectionEntry& entry : kCorrections)
    if (value == radio_correction::kAll || value == entry.value)
      m_correctionList[entry.value] = {entry.stringId, entry.text};
}

void CGNSSRadio::AddPort(int port, int current)
{
  if (current != -2)
    m_port = current;
  // AddPort(-1, 8) lists ports 0 to 4 and leaves 8 current though unlisted; GNSSPortStringIDs then
  // gives 0 as the current id.
  for (const PortEntry& entry : kPorts)
    if (port == entry.port || (port == -1 && entry.port <= 4))
      m_portList[entry.port] = entry.stringId;
}

void CGNSSRadio::AddBaudrate(DWORD baud, DWORD current)
{
  if (current != 0)
    m_baudRate = current;
  for (const BaudEntry& entry : kBauds) {
    // Baud 1 stands for a group and adds 4800, 9600, 19200, 38400 and 57600. The rates 1200, 2400
    // and 115200 each need a call of their own.
    const bool standard = baud == 1 && entry.baud >= 4800 && entry.baud <= 57600;
    if (baud == entry.baud || standard)
      m_baudList[entry.baud] = entry.stringId;
  }
}

// --- Setters ---

bool CGNSSRadio::SetGNSSType(GNSSRAD_GNSSType type)
{
  // The setters that take a value share this pattern: one missing from the option list is refused
  // and the current choice stays.
  if (!m_gnssList.count(type))
    return false;
  m_gnssType = type;
  return true;
}

bool CGNSSRadio::SetCorrectionType(const CString& text)
{
  // True is returned even without a match, so a caller sees an unknown text only through
  // CorrectionType() being 9.
  m_correctionType = radio_correction::kNone;
  for (const auto& [value, entry] : m_correctionList)
    if (entry.second == text)
      m_correctionType = value;
  return true;
}

bool CGNSSRadio::SetCorrectionType(gps_CorrectionType type)
{
  if (!m_correctionList.count(static_cast<int>(type)))
    return false;
  m_correctionType = static_cast<int>(type);
  return true;
}

bool CGNSSRadio::SetGNSSPort(int port)
{
  if (!m_portList.count(port))
    return false;
  m_port = port;
  return true;
}

bool CGNSSRadio::SetGNSSBaudRate(DWORD baudRate)
{
  if (!m_baudList.count(baudRate))
    return false;
  m_baudRate = baudRate;
  return true;
}

GNSSRAD_GNSSType CGNSSRadio::GetGNSSType(const CString& text)
{
  // The index in the text table is the enum value, so the table must keep the enum's order.
  for (std::size_t v = 0; v < kGNSSTypeTexts.size(); ++v)
    if (text == kGNSSTypeTexts[v])
      return static_cast<GNSSRAD_GNSSType>(v);
  return GNSSRAD_NONE;
}

gps_CorrectionType CGNSSRadio::GetCorrectionType(const CString& text)
{
  for (const CorrectionEntry& entry : kCorrections)
    if (text == entry.text)
      return static_cast<gps_CorrectionType>(entry.value);
  return GPS_CORRECTION_NONE;
}

CString CGNSSRadio::GNSSTypeIdentifier() const
{
  const auto it = m_gnssList.find(m_gnssType);
  return it == m_gnssList.end() ? CString(L"Machine Control Box") : it->second;
}

CString CGNSSRadio::CorrectionTypeIdentifier() const
{
  const auto it = m_correctionList.find(m_correctionType.load());
  // Types 4 and 9 also read as "RTCM30" here, so this text must not be turned back into a value to
  // learn the current type.
  return it == m_correctionList.end() ? CString(L"RTCM30") : it->second.second;
}

const char* CGNSSRadio::ReceiverPortName(int port)
{
  if (port < 0 || port >= static_cast<int>(kPortNames.size()))
    return nullptr;
  return kPortNames[static_cast<std::size_t>(port)];
}

void CGNSSRadio::GNSSPortStringIDs(std::vector<UINT>& ids, UINT& current) const
{
  ids.clear();
  current = 0;
  for (const auto& [port, id] : m_portList) {
    ids.push_back(id);
    if (port == m_port)
      current = id;
  }
}

void CGNSSRadio::GNSSBaudRateStringIDs(std::vector<UINT>& ids, UINT& current) const
{
  ids.clear();
  current = 0;
  for (const auto& [baud, id] : m_baudList) {
    ids.push_back(id);
    if (baud == m_baudRate)
      current = id;
  }
}

void CGNSSRadio::CorrectionTypeStringIDs(std::vector<UINT>& ids, UINT& current, bool withMSM) const
{
  ids.clear();
  current = 0;
  for (const auto& [value, entry] : m_correctionList) {
    // Leaving out 6 to 8 also skips the match below: with type 7 current and withMSM false, the
    // current id stays 0.
    if (!withMSM && value >= radio_correction::kMSM3 && value <= radio_correction::kMSM5)
      continue;
    ids.push_back(entry.first);
    if (value == m_correctionType)
      current = entry.first;
  }
}

// --- GSM and IP settings ---

CString CGNSSRadio::GSMModemNumber(int index) const
{
  if (index < 0 || index >= static_cast<int>(m_gsmNumbers.size()))
    return CString();
  return m_gsmNumbers[static_cast<std::size_t>(index)];
}

bool CGNSSRadio::ServerIPAndPort(int index, CString& server, int& port) const
{
  if (index < 0 || index >= static_cast<int>(m_ipModem.Servers.size()))
    return false;
  server = m_ipModem.Servers[static_cast<std::size_t>(index)].first;
  port = m_ipModem.Servers[static_cast<std::size_t>(index)].second;
  return true;
}

void CGNSSRadio::SetIPModemData(const IPModemSettings& settings)
{
  m_ipModem = settings;
  if (!m_ipModem.NTRIPLogin)
    return;
  // The first mount point with the current name decides; if none matches, the formats stay as they
  // were.
  for (const CGPSNTRIPMountPoint& point : m_ipModem.MountPoints) {
    if (CString(CA2W(point.Name)) == m_ipModem.CurrentMountPoint) {
      // Cleared first because the builder only adds. Passing the format twice lists it and makes
      // it current, so a mount point with format 3 leaves RTCM30 as the sole option.
      m_correctionList.clear();
      AddCorrectionType(point.Format, point.Format);
      return;
    }
  }
}

// --- Catalogue and platform questions ---

bool CGNSSRadio::CanBeUsedOnThisPlatform() const
{
  const CSiteParameters* site = CSiteParameters::Instance();
  if (site && site->IgnoreRadioPlatformRestriction())
    return true;
  return PlatformOK();
}

WORD CGNSSRadio::BaseRestrictions(const CString& id, XMLGNSSRadio& preferences)
{
  using namespace radio_restriction;
  // Bits accumulate over the rules and a fixed port goes into the preferences, so a caller has to
  // take both the returned word and the changed record.
  WORD bits = 0;
  if (id == L"Halvex Ivrosk") {
    preferences.ComPortNum = 3;
    bits |= kPortFixed;
  }
  if (OneOf(id, {L"Halvex Lunvast", L"Halvex Drosvel+", L"Halvex Wanbrel", L"Halvex Gantrell", L"Mirelo Vimbrel",
                 L"Mirelo Norbisk", L"Halvex Hesnorv", L"Halvex Brevolt"}))
    bits |= kNotUsable;
  if (OneOf(id, {L"Halvex Pomvera", L"Halvex PomveraF"}))
    bits |= kNotUsable;
  // Model code 11 never has the built-in RTK today (that is code 7 alone); the rule is kept for
  // the day a model 11 does.
  if (_handheldVersion() == 11 && _handheldCanHaveInBuildHalvexRTK() &&
      OneOf(id, {L"Halvex Cimbrel", L"Halvex Narvost", L"Halvex Gelvorn"}))
    bits |= kNotUsable;
  return bits;
}

WORD CGNSSRadio::Restrictions(const CString& id, XMLGNSSRadio& preferences) { return BaseRestrictions(id, preferences); }

CDialog* CGNSSRadio::GetConfigurationDlg(CGPS*, CWnd*, CProgressCtrl*, bool) { return nullptr; }

bool CGNSSRadio::SetupRTKRover(CGPS*, bool& link, int& portIndex)
{
  link = m_correctionType == radio_correction::kRTCMVRS;
  portIndex = -1;
  return true;
}

// --- Bluetooth redirection ---

void CGNSSRadio::OpenBTRedirection(int comPort, CGPS* receiver)
{
  if (m_relay.joinable()) {
    // A relay that ended by itself (its port would not open or stopped reading) left the
    // redirection closed: it is joined and started again.
    if (!m_relayEnded.load())
      return;
    // A finished std::thread stays joinable until joined, and assigning a new one over it would
    // terminate the program.
    m_relay.join();
  }
  // Flags and target are set before the thread starts, because it reads them without a lock; a
  // stop flag left from an earlier close would keep the loop from running.
  m_relayEnded.store(false);
  m_stopRelay.store(false);
  m_redirectPort = comPort;
  m_redirectReceiver = receiver;
  // The port's tunnelling is switched off before it is enabled with the present baud rate and
  // format; setters called later do not update it. With a null receiver the relay still reads and
  // counts but forwards nothing.
  if (receiver) {
    radio_receiver::DisableDataTunnelling(*receiver, kRelayReceiverPort);
    radio_receiver::EnableCorrectionDataTunnelling(*receiver, kRelayReceiverPort, m_baudRate, m_correctionType);
  }
  m_relay = std::thread([this] { RelayThread(); });
}

void CGNSSRadio::RelayThread()
{
  CString name;
  name.Format(L"COM%i:", m_redirectPort);
  // Port 8 gives "COM8:". It is opened unshared, so this fails while another handle holds the
  // port.
  HANDLE port = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE) {
    // The report runs on the relay thread, and m_relayEnded is set only after it returns. It must
    // not call CloseBTRedirection, which would make the thread join itself.
    if (m_portFailure)
      m_portFailure();
    else
      V21MessageBox(nullptr, L"Cannot Open Bluetooth ComPort", MB_OK);
    m_relayEnded.store(true);
    return;
  }
  // The time-outs passed here keep each ReadFile bounded; without them the loop might not get back
  // to the stop flag.
  radio_serial::PrepareRadioLine(port, kRelayLineRate, RTS_CONTROL_ENABLE, 0, m_relayPerByte, m_relayPerRead);

  unsigned char buffer[kRelayRead];
  m_relayListening.store(true);
  while (!m_stopRelay.load()) {
    DWORD got = 0;
    if (!ReadFile(port, buffer, kRelayRead, &got, nullptr))
      break;
    // A read that times out succeeds with zero bytes and goes back to the flag test, whereas a
    // failed read leaves the loop for good.
    if (got == 0)
      continue;
    m_relayed.fetch_add(got);
    if (m_redirectReceiver)
      radio_receiver::SendCorrectionDataThroughTunnel(*m_redirectReceiver, buffer, static_cast<int>(got));
  }
  m_relayListening.store(false);
  // The port is closed before m_relayEnded is set, so once BTRedirectionOpen turns false the
  // handle is already released.
  CloseHandle(port);
  m_relayEnded.store(true);
}

void CGNSSRadio::CloseBTRedirection()
{
  // A close without a relay does nothing, so it can be repeated. A relay that ended by itself is
  // still joinable and goes through the full close.
  if (!m_relay.joinable())
    return;
  // The relay sees the flag between reads, each bounded by its read time-outs.
  m_stopRelay.store(true);
  // Joined before the tunnel is disabled, so no relayed bytes follow the disabling, and the
  // receiver pointer is cleared only when the thread no longer reads it.
  m_relay.join();
  if (m_redirectReceiver)
    radio_receiver::DisableDataTunnelling(*m_redirectReceiver, kRelayReceiverPort);
  m_redirectReceiver = nullptr;
}
