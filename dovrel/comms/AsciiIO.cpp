#include "dovrel/comms/AsciiIO.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/sensor/SensorClock.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "platform/base/Sync.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPoint.h"
#include "zentha/GeoTypes.h"

#include <algorithm>

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// The send thread's first wait.
constexpr DWORD kFirstWaitMs = 50;

// The second point's identifiers: as the record stores them, and as the device works with them.
constexpr std::pair<const wchar_t*, const wchar_t*> kSecondPointNames[] = {
    {L"NORTHING2", L"N2ORTHING"},
    {L"EASTING2", L"E2ASTING"},
    {L"ELEVATION2", L"E2LEVATION"},
};

template <class T> CString Formatted(const wchar_t* format, T value)
{
  CString text;
  text.Format(format, value);
  return text;
}

CString Number(double value)
{
  return Formatted(L"%0.3f", value);
}

CString OneDecimal(double value)
{
  return Formatted(L"%0.1f", value);
}

CString Degrees(double radians)
{
  return OneDecimal(radians / kRadiansPerDegree);
}

CString Integer(int value)
{
  return Formatted(L"%i", value);
}

CString Character(char c)
{
  return Formatted(L"%c", static_cast<wchar_t>(static_cast<unsigned char>(c)));
}

CString NineDecimals(double value)
{
  return Formatted(L"%0.9f", value);
}

// A grid distance in the user's horizontal or vertical units (metres when there are none).
CString HDistance(double metres)
{
  const CQuantityUnits* units = CQuantityUnits::Instance();
  return Number(units ? units->MetresToHDistance(metres) : metres);
}

CString VDistance(double metres)
{
  const CQuantityUnits* units = CQuantityUnits::Instance();
  return Number(units ? units->MetresToVDistance(metres) : metres);
}

CString Text(const wchar_t* text)
{
  return text ? CString(text) : CString();
}

// One byte per character: the low byte of each wide character.
std::string LowBytes(const CString& text)
{
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.GetLength()));
  for (int i = 0; i < text.GetLength(); ++i)
    bytes.push_back(static_cast<char>(static_cast<unsigned>(text[i]) & 0xFF));
  return bytes;
}

// The record's spelling turned into the working one (toWorking) or back.
CString SecondPointNames(CString text, bool toWorking)
{
  for (const auto& [stored, working] : kSecondPointNames) {
    if (toWorking)
      text.Replace(stored, working);
    else
      text.Replace(working, stored);
  }
  return text;
}

bool KnownConnectionType(const CString& type)
{
  for (const wchar_t* prefix : {L"Serial", L"Bluetooth", L"TCP", L"UDP"}) {
    const int length = static_cast<int>(wcslen(prefix));
    if (type.Left(length) == prefix)
      return true;
  }
  return false;
}

} // namespace

CAsciiIO::CAsciiIO(CXMLMachineFile& file, const CSensorClock* clock)
    : m_clock(clock ? clock : &CSensorClock::System())
{
  // Made first: a record that asks to reopen the transport needs it.
  m_stopEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  UpdateParametersFromXML(file);
}

CAsciiIO::~CAsciiIO()
{
  CloseComms();
  {
    std::lock_guard<std::mutex> hold(m_transportLock);
    delete m_pComms;
    m_pComms = nullptr;
  }
  if (m_stopEvent)
    ::CloseHandle(m_stopEvent);
}

CString CAsciiIO::Identifier() const
{
  return StaticIdentifier();
}

UINT CAsciiIO::StringID() const
{
  return kStringID;
}

// --- Opening and closing ---

bool CAsciiIO::OpenComms()
{
  std::lock_guard<std::mutex> open(m_openLock);
  if (m_open)
    return true;
  {
    std::lock_guard<std::mutex> hold(m_transportLock);
    if (!m_pComms || !m_pComms->CommsOpen())
      return true;
  }
  m_open = true;
  m_stop.store(false);
  ::ResetEvent(m_stopEvent);
  m_sendThread = std::thread([this] { SendThread(); });
  SetControlCommsState(COMMS_CONNECTED);
  return true;
}

bool CAsciiIO::CloseComms()
{
  std::lock_guard<std::mutex> open(m_openLock);
  StopSendThread();
  {
    std::lock_guard<std::mutex> hold(m_transportLock);
    if (m_pComms)
      m_pComms->CommsClose();
  }
  m_open = false;
  SetControlCommsState(COMMS_DISCONNECTED);
  return true;
}

void CAsciiIO::StopSendThread()
{
  m_stop.store(true);
  if (m_stopEvent)
    ::SetEvent(m_stopEvent);
  if (m_sendThread.joinable())
    m_sendThread.join();
}

// --- The machine file ---

