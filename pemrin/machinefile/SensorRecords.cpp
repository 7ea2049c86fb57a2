// Machine-file records of connections and position sensors: XMLComms, XMLSerialConnection,
// XMLIPModem, XMLPositionSensor, XMLGNSSAntenna, XMLpzGPS, XMLSorvik and XMLTarvello, with their
// create, extract, modify and remove operations.
#include "pemrin/machinefile/RecordFields.h"

#include <arpa/inet.h>
#include <mutex>

namespace rm = machinefile_removal;

namespace {

std::mutex& PasswordLock()
{
  static std::mutex lock;
  return lock;
}

CString& PasswordSetting()
{
  static CString password = L"QZJ";
  return password;
}

CString AddressText(DWORD address)
{
  in_addr a{};
  a.s_addr = address;
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return CString(text);
}

DWORD AddressValue(const CString& text)
{
  CStringA narrow(text);
  return static_cast<DWORD>(inet_addr(narrow.GetString()));
}

const wchar_t* const kCommsChildren[] = {L"ConnectionType",
                                         L"ComPortNum",
                                         L"BaudRateIndex",
                                         L"BaudRate",
                                         L"DataBits",
                                         L"StopBits",
                                         L"Parity",
                                         L"DaisyPort",
                                         L"UseRTS",
                                         L"IPAddress",
                                         L"Port",
                                         L"Password",
                                         L"ListenIPAddress",
                                         L"ListenPort",
                                         L"DestinationIPAddress",
                                         L"DestinationPort",
                                         L"LRBluetoothMACAddress",
                                         L"LRBluetoothPIN"};

const wchar_t* const kPzGPSChildren[] = {L"GainVariable", L"GainAtZeroVelocity", L"GainStep", L"VelocityStep",
                                         L"LastpzGPSTransmitterPort"};

} // namespace

CString DefaultConnectionPassword()
{
  std::lock_guard<std::mutex> guard(PasswordLock());
  return PasswordSetting();
}

void SetDefaultConnectionPassword(const CString& password)
{
  std::lock_guard<std::mutex> guard(PasswordLock());
  PasswordSetting() = password;
}

XMLComms::XMLComms() : Password(DefaultConnectionPassword()), UdpPassword(Password) {}

CString SorvikGainText(int gain)
{
  static const wchar_t* const kGains[] = {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"Auto"};
  return gain >= 0 && gain < 10 ? CString(kGains[gain]) : CString();
}

// ---- baud-rate lists ----

bool CXMLMachineFile::AppendBaudRates(const IXMLDOMNodePtr& node, const std::array<DWORD, 10>& rates)
{
  for (DWORD rate : rates) {
    if (!CheckBaudRate(rate))
      break;
    if (!AppendXMLDWORDElement(node, L"BaudRate", rate))
      return false;
  }
  return true;
}

void CXMLMachineFile::ExtractBaudRates(const IXMLDOMNodePtr& node, std::array<DWORD, 10>& rates)
{
  for (int i = 0; i < 10; ++i)
    if (!ExtractXMLDWORDElement(node, L"BaudRate", rates[static_cast<std::size_t>(i)], i))
      break;
}

bool CXMLMachineFile::RewriteBaudRates(const IXMLDOMNodePtr& node, const std::array<DWORD, 10>& rates)
{
  if (!node)
    return AppendBaudRates(node, rates);
  // The list goes back where it stood (where a new record has it: after "UseRTS"), not to the
  // end of the element: a record rewritten in place keeps its children's order, and a file the
  // system writes, reads and writes again stays the same.
  try {
    IXMLDOMNodePtr last;
    for (int i = 0; IXMLDOMNodePtr rate = FindChild(node, L"BaudRate", i); ++i)
      last = rate;
    if (!last)
      last = FindChild(node, L"UseRTS", 0);
    // Never one of the removed rates: those all stand before it.
    IXMLDOMNodePtr before = last ? last->GetnextSibling() : nullptr;
    RemoveAllChildren(node, L"BaudRate");
    if (!AppendBaudRates(node, rates))
      return false;
    if (before)
      for (int i = 0; IXMLDOMNodePtr rate = FindChild(node, L"BaudRate", i); ++i)
        node->insertBefore(rate, before);
  } catch (const _com_error&) {
    return SetError(L"BaudRate: Could not put the list back in its place");
  }
  return true;
}

// ---- serial settings (shared by XMLComms and XMLSerialConnection) ----

