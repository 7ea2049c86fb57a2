#include "dovrel/compass/TnrCompass.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/compass/CompassSentence.h"
#include "dovrel/sensor/SensorClock.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/Handle.h"
#include "platform/net/Serial.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// The module's configuration, in the order it is sent; the first is sent until acknowledged.
const char* const kConfiguration[] = {
    "@F29.2=0", "@F13.0=1", "@F13.1=1", "@F0.3=1", "@B14=%i", "@F2.2=0", "@F2.3=0",
    "@F2.4=0",  "@B3=2",    "@B4=2",    "@B5=2",   "@B15=7",  "@B7=0",   "@B8=0",
    "@B9=0",    "@BA=0",    "@BB=0",    "@BC=12",  "@BD=0",   "@B17=0",  "@F19.0=0",
};

std::string Command(const char* text)
{
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, text, 0);
  return buffer;
}

constexpr DWORD kReadSize = 100;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The tilt matrix of a reading: its rows are the levelled x and y axes and their normal; they are
// not made orthogonal.
C3MatrixTransform Level(float p, float q)
{
  const C3Vector x(1, 0, -p), y(0, 1, -q);
  return C3MatrixTransform::FromRows(x, y, x.Cross(y));
}

// The record's soft-iron children, row by row.
std::array<double*, 9> SoftIronFields(XMLTnrCompass& r)
{
  return {&r.SoftIronXX, &r.SoftIronXY, &r.SoftIronXZ, &r.SoftIronYX, &r.SoftIronYY,
          &r.SoftIronYZ, &r.SoftIronZX, &r.SoftIronZY, &r.SoftIronZZ};
}

} // namespace

CTnrCompass::CTnrCompass(CXMLMachineFile& file) : CTnrCompass(file, CSensorClock::System(), Waits{}) {}

CTnrCompass::CTnrCompass(CXMLMachineFile& file, const CSensorClock& clock, const Waits& waits)
    : m_clock(clock), m_waits(waits)
{
  m_stopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  XMLTnrCompass record;
  file.ExtractRecord(record, 0, nullptr);
  // The record's port and switch first: the update below then finds the link as recorded and
  // opens nothing.
  m_comPort.store(record.ComPortNum);
  StoreInUse(record.InUse);
  CTnrCompass::UpdateParametersFromXML(file);
  if (record.InUse)
    CCommsAbstractionLayer::CreateCommsObject(SerialRecord(), &m_transport);
}

CTnrCompass::~CTnrCompass()
{
  CTnrCompass::CloseComms();
  delete m_transport;
  ::CloseHandle(m_stopEvent);
}

CString CTnrCompass::Identifier() const
{
  return StaticIdentifier();
}

XMLComms CTnrCompass::SerialRecord() const
{
  XMLComms comms;
  comms.ConnectionType = L"Serial Cable";
  comms.ComPortNum = static_cast<BYTE>(m_comPort.load());
  comms.BaudRate = {};
  comms.BaudRate[0] = 19200;
  comms.BaudRateIndex = 0;
  comms.DataBits = 8;
  comms.StopBits = 0;
  comms.Parity = 0;
  return comms;
}

bool CTnrCompass::HasTransport() const
{
  return m_transport != nullptr;
}

bool CTnrCompass::TakingReading() const
{
  // Taken first: begun can only be ahead of it, so equal counts mean none was in progress when
  // the taken count was read.
  const unsigned long long taken = m_readingsTaken.load();
  return m_readingsBegun.load() != taken;
}

bool CTnrCompass::ThreadRuns() const
{
  return m_readThread.joinable();
}