void CAsciiIO::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLAsciiIO record;
  record.Comms.ConnectionType = L"Serial Cable";
  if (!file.ExtractRecord(record, 0, nullptr))
    return;
  if (!KnownConnectionType(record.Comms.ConnectionType))
    return;
  bool reopen = false;
  {
    // The send thread writes under this lock, so it never writes to a transport being replaced.
    std::lock_guard<std::mutex> hold(m_transportLock);
    CCommsAbstractionLayer::ChangeCommsObject(record.Comms, &m_pComms, reopen);
  }
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!record.Format.IsEmpty()) {
      m_format = record.Format;
      m_identifiers = record.Identifier;
      // The list names the second point as the template will after the renaming below.
      for (CString& identifier : m_identifiers)
        identifier = SecondPointNames(identifier, true);
    }
    m_format.Replace(L"<<CR>>", L"\r");
    m_format.Replace(L"<<LF>>", L"\n");
    m_format = SecondPointNames(m_format, true);
    SetIdleLocked();
  }
  m_sendRate.store(record.Rate);
  m_slowRate.store(record.RateWithoutMovement);
  m_slowDistance.store(record.Movement);
  m_invertRoll.store(record.InvertRoll);
  if (reopen) {
    CloseComms();
    OpenComms();
  }
}

void CAsciiIO::BuildXML(CXMLMachineFile& file)
{
  XMLAsciiIO record;
  {
    std::lock_guard<std::mutex> hold(m_transportLock);
    if (!m_pComms)
      return;
    record.Comms = m_pComms->GetParameters();
  }
  {
    std::lock_guard<std::mutex> hold(m_lock);
    CString format = SecondPointNames(m_format, false);
    format.Replace(L"\r", L"<<CR>>");
    format.Replace(L"\n", L"<<LF>>");
    record.Format = format;
    for (const CString& identifier : m_identifiers)
      record.Identifier.push_back(SecondPointNames(identifier, false));
  }
  record.Rate = m_sendRate.load();
  record.RateWithoutMovement = m_slowRate.load();
  record.Movement = m_slowDistance.load();
  record.InvertRoll = m_invertRoll.load();
  if (file.ModifyRecord(record, 0, nullptr))
    return;
  while (file.RemoveRecord(record, 0, nullptr)) {
  }
  file.CreateRecord(record, nullptr);
}

// --- The template ---

void CAsciiIO::SetFormatString(const CString& format, const std::vector<CString>& identifiers)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_format = format;
  m_identifiers = identifiers;
  SetIdleLocked();
}

void CAsciiIO::SetDefaultFormatString(const CString& format, const std::vector<CString>& identifiers)
{
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_format.IsEmpty())
    return;
  m_format = format;
  m_identifiers = identifiers;
  SetIdleLocked();
}

CString CAsciiIO::FormatString()
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_format;
}

std::vector<CString> CAsciiIO::GetDataIdentifiers()
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_identifiers;
}

CString CAsciiIO::WorkingRecord()
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_record;
}

std::string CAsciiIO::IdleText()
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_idle;
}

void CAsciiIO::SetSendRate(DWORD ms)
{
  m_sendRate.store(ms);
}

void CAsciiIO::SetSlowRate(DWORD ms, double metres)
{
  m_slowRate.store(ms);
  m_slowDistance.store(metres);
}

void CAsciiIO::SetIdleLocked()
{
  CString idle = m_format;
  for (const CString& identifier : m_identifiers)
    if (!identifier.IsEmpty())
      idle.Replace(identifier, L"");
  m_idle = LowBytes(idle);
  if (m_idle.size() > kPacketSpace)
    m_idle.clear(); // never cut: an idle text that does not fit is not sent
}

bool CAsciiIO::AllFilledLocked() const
{
  // An empty identifier stands nowhere in a line; it never holds the packet back.
  for (const CString& identifier : m_identifiers)
    if (!identifier.IsEmpty() && FindUnfilledLocked(identifier, 0) >= 0)
      return false;
  return true;
}

void CAsciiIO::MakePacketLocked()
{
  std::string bytes = LowBytes(m_record);
  if (bytes.size() <= kPacketSpace) {
    m_packet = std::move(bytes);
    m_packetReady = !m_packet.empty();
  }
  m_record = m_format;
  m_filled.assign(static_cast<std::size_t>(m_record.GetLength()), false);
}

int CAsciiIO::FindUnfilledLocked(const CString& identifier, int start) const
{
  const int length = identifier.GetLength();
  for (int at = m_record.Find(identifier, start); at >= 0; at = m_record.Find(identifier, at + 1)) {
    const auto first = m_filled.begin() + at;
    if (std::none_of(first, first + length, [](bool filled) { return filled; }))
      return at;
  }
  return -1;
}