template <class R> bool CXMLMachineFile::AppendSerialSettings(const IXMLDOMNodePtr& n, const R& r)
{
  return AppendXMLIntElement(n, L"ComPortNum", r.ComPortNum) &&
         AppendXMLIntElement(n, L"BaudRateIndex", r.BaudRateIndex) &&
         AppendXMLIntElement(n, L"DataBits", r.DataBits) && AppendXMLIntElement(n, L"StopBits", r.StopBits) &&
         AppendXMLIntElement(n, L"Parity", r.Parity) && AppendXMLIntElement(n, L"DaisyPort", r.DaisyPort) &&
         AppendXMLStringElement(n, L"UseRTS", r.UseRTS ? L"yes" : L"no") && AppendBaudRates(n, r.BaudRate);
}

template <class R> bool CXMLMachineFile::ModifySerialSettings(const IXMLDOMNodePtr& n, const R& r)
{
  bool ok = ModifyXMLIntElement(n, L"ComPortNum", r.ComPortNum);
  ok = ModifyXMLIntElement(n, L"BaudRateIndex", r.BaudRateIndex) && ok;
  ok = ModifyXMLIntElement(n, L"DataBits", r.DataBits) && ok;
  ok = ModifyXMLIntElement(n, L"StopBits", r.StopBits) && ok;
  ok = ModifyXMLIntElement(n, L"Parity", r.Parity) && ok;
  ok = ModifyXMLIntElement(n, L"DaisyPort", r.DaisyPort) && ok;
  ok = ModifyXMLStringElement(n, L"UseRTS", r.UseRTS ? L"yes" : L"no") && ok;
  return RewriteBaudRates(n, r.BaudRate) && ok;
}

// ---- XMLComms ----

bool CXMLMachineFile::CreateRecord(const XMLComms& r, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return DocNotOpenError(L"CreateRecord (CommsData)");
  IXMLDOMNodePtr n = ResolveParent(parent);
  return AppendXMLStringElement(n, L"ConnectionType", r.ConnectionType) && AppendSerialSettings(n, r) &&
         AppendXMLStringElement(n, L"IPAddress", AddressText(r.IPAddress)) &&
         AppendXMLIntElement(n, L"Port", r.Port) && AppendXMLStringElement(n, L"Password", r.Password) &&
         AppendXMLStringElement(n, L"ListenIPAddress", AddressText(r.ListenIPAddress)) &&
         AppendXMLIntElement(n, L"ListenPort", r.ListenPort) &&
         AppendXMLStringElement(n, L"DestinationIPAddress", AddressText(r.DestinationIPAddress)) &&
         AppendXMLIntElement(n, L"DestinationPort", r.DestinationPort) &&
         AppendXMLStringElement(n, L"LRBluetoothMACAddress", r.LRBluetoothMACAddress) &&
         AppendXMLStringElement(n, L"LRBluetoothPIN", r.LRBluetoothPIN);
}

bool CXMLMachineFile::ExtractRecord(XMLComms& r, int, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return DocNotOpenError(L"CommsData");
  IXMLDOMNodePtr n = ResolveParent(parent);
  bool result = ExtractXMLStringElement(n, L"ConnectionType", r.ConnectionType);
  const bool serial = IsSerialConnection(r.ConnectionType), tcp = IsTCPConnection(r.ConnectionType);
  const bool udp = IsUDPConnection(r.ConnectionType), bluetooth = IsLRBluetoothConnection(r.ConnectionType);
  auto require = [&result](bool present, bool needed) {
    if (!present && needed)
      result = false;
  };
  require(ExtractNarrow(n, L"ComPortNum", r.ComPortNum), serial);
  if (!ExtractNarrow(n, L"BaudRateIndex", r.BaudRateIndex))
    r.BaudRateIndex = 0;
  require(ExtractNarrow(n, L"DataBits", r.DataBits), serial);
  require(ExtractNarrow(n, L"StopBits", r.StopBits), serial);
  require(ExtractNarrow(n, L"Parity", r.Parity), serial);
  require(ExtractNarrow(n, L"DaisyPort", r.DaisyPort), serial);
  CString rts = L"no";
  ExtractXMLStringElement(n, L"UseRTS", rts);
  r.UseRTS = rts == L"yes";
  ExtractBaudRates(n, r.BaudRate);
  CString address;
  bool present = ExtractXMLStringElement(n, L"IPAddress", address);
  if (present)
    r.IPAddress = AddressValue(address);
  require(present, tcp);
  require(ExtractNarrow(n, L"Port", r.Port), tcp);
  require(ExtractXMLStringElement(n, L"Password", r.Password), tcp || udp);
  present = ExtractXMLStringElement(n, L"ListenIPAddress", address);
  if (present)
    r.ListenIPAddress = AddressValue(address);
  require(present, udp);
  require(ExtractNarrow(n, L"ListenPort", r.ListenPort), udp);
  present = ExtractXMLStringElement(n, L"DestinationIPAddress", address);
  if (present)
    r.DestinationIPAddress = AddressValue(address);
  require(present, udp);
  require(ExtractNarrow(n, L"DestinationPort", r.DestinationPort), udp);
  ExtractXMLStringElement(n, L"Password", r.UdpPassword);
  require(ExtractXMLStringElement(n, L"LRBluetoothMACAddress", r.LRBluetoothMACAddress), bluetooth);
  require(ExtractXMLStringElement(n, L"LRBluetoothPIN", r.LRBluetoothPIN), bluetooth);
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLComms& r, int, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return DocNotOpenError(L"CommsData");
  IXMLDOMNodePtr n = ResolveParent(parent);
  bool ok = ModifyXMLStringElement(n, L"ConnectionType", r.ConnectionType);
  ok = ModifySerialSettings(n, r) && ok;
  ok = ModifyXMLStringElement(n, L"IPAddress", AddressText(r.IPAddress)) && ok;
  ok = ModifyXMLIntElement(n, L"Port", r.Port) && ok;
  ok = ModifyXMLStringElement(n, L"Password", r.Password) && ok;
  ok = ModifyXMLStringElement(n, L"ListenIPAddress", AddressText(r.ListenIPAddress)) && ok;
  ok = ModifyXMLIntElement(n, L"ListenPort", r.ListenPort) && ok;
  ok = ModifyXMLStringElement(n, L"DestinationIPAddress", AddressText(r.DestinationIPAddress)) && ok;
  ok = ModifyXMLIntElement(n, L"DestinationPort", r.DestinationPort) && ok;
  const bool bluetooth = IsLRBluetoothConnection(r.ConnectionType);
  bool written = ModifyXMLStringElement(n, L"LRBluetoothMACAddress", r.LRBluetoothMACAddress);
  written = ModifyXMLStringElement(n, L"LRBluetoothPIN", r.LRBluetoothPIN) && written;
  return ok && (written || !bluetooth);
}