bool CTnrCompass::OpenComms()
{
  m_stopRequested.store(false);
  ::ResetEvent(m_stopEvent);
  if (!m_transport)
    return false;
  if (m_waits.ReadGap != 0) {
    // Between bytes, per byte and for the whole read alike, and the port's own write limits.
    COMMTIMEOUTS timeOuts{};
    timeOuts.ReadIntervalTimeout = m_waits.ReadGap;
    timeOuts.ReadTotalTimeoutMultiplier = m_waits.ReadGap;
    timeOuts.ReadTotalTimeoutConstant = m_waits.ReadGap;
    timeOuts.WriteTotalTimeoutMultiplier = 2;
    timeOuts.WriteTotalTimeoutConstant = 5;
    m_transport->SetCommTimeOuts(timeOuts);
  }
  if (!m_transport->CommsOpen())
    return false;
  if (ThreadRuns())
    return true;
  m_readThread = std::thread([this] { ReadThread(); });
  return true;
}

bool CTnrCompass::CloseComms()
{
  m_stopRequested.store(true);
  ::SetEvent(m_stopEvent);
  if (m_transport)
    m_transport->CommsClose();
  if (m_readThread.joinable())
    m_readThread.join();
  // The last reading was the closed link's: the compass is offline until the next link reads one.
  m_hadReading.store(false);
  return true;
}

bool CTnrCompass::Pause(DWORD ms)
{
  if (Stopping())
    return false;
  m_clock.Wait(m_stopEvent, ms);
  return !Stopping();
}

bool CTnrCompass::SendCommand(const std::string& command)
{
  if (command.size() < 3)
    return false;
  const std::string line = FrameCompassCommand(command);
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (Stopping())
      return false;
    m_transport->PurgeTXRX();
    if (Stopping())
      return false;
    DWORD written = 0;
    if (!m_transport->WriteBytes(reinterpret_cast<const unsigned char*>(line.data()),
                                 static_cast<DWORD>(line.size()), &written)) {
      // A port that cannot be written to fails every attempt at once: pace the restarts.
      Pause(m_waits.AttemptPause);
      return false;
    }
    if (Stopping())
      return false;
    if (written == line.size()) {
      unsigned char buffer[kReadSize];
      DWORD read = 0;
      if (!m_transport->ReadBytes(buffer, kReadSize, &read, m_waits.ReadTimeout))
        read = 0;
      if (Stopping())
        return false;
      if (read > 0 && std::string(reinterpret_cast<char*>(buffer), read).find("@!00") != std::string::npos)
        return true;
    }
    if (!Pause(m_waits.AttemptPause))
      return false;
  }
  return false;
}

bool CTnrCompass::Configure()
{
  m_transport->PurgeTXRX();
  if (!SendCommand(Command(kConfiguration[0])))
    return false;
  bool all = true;
  for (std::size_t i = 1; i < std::size(kConfiguration); ++i) {
    if (Stopping())
      return false;
    all = SendCommand(Command(kConfiguration[i])) && all;
  }
  return all && !Stopping();
}

void CTnrCompass::ReadThread()
{
  while (!Stopping()) {
    if (Configure()) {
      Stream();
      return;
    }
  }
}

void CTnrCompass::Stream()
{
  m_streaming.store(true);
  struct Leaving {
    std::atomic<bool>& streaming;
    ~Leaving() { streaming.store(false); }
  } leaving{m_streaming};
  CompassLineReader lines;
  while (!Stopping()) {
    if (!InUse() || !Enabled()) {
      Pause(m_waits.IdlePause);
      continue;
    }
    unsigned char bytes[kReadSize];
    DWORD read = 0;
    if (!m_transport->ReadBytes(bytes, kReadSize, &read, m_waits.ReadTimeout)) {
      // A failed port fails at once: do not spin on it.
      Pause(m_waits.IdlePause);
      continue;
    }
    if (Stopping())
      return;
    for (const std::string& line : lines.Take(std::string_view(reinterpret_cast<const char*>(bytes), read)))
      ProcessNmeaString(line);
  }
}

void CTnrCompass::ProcessNmeaString(const std::string& line)
{
  if (line.empty() || !InUse() || !Enabled())
    return;
  CompassReading reading;
  if (!ParseCompassSentence(line, reading))
    return;
  CalibrateData(reading.pitchSlope, reading.rollSlope, reading.magX, reading.magY, reading.magZ);
}