void CAsciiIO::ReplaceLocked(const CString& identifier, const CString& value)
{
  const int length = identifier.GetLength();
  if (length == 0)
    return;
  for (int at = FindUnfilledLocked(identifier, 0); at >= 0;
       at = FindUnfilledLocked(identifier, at + value.GetLength())) {
    m_record = m_record.Left(at) + value + m_record.Mid(at + length);
    const auto first = m_filled.erase(m_filled.begin() + at, m_filled.begin() + at + length);
    m_filled.insert(first, static_cast<std::size_t>(value.GetLength()), true);
  }
}

std::string CAsciiIO::TakePacket()
{
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_packetReady) {
    m_packetReady = false;
    return m_packet;
  }
  return m_idle;
}

// --- Filling the line ---

void CAsciiIO::Fill(std::initializer_list<std::pair<const wchar_t*, CString>> values)
{
  std::lock_guard<std::mutex> hold(m_lock);
  for (const auto& [identifier, value] : values)
    ReplaceLocked(identifier, value);
}

void CAsciiIO::KeepLastPosition(double easting, double northing, double elevation)
{
  std::lock_guard<std::mutex> hold(m_lock);
  KeepLastPositionLocked(easting, northing, elevation);
}

void CAsciiIO::KeepLastPositionLocked(double easting, double northing, double elevation)
{
  m_lastPosition[0] = easting;
  m_lastPosition[1] = northing;
  m_lastPosition[2] = elevation;
}

CString CAsciiIO::Timestamp() const
{
  const SYSTEMTIME now = m_clock->UtcTime();
  CString text;
  text.Format(L"%02d%02d%02d.%03d", static_cast<int>(now.wHour), static_cast<int>(now.wMinute),
              static_cast<int>(now.wSecond), static_cast<int>(now.wMilliseconds));
  return text;
}

void CAsciiIO::SetPosition(CGeoPoint& point, double horizontalPrecision, double verticalPrecision, char quality,
                           char propel)
{
  const double easting = point.Easting();
  const double northing = point.Northing();
  const double elevation = point.Elevation();
  Fill({
      {L"TIMESTAMP", Timestamp()},
      {L"EASTING", HDistance(easting)},
      {L"NORTHING", HDistance(northing)},
      {L"ELEVATION", VDistance(elevation)},
      {L"LATITUDE", NineDecimals(point.WGS84Lat() / kRadiansPerDegree)},
      {L"LONGITUDE", NineDecimals(point.WGS84Lon() / kRadiansPerDegree)},
      {L"HEIGHT", Number(point.WGS84Hgt())},
      {L"HRMS", Number(horizontalPrecision)},
      {L"VRMS", Number(verticalPrecision)},
      {L"QUALITYFACTOR", Character(quality)},
      {L"PROPEL", Character(propel)},
  });
  KeepLastPosition(easting, northing, elevation);
}

void CAsciiIO::SetPosition2(CGeoPoint& point)
{
  Fill({
      {L"E2ASTING", HDistance(point.Easting())},
      {L"N2ORTHING", HDistance(point.Northing())},
      {L"E2LEVATION", VDistance(point.Elevation())},
  });
}

void CAsciiIO::SetTarget(const wchar_t* point, const wchar_t* surface, const wchar_t* alignment,
                         const wchar_t* pattern, double depth)
{
  Fill({
      {L"TARGETPT", Text(point)},
      {L"TARGETSURFACE", Text(surface)},
      {L"TARGETALIGNMENT", Text(alignment)},
      {L"TARGETPATTERN", Text(pattern)},
      {L"TARGETDEPTH", Number(depth)},
  });
}

void CAsciiIO::Attitude(CGeo7PTrans& attitude, const wchar_t* heading, const wchar_t* pitch, const wchar_t* roll)
{
  // An attitude transform turns by the pitch about x, the roll about y and the heading about z.
  const double r = attitude.RotY();
  Fill({
      {heading, Degrees(attitude.RotZ())},
      {pitch, Degrees(-attitude.RotX())},
      {roll, Degrees(m_invertRoll.load() ? -r : r)},
  });
}

void CAsciiIO::SetBodyAttitude(CGeo7PTrans& attitude, double slew)
{
  Attitude(attitude, L"BODYHEADING", L"BODYPITCH", L"BODYROLL");
  Fill({{L"BODYSLEW", slew == GEO_UNSET ? CString() : Degrees(slew)}});
}

void CAsciiIO::SetImplementAttitude(CGeo7PTrans& attitude)
{
  Attitude(attitude, L"IMPLHEADING", L"IMPLPITCH", L"IMPLROLL");
}