bool CXMLMachineFile::RemoveRecord(const XMLComms&, int index, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return SetError(L"Remove CComms Record: No DOM Document open");
  IXMLDOMNodePtr scope = ResolveParent(parent);
  bool removed = false;
  for (const wchar_t* name : kCommsChildren) {
    IXMLDOMNodePtr child;
    if (ExtractXMLElement(scope, name, child, L"Remove Record", index))
      removed = Detach(scope, child) || removed;
  }
  return removed;
}

// ---- XMLSerialConnection ----

bool CXMLMachineFile::CreateRecord(const XMLSerialConnection& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  return BeginCreate(parent, L"Serial", L"CreateRecord (Serial)", n) && AppendSerialSettings(n, r);
}

bool CXMLMachineFile::ExtractRecord(XMLSerialConnection& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Serial", L"Serial", L"Extract Record", index, n))
    return false;
  bool result = ExtractNarrow(n, L"ComPortNum", r.ComPortNum);
  result = ExtractNarrow(n, L"BaudRateIndex", r.BaudRateIndex) && result;
  result = ExtractNarrow(n, L"DataBits", r.DataBits) && result;
  result = ExtractNarrow(n, L"StopBits", r.StopBits) && result;
  result = ExtractNarrow(n, L"Parity", r.Parity) && result;
  result = ExtractNarrow(n, L"DaisyPort", r.DaisyPort) && result;
  CString rts = L"no";
  ExtractXMLStringElement(n, L"UseRTS", rts);
  r.UseRTS = rts == L"yes";
  ExtractBaudRates(n, r.BaudRate);
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLSerialConnection& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Serial", L"Serial", L"Modify Record", index, n))
    return false;
  return ModifySerialSettings(n, r);
}

bool CXMLMachineFile::RemoveRecord(const XMLSerialConnection&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::Serial, index, parent);
}

// ---- XMLIPModem ----

bool CXMLMachineFile::AppendIPModemServer(const IXMLDOMNodePtr& modem, const XMLIPModem::Server& server)
{
  IXMLDOMNodePtr e;
  return AppendXMLElement(modem, L"Server", e, L"CreateRecord (IPModem::Server)") &&
         AppendXMLStringElement(e, L"Name", server.Name) && AppendXMLIntElement(e, L"Port", server.Port);
}

bool CXMLMachineFile::AppendIPModemMountPoint(const IXMLDOMNodePtr& modem,
                                              const XMLIPModem::NTRIPMountPoint& point)
{
  IXMLDOMNodePtr e;
  return AppendXMLElement(modem, L"NTRIPMountPoint", e, L"CreateRecord (IPModem::NTRIPMountPoint)") &&
         AppendXMLStringElement(e, L"Name", point.Name) && AppendXMLIntElement(e, L"Port", point.Port) &&
         AppendXMLboolElement(e, L"IsVRS", point.IsVRS) &&
         AppendXMLboolElement(e, L"NeedsGGA", point.NeedsGGA);
}