void CTnrCompass::CalibrateData(const double& pitchSlope, const double& rollSlope, const double& x,
                                const double& y, const double& z)
{
  m_readingsBegun.fetch_add(1);
  struct Taken {
    std::atomic<unsigned long long>& count;
    ~Taken() { count.fetch_add(1); }
  } taken{m_readingsTaken};
  const C3Vector raw(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  C3Vector corrected;
  {
    CSingleLock lock(&m_dataLock, TRUE);
    corrected = m_softIron * (raw + m_hardIron);
  }
  const C3MatrixTransform level = Level(static_cast<float>(pitchSlope), static_cast<float>(rollSlope));
  C3Vector h = level * corrected;
  h.z = 0;
  const float r = h.Length();
  // A component beyond a float, or one whose square is, gives the levelled field no length: such
  // a reading has no heading (NaN, or a quarter turn off) and is not taken.
  if (!std::isfinite(r))
    return;
  float heading = 0;
  if (r != 0) {
    const float a = std::acos(h.x / r);
    heading = h.y > 0 ? a : static_cast<float>(kTwoPi) - a;
  }
  heading = MathUtilities::WrapAngle(heading);

  {
    CSingleLock lock(&m_dataLock, TRUE);
    m_pitchSlope = pitchSlope;
    m_rollSlope = rollSlope;
    m_magX = x;
    m_magY = y;
    m_magZ = z;
  }
  const bool changed = ExchangeRawHeading(static_cast<double>(heading));
  m_lastDataTick.store(m_clock.TickCount());
  m_hadReading.store(true);
  if (changed && InUse() && Enabled())
    if (HANDLE event = ChangeEvent())
      ::SetEvent(event);

  CalibrationStep(level, raw);
}

void CTnrCompass::CalibrationStep(const C3MatrixTransform& level, const C3Vector& raw)
{
  CSingleLock lock(&m_dataLock, TRUE);
  if (!Calibrating())
    return;
  const C3Vector s = level * raw;
  if ((s - m_lastSample).Length() > 10) {
    m_samplesX.push_back(s.x);
    m_samplesY.push_back(s.y);
    m_lastSample = s;
  }
  if (m_samplesX.empty() || m_samplesY.empty())
    return;
  const C3Vector first(static_cast<float>(m_samplesX[0]), static_cast<float>(m_samplesY[0]), s.z);
  const float fromFirst = (s - first).Length();
  const bool full = m_samplesX.size() > 1000;
  if (m_calibrationState == 1) {
    if (fromFirst > 400 || full)
      m_calibrationState = 2;
    return;
  }
  if (m_calibrationState != 2 || !(fromFirst < 200 || full))
    return;
  // The calibration ends here whether or not the fit holds; a failed one keeps the corrections.
  m_calibrationState = 0;
  try {
    const MathUtilities::EllipseParameters p = MathUtilities::FitEllipse(m_samplesX, m_samplesY);
    // A conic whose semi-axes are not both positive and finite is no ellipse: it would turn the
    // headings over instead of correcting them.
    if (!(std::isfinite(p.centreX) && std::isfinite(p.centreY) && std::isfinite(p.radiusX) &&
          std::isfinite(p.radiusY) && p.radiusX > 0 && p.radiusY > 0))
      return;
    m_hardIron = CalcHardIronParameters(p, 0, 0);
    m_softIron = CalcSoftIronParameters(p);
  } catch (const MathUtilities::EllipseFittingException&) {
  }
}

C3Vector CTnrCompass::CalcHardIronParameters(const MathUtilities::EllipseParameters& p, float a, float b)
{
  return {-p.centreX, -p.centreY, a - b};
}

C3MatrixTransform CTnrCompass::CalcSoftIronParameters(const MathUtilities::EllipseParameters& p)
{
  return MathUtilities::SoftIronTransform(p);
}

void CTnrCompass::StartCalibration()
{
  CSingleLock lock(&m_dataLock, TRUE);
  if (m_calibrationState != 0)
    return;
  m_samplesX.clear();
  m_samplesY.clear();
  m_calibrationState = 1;
}

void CTnrCompass::StopCalibration()
{
  CSingleLock lock(&m_dataLock, TRUE);
  m_calibrationState = 0;
}

bool CTnrCompass::Calibrating() const
{
  CSingleLock lock(&m_dataLock, TRUE);
  return m_calibrationState != 0;
}

int CTnrCompass::CalibrationState() const
{
  return Locked([this] { return m_calibrationState; });
}

std::size_t CTnrCompass::SampleCount() const
{
  return Locked([this] { return m_samplesX.size(); });
}

C3Vector CTnrCompass::HardIronOffset() const
{
  return Locked([this] { return m_hardIron; });
}

C3MatrixTransform CTnrCompass::SoftIronMatrix() const
{
  return Locked([this] { return m_softIron; });
}

bool CTnrCompass::Online() const
{
  return m_hadReading.load() && m_clock.TickCount() - m_lastDataTick.load() < m_waits.OfflineAfter;
}

double CTnrCompass::GetPitch() const
{
  return Locked([this] { return std::atan(m_pitchSlope); });
}

double CTnrCompass::GetRoll() const
{
  return Locked([this] { return std::atan(m_rollSlope); });
}

double CTnrCompass::GetMagX() const
{
  return Locked([this] { return m_magX; });
}

double CTnrCompass::GetMagY() const
{
  return Locked([this] { return m_magY; });
}

void CTnrCompass::BuildXML(CXMLMachineFile& file)
{
  XMLTnrCompass record;
  file.ExtractRecord(record, 0, nullptr);
  {
    CSingleLock lock(&m_dataLock, TRUE);
    record.HardIronOffsetX = m_hardIron.x;
    record.HardIronOffsetY = m_hardIron.y;
    record.HardIronOffsetZ = m_hardIron.z;
    const std::array<double*, 9> soft = SoftIronFields(record);
    for (std::size_t i = 0; i < 9; ++i)
      *soft[i] = m_softIron.m[i];
  }
  record.MagGain = m_magGain.load();
  record.Type = m_type;
  record.ComPortNum = m_comPort.load();
  record.InUse = InUse();
  record.Enabled = EnabledByUser();
  if (file.ModifyRecord(record, 0, nullptr))
    return;
  while (file.RemoveRecord(record, 0, nullptr)) {
  }
  file.CreateRecord(record, nullptr);
}

void CTnrCompass::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLTnrCompass record;
  file.ExtractRecord(record, 0, nullptr);
  {
    CSingleLock lock(&m_dataLock, TRUE);
    m_hardIron =
        C3Vector(static_cast<float>(record.HardIronOffsetX), static_cast<float>(record.HardIronOffsetY),
                 static_cast<float>(record.HardIronOffsetZ));
    const std::array<double*, 9> soft = SoftIronFields(record);
    for (std::size_t i = 0; i < 9; ++i)
      m_softIron.m[i] = static_cast<float>(*soft[i]);
  }
  m_magGain.store(record.MagGain);
  m_type = record.Type;
  const int previousPort = m_comPort.exchange(record.ComPortNum);
  const bool wasInUse = InUse();
  StoreInUse(record.InUse);
  StoreEnabledByUser(record.Enabled);
  // The link follows the port and the in-use switch: switched on, the compass opens (a compass
  // made while not in use has no transport yet); switched off, it lets its port go.
  if (record.ComPortNum == previousPort && record.InUse == wasInUse)
    return;
  // The read thread uses the transport: it is stopped before the transport changes, also when
  // the compass is no longer in use.
  if (record.InUse || ThreadRuns())
    CloseComms();
  bool reopen = false;
  CCommsAbstractionLayer::ChangeCommsObject(SerialRecord(), &m_transport, reopen);
  if (record.InUse)
    OpenComms();
}