void CAsciiIO::SetImplementOffsets(double dx, double dy, double dz)
{
  Fill({{L"IMPLDX", Number(dx)}, {L"IMPLDY", Number(dy)}, {L"IMPLDZ", Number(dz)}});
}

void CAsciiIO::SetRadioLinkInfo(int age, double quality)
{
  Fill({{L"CORRAGE", Integer(age)}, {L"CORRQUAL", OneDecimal(quality)}});
}

void CAsciiIO::SetComponentArmAttitude(std::vector<CGeo7PTrans> arms)
{
  const wchar_t* names[] = {L"ARM1PITCH", L"ARM2PITCH", L"ARM3PITCH"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    CString value;
    if (i < arms.size())
      value = Degrees(-arms[i].RotX());
    Fill({{names[i], value}});
  }
}

void CAsciiIO::SetPowerGISData(double cutFill, double northing, double easting, double elevation, char quality,
                               bool withinAsBuilt, int correctionAge, double correctionQuality)
{
  FillPowerGISLine(cutFill, northing, easting, elevation, quality, withinAsBuilt, correctionAge, correctionQuality);
}

void CAsciiIO::SetPowerGISData(double cutFill, double cutFill2, double northing, double easting, double elevation,
                               double northing2, double easting2, double elevation2, char quality,
                               bool withinAsBuilt, int correctionAge, double correctionQuality)
{
  // The second point's and second cut/fill's identifiers share no text with the others', so
  // filling them first gives the same line.
  Fill({
      {L"N2ORTHING", Number(northing2)},
      {L"E2ASTING", Number(easting2)},
      {L"E2LEVATION", Number(elevation2)},
      {L"C2UTFILLDESIGN", Number(cutFill2)},
  });
  FillPowerGISLine(cutFill, northing, easting, elevation, quality, withinAsBuilt, correctionAge, correctionQuality);
}

void CAsciiIO::FillPowerGISLine(double cutFill, double northing, double easting, double elevation, char quality,
                                bool withinAsBuilt, int correctionAge, double correctionQuality)
{
  Fill({
      {L"TIMESTAMP", Timestamp()},
      {L"NORTHING", Number(northing)},
      {L"EASTING", Number(easting)},
      {L"ELEVATION", Number(elevation)},
      {L"QUALITYFACTOR", Character(quality)},
      {L"CUTFILLDESIGN", Number(cutFill)},
      {L"WITHINASBUILT", withinAsBuilt ? L"Y" : L"N"},
      {L"CORRAGE", Integer(correctionAge)},
      {L"CORRQUAL", OneDecimal(correctionQuality)},
  });
  std::lock_guard<std::mutex> hold(m_lock);
  KeepLastPositionLocked(easting, northing, elevation);
  MakePacketLocked();
}

void CAsciiIO::SetData(const CString& identifier, const CString& value)
{
  std::lock_guard<std::mutex> hold(m_lock);
  if (!identifier.IsEmpty())
    ReplaceLocked(identifier, value);
  if (AllFilledLocked())
    MakePacketLocked();
}

bool CAsciiIO::SendPacket()
{
  std::lock_guard<std::mutex> hold(m_lock);
  if (!AllFilledLocked())
    return false;
  MakePacketLocked();
  return true;
}

void CAsciiIO::NewRxPacket(const unsigned char*, int) {}

// --- The send thread ---

void CAsciiIO::SendThread()
{
  DWORD wait = kFirstWaitMs;
  DWORD accumulated = 0;
  CGeoPoint sentAt(0.0, 0.0, 0.0);
  for (;;) {
    if (m_clock->Wait(m_stopEvent, wait) != WAIT_TIMEOUT || m_stop.load())
      return;
    const DWORD start = m_clock->TickCount();
    const DWORD period = m_sendRate.load();
    const DWORD slow = m_slowRate.load();
    bool send = true;
    if (slow != 0) {
      accumulated += period;
      CGeoPoint now;
      {
        std::lock_guard<std::mutex> hold(m_lock);
        now.SetGrid(m_lastPosition[1], m_lastPosition[0], m_lastPosition[2]);
      }
      send = accumulated >= slow || CGeoLine(sentAt, now).GridSlopeDistance() >= m_slowDistance.load();
      if (send)
        sentAt = now;
    }
    if (send) {
      const std::string bytes = TakePacket();
      if (!bytes.empty()) {
        std::lock_guard<std::mutex> hold(m_transportLock);
        if (m_pComms) {
          DWORD written = 0;
          m_pComms->WriteBytes(reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<DWORD>(bytes.size()), &written);
        }
      }
      accumulated = 0;
    }
    const DWORD took = m_clock->TickCount() - start;
    wait = took < period ? std::max<DWORD>(period - took, 1) : 1;
  }
}