bool CXMLMachineFile::AppendIPModemLists(const IXMLDOMNodePtr& modem, const XMLIPModem& r, bool servers)
{
  // Every entry is written even after one has failed.
  bool ok = true;
  if (servers) {
    for (const auto& server : r.Servers)
      ok = AppendIPModemServer(modem, server) && ok;
    return ok;
  }
  for (const auto& point : r.MountPoints)
    ok = AppendIPModemMountPoint(modem, point) && ok;
  return ok;
}

bool CXMLMachineFile::CreateRecord(const XMLIPModem& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!BeginCreate(parent, L"IPModem", L"CreateRecord (IPModem)", n))
    return false;
  // A list element that cannot be appended ends the writer like any other child.
  auto lists = [&](bool servers) {
    if (servers) {
      for (const auto& server : r.Servers)
        if (!AppendIPModemServer(n, server))
          return false;
      return true;
    }
    for (const auto& point : r.MountPoints)
      if (!AppendIPModemMountPoint(n, point))
        return false;
    return true;
  };
  return AppendXMLStringElement(n, L"ServerName", r.ServerName) &&
         AppendXMLIntElement(n, L"ServerPort", r.ServerPort) && lists(true) &&
         AppendXMLIntElement(n, L"SerialPort", r.SerialPort) &&
         AppendXMLStringElement(n, L"NetworkID", r.NetworkID) &&
         AppendXMLStringElement(n, L"NetworkPassword", r.NetworkPassword) &&
         AppendXMLStringElement(n, L"NetworkAPN", r.NetworkAPN) &&
         AppendXMLStringElement(n, L"DialupNumber", r.DialupNumber) &&
         AppendXMLStringElement(n, L"SimPin", r.SimPin) &&
         AppendXMLStringElement(n, L"NTRIPUsername", r.NTRIPUsername) &&
         AppendXMLStringElement(n, L"NTRIPPassword", r.NTRIPPassword) &&
         AppendXMLIntElement(n, L"NetworkType", r.NetworkType) &&
         AppendXMLStringElement(n, L"CurrentNTRIPMountPoint", r.CurrentNTRIPMountPoint) && lists(false);
}

bool CXMLMachineFile::ExtractRecord(XMLIPModem& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"IPModem", L"IPModem", L"Extract Record", index, n))
    return false;
  bool result = ExtractXMLStringElement(n, L"ServerName", r.ServerName);
  result = ExtractXMLIntElement(n, L"ServerPort", r.ServerPort) && result;
  r.Servers.clear();
  for (int i = 0;; ++i) {
    IXMLDOMNodePtr e = FindChild(n, L"Server", i);
    if (!e)
      break;
    XMLIPModem::Server server;
    if (ExtractXMLStringElement(e, L"Name", server.Name) && ExtractXMLIntElement(e, L"Port", server.Port))
      r.Servers.push_back(server);
  }
  result = ExtractXMLIntElement(n, L"SerialPort", r.SerialPort) && result;
  result = ExtractXMLStringElement(n, L"NetworkID", r.NetworkID) && result;
  result = ExtractXMLStringElement(n, L"NetworkPassword", r.NetworkPassword) && result;
  result = ExtractXMLStringElement(n, L"NetworkAPN", r.NetworkAPN) && result;
  result = ExtractXMLStringElement(n, L"DialupNumber", r.DialupNumber) && result;
  result = ExtractXMLStringElement(n, L"SimPin", r.SimPin) && result;
  result = ExtractXMLStringElement(n, L"NTRIPUsername", r.NTRIPUsername) && result;
  result = ExtractXMLStringElement(n, L"NTRIPPassword", r.NTRIPPassword) && result;
  result = ExtractXMLIntElement(n, L"NetworkType", r.NetworkType) && result;
  result = ExtractXMLStringElement(n, L"CurrentNTRIPMountPoint", r.CurrentNTRIPMountPoint) && result;
  r.MountPoints.clear();
  for (int i = 0;; ++i) {
    IXMLDOMNodePtr e = FindChild(n, L"NTRIPMountPoint", i);
    if (!e)
      break;
    XMLIPModem::NTRIPMountPoint point;
    if (ExtractXMLStringElement(e, L"Name", point.Name) && ExtractXMLIntElement(e, L"Port", point.Port) &&
        ExtractXMLboolElement(e, L"IsVRS", point.IsVRS) &&
        ExtractXMLboolElement(e, L"NeedsGGA", point.NeedsGGA))
      r.MountPoints.push_back(point);
  }
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLIPModem& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"IPModem", L"IPModem", L"Modify Record", index, n))
    return false;
  bool ok = ModifyXMLStringElement(n, L"ServerName", r.ServerName);
  ok = ModifyXMLIntElement(n, L"ServerPort", r.ServerPort) && ok;
  RemoveAllChildren(n, L"Server");
  ok = AppendIPModemLists(n, r, true) && ok;
  ok = ModifyXMLIntElement(n, L"SerialPort", r.SerialPort) && ok;
  ok = ModifyXMLStringElement(n, L"NetworkID", r.NetworkID) && ok;
  ok = ModifyXMLStringElement(n, L"NetworkPassword", r.NetworkPassword) && ok;
  ok = ModifyXMLStringElement(n, L"NetworkAPN", r.NetworkAPN) && ok;
  ok = ModifyXMLStringElement(n, L"DialupNumber", r.DialupNumber) && ok;
  ok = ModifyXMLStringElement(n, L"SimPin", r.SimPin) && ok;
  ok = ModifyXMLStringElement(n, L"NTRIPUsername", r.NTRIPUsername) && ok;
  ok = ModifyXMLStringElement(n, L"NTRIPPassword", r.NTRIPPassword) && ok;
  ok = ModifyXMLIntElement(n, L"NetworkType", r.NetworkType) && ok;
  ok = ModifyXMLStringElement(n, L"CurrentNTRIPMountPoint", r.CurrentNTRIPMountPoint) && ok;
  RemoveAllChildren(n, L"NTRIPMountPoint");
  return AppendIPModemLists(n, r, false) && ok;
}

bool CXMLMachineFile::RemoveRecord(const XMLIPModem&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::IPModem, index, parent);
}

// ---- XMLPositionSensor ----

bool CXMLMachineFile::CreateRecord(const XMLPositionSensor& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  return BeginCreate(parent, L"PositionSensor", L"CreateRecord (PositionSensor)", n) &&
         AppendXMLStringElement(n, L"Name", r.Name) && AppendXMLStringElement(n, L"Type", r.Type) &&
         AppendXMLStringElement(n, L"MountedOn", r.MountedOn) && CreateRecord(r.Comms, n);
}

bool CXMLMachineFile::ExtractRecord(XMLPositionSensor& r, int index, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return DocNotOpenError(L"PositionSensor");
  IXMLDOMNodePtr scope = ResolveParent(parent), n;
  bool found = false;
  if (index != 0)
    found = ExtractXMLElement(scope, L"PositionSensor", n, L"Extract Record", index);
  else if (!r.Name.IsEmpty())
    found = FindMatching(scope, L"PositionSensor", {{L"Name", r.Name}}, L"Extract Record", n);
  else if (!r.Type.IsEmpty())
    found = FindMatching(scope, L"PositionSensor", {{L"Type", r.Type}}, L"Extract Record", n);
  else
    found = ExtractXMLElement(scope, L"PositionSensor", n, L"Extract Record", 0);
  if (!found)
    return false;
  bool result = ExtractXMLStringElement(n, L"Type", r.Type);
  result = ExtractXMLStringElement(n, L"Name", r.Name) && result;
  ExtractXMLStringElement(n, L"MountedOn", r.MountedOn);
  ExtractRecord(r.Comms, 0, n);
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLPositionSensor& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindNamedRecord(parent, L"PositionSensor", L"PositionSensor", r.Name, L"Modify Record", index, n))
    return false;
  return ModifyXMLStringElement(n, L"Type", r.Type);
}

bool CXMLMachineFile::ModifySensorName(const XMLPositionSensor& r, const CString& presentName, int index,
                                       IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindNamedRecord(parent, L"PositionSensor", L"PositionSensor", presentName, L"Modify Record", index, n))
    return false;
  return ModifyXMLStringElement(n, L"Name", r.Name);
}

bool CXMLMachineFile::RemoveRecord(const XMLPositionSensor& r, int index, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return SetError(L"Remove Position Sensor Record: No DOM Document open");
  IXMLDOMNodePtr scope = ResolveParent(parent), n;
  if (index != 0 || (r.Name.IsEmpty() && r.Type.IsEmpty())) {
    if (!ExtractXMLElement(scope, L"PositionSensor", n, L"Remove Record", index))
      return false;
    return Detach(scope, n);
  }
  for (int position = 0;; ++position) {
    if (!ExtractXMLElement(scope, L"PositionSensor", n, L"Remove Record", position))
      return false;
    CString name, type;
    ReadKey(n, L"Name", name);
    ReadKey(n, L"Type", type);
    if ((!r.Name.IsEmpty() && name == r.Name) || (!r.Type.IsEmpty() && type == r.Type))
      return Detach(scope, n);
  }
}

// ---- XMLGNSSAntenna ----

bool CXMLMachineFile::CreateRecord(const XMLGNSSAntenna& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  return BeginCreate(parent, L"GNSSAntenna", L"CreateRecord (GNSSAntenna)", n) &&
         AppendXMLStringElement(n, L"Type", r.Type) && AppendXMLStringElement(n, L"Name", r.Name) &&
         AppendXMLDoubleElement(n, L"EbriskOrientationOffset", r.EbriskOrientationOffset) &&
         AppendXMLDoubleElement(n, L"EbriskPitchOffset", r.EbriskPitchOffset);
}

bool CXMLMachineFile::ExtractRecord(XMLGNSSAntenna& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"GNSSAntenna", L"GNSSAntenna", L"Extract Record", index, n))
    return false;
  bool result = ExtractXMLStringElement(n, L"Type", r.Type);
  result = ExtractXMLStringElement(n, L"Name", r.Name) && result;
  result = ExtractXMLDoubleElement(n, L"EbriskOrientationOffset", r.EbriskOrientationOffset) && result;
  return ExtractXMLDoubleElement(n, L"EbriskPitchOffset", r.EbriskPitchOffset) && result;
}

bool CXMLMachineFile::ModifyRecord(const XMLGNSSAntenna& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"GNSSAntenna", L"GNSSAntenna", L"Modify Record", index, n))
    return false;
  bool ok = ModifyXMLStringElement(n, L"Type", r.Type);
  ok = ModifyXMLStringElement(n, L"Name", r.Name) && ok;
  ok = ModifyXMLDoubleElement(n, L"EbriskOrientationOffset", r.EbriskOrientationOffset) && ok;
  return ModifyXMLDoubleElement(n, L"EbriskPitchOffset", r.EbriskPitchOffset) && ok;
}

bool CXMLMachineFile::RemoveRecord(const XMLGNSSAntenna&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::GNSSAntenna, index, parent);
}

// ---- XMLpzGPS ----

bool CXMLMachineFile::FindOwningSensor(const CString& label, const wchar_t* type, const CString& sensorName,
                                       int index, const IXMLDOMNodePtr& parent, IXMLDOMNodePtr& sensor)
{
  if (!m_bOpen)
    return DocNotOpenError(label);
  return FindSensorOfType(ResolveParent(parent), sensorName, type, index, sensor);
}

bool CXMLMachineFile::CreateRecord(const XMLpzGPS& r, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return DocNotOpenError(L"CreateRecord (pzGPS)");
  IXMLDOMNodePtr n = ResolveParent(parent);
  return AppendXMLStringElement(n, L"GainVariable", r.GainVariable ? L"yes" : L"no") &&
         AppendXMLIntElement(n, L"GainAtZeroVelocity", r.GainAtZeroVelocity) &&
         AppendXMLIntElement(n, L"GainStep", r.GainStep) &&
         AppendXMLDoubleElement(n, L"VelocityStep", r.VelocityStep) &&
         AppendXMLIntElement(n, L"LastpzGPSTransmitterPort", r.LastpzGPSTransmitterPort);
}

bool CXMLMachineFile::ExtractRecord(XMLpzGPS& r, int, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return DocNotOpenError(L"pzGPS");
  IXMLDOMNodePtr n = ResolveParent(parent);
  bool result = ExtractXMLboolElement(n, L"GainVariable", r.GainVariable);
  result = ExtractXMLIntElement(n, L"GainAtZeroVelocity", r.GainAtZeroVelocity) && result;
  result = ExtractXMLIntElement(n, L"GainStep", r.GainStep) && result;
  result = ExtractXMLDoubleElement(n, L"VelocityStep", r.VelocityStep) && result;
  return ExtractXMLIntElement(n, L"LastpzGPSTransmitterPort", r.LastpzGPSTransmitterPort) && result;
}

bool CXMLMachineFile::ModifyRecord(const XMLpzGPS& r, int, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return DocNotOpenError(L"pzGPS");
  IXMLDOMNodePtr n = ResolveParent(parent);
  // A "GainVariable" that cannot be rewritten is replaced, not followed by a copy never read.
  bool ok = ReplaceField(n, L"GainVariable", r.GainVariable);
  ok = ModifyXMLIntElement(n, L"GainAtZeroVelocity", r.GainAtZeroVelocity) && ok;
  ok = ModifyXMLIntElement(n, L"GainStep", r.GainStep) && ok;
  ok = ModifyXMLDoubleElement(n, L"VelocityStep", r.VelocityStep) && ok;
  return ModifyXMLIntElement(n, L"LastpzGPSTransmitterPort", r.LastpzGPSTransmitterPort) && ok;
}

bool CXMLMachineFile::RemoveRecord(const XMLpzGPS&, int index, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return SetError(L"Remove pzGPS Record: No DOM Document open");
  IXMLDOMNodePtr scope = ResolveParent(parent);
  bool last = false;
  for (const wchar_t* name : kPzGPSChildren) {
    IXMLDOMNodePtr child;
    last = ExtractXMLElement(scope, name, child, L"Remove Record", index) && Detach(scope, child);
  }
  return last;
}

template <class R>
bool CXMLMachineFile::ExtractInSensor(const CString& label, const wchar_t* type, const CString& sensorName, R& r, int index,
                                      const IXMLDOMNodePtr& parent)
{
  IXMLDOMNodePtr sensor;
  return FindOwningSensor(label, type, sensorName, index, parent, sensor) && ExtractRecord(r, index, sensor);
}

template <class R>
bool CXMLMachineFile::ModifyInSensor(const CString& label, const wchar_t* type, const CString& sensorName, const R& r, int index,
                                     const IXMLDOMNodePtr& parent)
{
  IXMLDOMNodePtr sensor;
  return FindOwningSensor(label, type, sensorName, index, parent, sensor) &&
         RebuildIfNeeded(ModifyRecord(r, 0, sensor), true, 0, r, sensor);
}

template <class R>
bool CXMLMachineFile::RemoveInSensor(const CString& label, const wchar_t* type, const CString& sensorName, const R& r, int index,
                                     const IXMLDOMNodePtr& parent)
{
  IXMLDOMNodePtr sensor;
  return FindOwningSensor(label, type, sensorName, index, parent, sensor) && RemoveRecord(r, 0, sensor);
}

bool CXMLMachineFile::ExtractRecord(CString sensorName, XMLpzGPS& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractInSensor(L"pzGPS", L"pzGPS", sensorName, r, index, parent);
}

bool CXMLMachineFile::ModifyRecord(CString sensorName, const XMLpzGPS& r, int index, IXMLDOMNodePtr parent)
{
  return ModifyInSensor(L"pzGPS", L"pzGPS", sensorName, r, index, parent);
}

bool CXMLMachineFile::RemoveRecord(CString sensorName, const XMLpzGPS& r, int index, IXMLDOMNodePtr parent)
{
  return RemoveInSensor(L"pzGPS", L"pzGPS", sensorName, r, index, parent);
}

// ---- XMLSorvik ----

bool CXMLMachineFile::CreateRecord(const XMLSorvik& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  return BeginCreate(parent, L"Sorvik", L"CreateRecord (Sorvik)", n) &&
         AppendXMLIntElement(n, L"Port", r.Port) &&
         AppendXMLStringElement(n, L"Gain", SorvikGainText(r.Gain)) &&
         AppendXMLIntElement(n, L"TXCompatibility", r.TXCompatibility) &&
         AppendXMLIntElement(n, L"Flags", r.Flags) &&
         AppendXMLIntElement(n, L"Conservatism", r.Conservatism) &&
         AppendXMLDoubleElement(n, L"COR", r.COR) && AppendXMLDoubleElement(n, L"FilterBias", r.FilterBias) &&
         AppendXMLStringElement(n, L"HeightCompensation", r.HeightCompensation) &&
         AppendXMLStringElement(n, L"LossStrategy", r.LossStrategy) &&
         AppendXMLDoubleElement(n, L"SearchTime", r.SearchTime) &&
         AppendXMLDoubleElement(n, L"HoldTime", r.HoldTime) &&
         AppendXMLboolElement(n, L"SynchronizeGPSClock", r.SynchronizeGPSClock);
}

bool CXMLMachineFile::ExtractRecord(XMLSorvik& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Sorvik", L"Sorvik", L"Extract Record", index, n))
    return false;
  bool result = ExtractNarrow(n, L"Port", r.Port);
  CString gain;
  bool present = ExtractXMLStringElement(n, L"Gain", gain);
  for (int value = 0; present && value < 10; ++value)
    if (gain == SorvikGainText(value)) {
      r.Gain = static_cast<BYTE>(value);
      break;
    }
  result = present && result;
  result = ExtractNarrow(n, L"TXCompatibility", r.TXCompatibility) && result;
  result = ExtractNarrow(n, L"Flags", r.Flags) && result;
  result = ExtractNarrow(n, L"Conservatism", r.Conservatism) && result;
  if (r.Conservatism == 0)
    r.Conservatism = 50;
  ExtractXMLboolElement(n, L"SynchronizeGPSClock", r.SynchronizeGPSClock);
  double value = 0.0;
  if (ExtractXMLDoubleElement(n, L"COR", value))
    r.COR = static_cast<float>(value);
  else
    result = false;
  if (ExtractXMLDoubleElement(n, L"FilterBias", value))
    r.FilterBias = static_cast<float>(value);
  else
    result = false;
  result = ExtractXMLStringElement(n, L"HeightCompensation", r.HeightCompensation) && result;
  result = ExtractXMLStringElement(n, L"LossStrategy", r.LossStrategy) && result;
  result = ExtractXMLDoubleElement(n, L"SearchTime", r.SearchTime) && result;
  return ExtractXMLDoubleElement(n, L"HoldTime", r.HoldTime) && result;
}

bool CXMLMachineFile::ModifyRecord(const XMLSorvik& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Sorvik", L"Sorvik", L"Modify Record", index, n))
    return false;
  bool ok = ModifyXMLIntElement(n, L"Port", r.Port);
  ok = ModifyXMLStringElement(n, L"Gain", SorvikGainText(r.Gain)) && ok;
  ok = ModifyXMLIntElement(n, L"TXCompatibility", r.TXCompatibility) && ok;
  ok = ModifyXMLIntElement(n, L"Flags", r.Flags) && ok;
  ok = ModifyXMLIntElement(n, L"Conservatism", r.Conservatism) && ok;
  ok = ModifyXMLDoubleElement(n, L"COR", r.COR) && ok;
  ok = ModifyXMLDoubleElement(n, L"FilterBias", r.FilterBias) && ok;
  ok = ModifyXMLStringElement(n, L"HeightCompensation", r.HeightCompensation) && ok;
  ok = ModifyXMLStringElement(n, L"LossStrategy", r.LossStrategy) && ok;
  ok = ModifyXMLDoubleElement(n, L"SearchTime", r.SearchTime) && ok;
  ok = ModifyXMLDoubleElement(n, L"HoldTime", r.HoldTime) && ok;
  return ModifyXMLboolElement(n, L"SynchronizeGPSClock", r.SynchronizeGPSClock) && ok;
}

bool CXMLMachineFile::RemoveRecord(const XMLSorvik&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::Sorvik, index, parent);
}

bool CXMLMachineFile::ExtractRecord(CString sensorName, XMLSorvik& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractInSensor(L"Sorvik", L"pzGPS", sensorName, r, index, parent);
}

bool CXMLMachineFile::ModifyRecord(CString sensorName, const XMLSorvik& r, int index, IXMLDOMNodePtr parent)
{
  return ModifyInSensor(L"Sorvik", L"pzGPS", sensorName, r, index, parent);
}

bool CXMLMachineFile::RemoveRecord(CString sensorName, const XMLSorvik& r, int index, IXMLDOMNodePtr parent)
{
  return RemoveInSensor(L"Sorvik", L"pzGPS", sensorName, r, index, parent);
}

// ---- XMLKorvelmMC by its total station's name (its plain forms stand with the receivers) ----

bool CXMLMachineFile::ExtractRecord(CString sensorName, XMLKorvelmMC& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractInSensor(L"KorvelmMC", L"TotalStation", sensorName, r, index, parent);
}

bool CXMLMachineFile::ModifyRecord(CString sensorName, const XMLKorvelmMC& r, int index, IXMLDOMNodePtr parent)
{
  return ModifyInSensor(L"KorvelmMC", L"TotalStation", sensorName, r, index, parent);
}

bool CXMLMachineFile::RemoveRecord(CString sensorName, const XMLKorvelmMC& r, int index, IXMLDOMNodePtr parent)
{
  return RemoveInSensor(L"KorvelmMC", L"TotalStation", sensorName, r, index, parent);
}

// ---- XMLTarvello ----

bool CXMLMachineFile::CreateRecord(const XMLTarvello& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  return BeginCreate(parent, L"Tarvello", L"CreateRecord (XMLTarvello)", n) &&
         AppendXMLDoubleElement(n, L"PosUpdateTriggerDistanceOverride", r.PosUpdateTriggerDistanceOverride) &&
         AppendXMLIntElement(n, L"PosUpdateMaxTimeIntervalOverride", r.PosUpdateMaxTimeIntervalOverride);
}

bool CXMLMachineFile::ExtractRecord(XMLTarvello& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Tarvello", L"XMLTarvello", L"Extract Record", index, n))
    return false;
  bool result =
      ExtractXMLDoubleElement(n, L"PosUpdateTriggerDistanceOverride", r.PosUpdateTriggerDistanceOverride);
  return ExtractXMLIntElement(n, L"PosUpdateMaxTimeIntervalOverride", r.PosUpdateMaxTimeIntervalOverride) &&
         result;
}

bool CXMLMachineFile::ModifyRecord(const XMLTarvello& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Tarvello", L"XMLTarvello", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  bool ok =
      ModifyXMLDoubleElement(n, L"PosUpdateTriggerDistanceOverride", r.PosUpdateTriggerDistanceOverride);
  ok = ModifyXMLIntElement(n, L"PosUpdateMaxTimeIntervalOverride", r.PosUpdateMaxTimeIntervalOverride) && ok;
  return RebuildIfNeeded(ok, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLTarvello&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::Tarvello, index, parent);
}
