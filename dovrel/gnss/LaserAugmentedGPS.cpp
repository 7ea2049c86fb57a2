// The laser-augmented receiver's own behaviour over the receiver base: the beam values of each
// epoch, the beam sensor's lines, the aiding and corner states shown on the status button, the
// cut/fill correction and the pzGPS record.
#include "dovrel/gnss/ReceiverVariants.h"

#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/gnss/LaserAugmentedDiagnosticsDlg.h"
#include "dovrel/laser/SorvikReceiverDlgs.h"
#include "dovrel/laser/SorvikTXSetupDlg.h"
#include "dovrel/laser/SorvikTransmittersDlg.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemvis/GPSButtonFamily.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "project/SorvikTransmitterParams.h"
#include "tessam/GeoLine.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "zentha/Ellipsoid.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr UINT kBeamAidedLogFlag = 0x100000;
constexpr WORD kBeamAidedFix = 0x20;
// The beam sensor's line: the check character covers its first 37 characters.
constexpr std::size_t kSorvikCheckedLength = 37;
// Inside the beam: within 5 m of the transmitter's height and a grade of at most 10 degrees
// (in radians) from it.
constexpr double kBeamHeightWindow = 5.0;
constexpr double kBeamGradeLimit = 0.17453292519943295;
constexpr DWORD kUploadPollMs = 10;

// Manual-reset, set while no upload is in progress (under CpzGPS::m_txUploadLock): the waits for
// the uploads' end block on it.
HANDLE UploadsIdleEvent()
{
  static const HANDLE idle = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
  return idle;
}

bool IsSet(double v)
{
  return v != JGPS_UnsetDouble;
}

double ReadDouble(const std::uint8_t* bytes)
{
  double v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

} // namespace

std::mutex CpzGPS::m_txUploadLock;
int CpzGPS::m_sorvikTxuploadInProgress = 0;

CpzGPS::CpzGPS(const CString& name, CXMLMachineFile& file, HANDLE changeEvent)
    : CGPS(name, file, changeEvent, &CpzGPS::CreateButton),
      m_pReceiverParams(std::make_unique<CSorvikReceiverParams>(name, file))
{
  if (CGNSSAntenna* antenna = PrimaryAntenna())
    m_pReceiverParams->m_dHeightOffset = antenna->VOffsetBase();
  XMLpzGPS record;
  if (file.ExtractRecord(name, record))
    m_gainSettings = record;
}

CpzGPS::~CpzGPS()
{
  StopUpdateThreads();
  CpzGPS::CloseComms();
  // A close while connecting leaves the connect thread to end by itself; it still calls this
  // receiver's functions, so it is ended and waited for before this part of it goes.
  StopThreads();
}

void CpzGPS::StopUpdateThreads()
{
  // Update threads give up at their next command once the closing and cancel flags are up.
  m_bClosing.store(true);
  m_bUserCancelled.store(true);
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(m_updateLock);
    threads.swap(m_updateThreads);
  }
  for (std::thread& t : threads)
    t.join();
}

CGPSElevationControlButton* CpzGPS::CreateButton(CRedUruvoformation* localization, CWnd* parent, UINT id)
{
  return new CpzGPSElevationControlButton(localization, parent, id);
}

void CpzGPS::BuildXML(CXMLMachineFile& file)
{
  CGPS::BuildXML(file);
  m_pReceiverParams->BuildXML(Name(), file);
  file.ModifyRecord(Name(), GainSettings());
}

void CpzGPS::UpdateParametersFromXML(CXMLMachineFile& file, bool& changed)
{
  CGPS::UpdateParametersFromXML(file, changed);
  if (m_pReceiverParams->UpdateParametersFromXML(Name(), file))
    UpdateSorvikConfiguration(false, true);
  XMLpzGPS record;
  if (file.ExtractRecord(Name(), record))
    SetGainSettings(record);
}

XMLpzGPS CpzGPS::GainSettings() const
{
  std::lock_guard lock(m_settingsLock);
  return m_gainSettings;
}

void CpzGPS::SetGainSettings(const XMLpzGPS& settings)
{
  std::lock_guard lock(m_settingsLock);
  m_gainSettings = settings;
}

std::string CpzGPS::SorvikPortPath() const
{
  return ReceiverPortPath(m_nSorvikPort.load());
}

void CpzGPS::SetSorvikPort(int port)
{
  if (m_pReceiverParams)
    m_pReceiverParams->m_nPort = port;
}

bool CpzGPS::OpenSensorComms(bool configure)
{
  JGPS_GetEncryptionKeyHandler("");
  m_bScramblingOn.store(false);
  return CGPS::OpenSensorComms(configure);
}

bool CpzGPS::CloseComms()
{
  // The beam sensor's port is left taking commands.
  if (Connected()) {
    std::lock_guard serial(m_beamCommandLock);
    Parameters().Set({SorvikPortPath()});
    SendJCommand(0x015, true);
  }
  return CGPS::CloseComms();
}

bool CpzGPS::SerialPortInUse(int port)
{
  return CGPS::SerialPortInUse(port) || port == m_nSorvikPort.load();
}

UINT CpzGPS::GetSetupMenuFlags()
{
  return CGPS::GetSetupMenuFlags() | 0x500000;
}

void CpzGPS::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  CGPS::GetDiagnosticPages(pages, sheet);
  m_pDiagnosticsPage = std::make_unique<CpzGPSDiagnosticsDlg>(this, sheet);
  pages.push_back(m_pDiagnosticsPage.get());
}

void CpzGPS::EndDiagnostics()
{
  CGPS::EndDiagnostics();
  m_pDiagnosticsPage.reset();
}

void CpzGPS::UpdateVeskLogFlags(UINT& flags)
{
  CGPS::UpdateVeskLogFlags(flags);
  if (PosFix() & kBeamAidedFix)
    flags |= kBeamAidedLogFlag;
}

void CpzGPS::EnhanceCutFill(double value, double& enhanced, double& raw)
{
  double a = JGPS_UnsetDouble;
  double b = JGPS_UnsetDouble;
  {
    std::lock_guard lock(m_beamLock);
    a = m_dHeightA;
    b = m_dHeightB;
  }
  if ((PosFix() & kBeamAidedFix) && IsSet(b)) {
    raw = value;
    enhanced = value + a - b;
  } else {
    raw = JGPS_UnsetDouble;
    enhanced = value;
  }
}

double CpzGPS::HeightA() const
{
  std::lock_guard lock(m_beamLock);
  return m_dHeightA;
}

double CpzGPS::HeightB() const
{
  std::lock_guard lock(m_beamLock);
  return m_dHeightB;
}

double CpzGPS::BeamAngle() const
{
  std::lock_guard lock(m_beamLock);
  return m_dBeamAngle;
}

geo_llh CpzGPS::TransmitterPosition() const
{
  std::lock_guard lock(m_beamLock);
  return m_transmitterPosition;
}

std::vector<CSorvikTransmitterParams> CpzGPS::ProjectStations() const
{
  CSiteParameters* site = CSiteParameters::Instance();
  if (!site || !site->m_pProject)
    return {};
  return site->m_pProject->SorvikStationData();
}

void CpzGPS::TellButton(const std::function<void(CpzGPSElevationControlButton&)>& call)
{
  std::lock_guard lock(ButtonLock());
  if (auto* button = dynamic_cast<CpzGPSElevationControlButton*>(StatusButton()))
    call(*button);
}

void CpzGPS::JGPS_GPSTimeHandler(const geo_llh&, const std::uint8_t* sorvik)
{
  if (!sorvik)
    return;
  const double a = ReadDouble(sorvik + 16);
  const double b = ReadDouble(sorvik + 24);
  const int code = sorvik[39];
  const double angle = ReadDouble(sorvik + 40);
  const int transmitter = sorvik[48];
  m_nCurrentTransmitter.store(transmitter);
  TellButton([transmitter](CpzGPSElevationControlButton& button) { button.UpdateSorvikTxID(transmitter); });

  geo_llh station{JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble};
  bool haveStation = false;
  if (transmitter >= 1 && transmitter <= 4) {
    const std::vector<CSorvikTransmitterParams> stations = ProjectStations();
    const int index = CSorvikTransmitterParams::TransmitterOnChannel(stations, static_cast<unsigned>(transmitter));
    if (index >= 0 && static_cast<std::size_t>(index) < stations.size()) {
      station = {stations[index].m_latitude, stations[index].m_longitude, stations[index].m_height};
      haveStation = true;
    }
  }
  std::lock_guard lock(m_beamLock);
  m_dHeightA = a;
  m_dHeightB = b;
  if (haveStation && !llh_equal(station, m_transmitterPosition)) {
    m_transmitterPosition = station;
    SetLocalized(m_transmitterPoint, station);
  }
  m_nBeamCode.store(code);
  m_dBeamAngle = IsSet(angle) ? angle * kDegreesToRadians : JGPS_UnsetDouble;
}

void CpzGPS::JGPS_WrappedDataHandler(char port, const std::uint8_t* data, std::size_t capacity, std::size_t length)
{
  if (BaseTakesPortData(port)) {
    CGPS::JGPS_WrappedDataHandler(port, data, capacity, length);
    return;
  }
  ReadAndDecodeSorvik(reinterpret_cast<const char*>(data), static_cast<int>(length));
}

bool CpzGPS::ReadAndDecodeSorvik(const char* text, int length)
{
  if (!text || length <= 0)
    return true;
  // The fields are read from a terminated copy: the line as passed need not end in a zero.
  char line[128];
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), sizeof line - 1);
  std::memcpy(line, text, n);
  line[n] = '\0';
  const std::uint8_t check =
      gps_JCheckSum(reinterpret_cast<const std::uint8_t*>(line), std::min(n, kSorvikCheckedLength));
  int degrees = 0, minutes = 0, tenths = 0, f4 = 0, f5 = 0, f6 = 0, f7 = 0, f8 = 0;
  char f9 = 0, given = 0;
  if (std::sscanf(line, "%d,%d,%d,%d,%d,%d,%d,%d,%c%c", &degrees, &minutes, &tenths, &f4, &f5, &f6, &f7, &f8, &f9,
                  &given) < 10) {
    Trace("CpzGPS::ReadAndDecodeSorvik sscanf failed\r\n");
    return true;
  }
  if (static_cast<std::uint8_t>(given) != check)
    return false;
  double angle = JGPS_UnsetDouble;
  if (degrees != 99) {
    const double seconds = tenths / 10.0;
    angle = (std::abs(degrees) + minutes / 60.0 + seconds / 3600.0) * kDegreesToRadians;
    if (line[0] == '-')
      angle = -angle;
  }
  std::lock_guard lock(PositionLock());
  std::lock_guard beam(m_beamLock);
  m_dBeamAngle = angle;
  return true;
}

void CpzGPS::JGPS_SorvikAiding(bool on)
{
  const bool previous = m_bPreviousAiding.exchange(on);
  if (!previous && on)
    Trace("CpzGPS::JGPS_SorvikAiding off->on\r\n");
  else if (previous && !on)
    Trace("CpzGPS::JGPS_SorvikAiding on->off\r\n");
  std::lock_guard lock(ButtonLock());
  if (auto* button = dynamic_cast<CpzGPSElevationControlButton*>(StatusButton()))
    button->UpdateSorvikActive(on);
  m_bSorvikOn.store(on);
}

void CpzGPS::JGPS_CornerOfTx(bool corner)
{
  std::lock_guard lock(ButtonLock());
  if (auto* button = dynamic_cast<CpzGPSElevationControlButton*>(StatusButton()))
    button->UpdateCornerOfTx(corner);
  m_bCornerOfSorvikTx.store(corner);
}

void CpzGPS::UpdateSorvikActive(bool active)
{
  TellButton([active](CpzGPSElevationControlButton& button) { button.UpdateSorvikActive(active); });
}

void CpzGPS::IncrementTxUploadCount()
{
  std::lock_guard lock(m_txUploadLock);
  ++m_sorvikTxuploadInProgress;
  ::ResetEvent(UploadsIdleEvent());
}

void CpzGPS::DecrementTxUploadCount()
{
  std::lock_guard lock(m_txUploadLock);
  if (m_sorvikTxuploadInProgress > 0)
    --m_sorvikTxuploadInProgress;
  if (m_sorvikTxuploadInProgress == 0)
    ::SetEvent(UploadsIdleEvent());
}

void CpzGPS::WaitForUploadsToEnd(DWORD poll)
{
  // A real wait, ended by the last upload's end or a close: a clock that tests set answers its
  // waits at once, and the loop would spin for as long as the upload runs.
  const HANDLE wake[] = {UploadsIdleEvent(), PauseEvent()};
  while (!TxUploadCountZero() && !ConnectAborted())
    ::WaitForMultipleObjects(2, wake, FALSE, poll);
}

bool CpzGPS::TxUploadCountZero()
{
  std::lock_guard lock(m_txUploadLock);
  return m_sorvikTxuploadInProgress == 0;
}

// --- Beam position, observations, project changes ---

void CpzGPS::SetLocalized(CGeoPoint& point, const geo_llh& position)
{
  if (CSiteParameters* site = CSiteParameters::Instance())
    if (jp_Calvoro::CStdTransform* localization = site->Localization())
      point.SetTransformation(*localization);
  point.SetWGS84(position);
  point.Northing(); // the grid form is worked out now, once
}

void CpzGPS::PositionChange10Hz()
{
  CGPS::PositionChange10Hz();
  if (!FastPositioningActive() || !(PosFix() & 0x02))
    return;
  geo_llh here{};
  CGPS::GetWGS84(here);
  bool inside = false;
  {
    std::lock_guard lock(m_beamLock);
    const double heightA = m_dHeightA;
    if (!IsSet(heightA) || !IsSet(m_transmitterPosition.height) ||
        std::fabs(heightA - m_transmitterPosition.height) > kBeamHeightWindow) {
      inside = false;
    } else {
      CGeoPoint machine;
      SetLocalized(machine, {here.lat, here.lon, heightA});
      CGeoLine line(m_transmitterPoint, machine);
      inside = std::fabs(line.GeoidGrade()) <= kBeamGradeLimit;
    }
  }
  TellButton([inside](CpzGPSElevationControlButton& button) { button.UpdateInsideSorvik(inside); });
}

bool CpzGPS::MakeObservation(SensorObservation& observation)
{
  const bool made = CGPS::MakeObservation(observation);
  observation.sensor = this;
  return made;
}

bool CpzGPS::StationPos(CGeoPoint& station)
{
  std::lock_guard lock(m_beamLock);
  station = m_transmitterPoint;
  return true;
}

void CpzGPS::ProjectChanged()
{
  UpdateSorvikConfiguration(true, true);
}

void CpzGPS::WaitForProjectChangeFinish()
{
  WaitForUploadsToEnd(kUploadPollMs);
}

void CpzGPS::SetAuxiliaryGPS(CGPS* auxiliary, bool slave, bool sharesCorrections, bool forwardsFix)
{
  CGPS::SetAuxiliaryGPS(auxiliary, slave, sharesCorrections, forwardsFix, false);
  if (!slave && m_pReceiverParams) {
    SynchroniseClockToEventMarker(false);
    if (auxiliary)
      auxiliary->SynchroniseClockToEventMarker(false);
  }
}

bool CpzGPS::StartElevationValveCalibrationUpper()
{
  SendJCommand(0x0B3);
  return CGPS::StartElevationValveCalibrationUpper();
}

bool CpzGPS::StartElevationValveCalibrationLower()
{
  SendJCommand(0x0B3);
  return CGPS::StartElevationValveCalibrationLower();
}

bool CpzGPS::StartElevationValveCalibration()
{
  SendJCommand(0x0B3);
  return CGPS::StartElevationValveCalibration();
}

bool CpzGPS::StopElevationValveCalibration()
{
  const bool stopped = CGPS::StopElevationValveCalibration();
  SendJCommand(0x0B2);
  return stopped;
}

bool CpzGPS::StartSlopeValveCalibrationUpper()
{
  SendJCommand(0x0B3);
  return CGPS::StartSlopeValveCalibrationUpper();
}

bool CpzGPS::StartSlopeValveCalibrationLower()
{
  SendJCommand(0x0B3);
  return CGPS::StartSlopeValveCalibrationLower();
}

bool CpzGPS::StartSlopeValveCalibration()
{
  SendJCommand(0x0B3);
  return CGPS::StartSlopeValveCalibration();
}

bool CpzGPS::StopSlopeValveCalibration()
{
  const bool stopped = CGPS::StopSlopeValveCalibration();
  SendJCommand(0x0B2);
  return stopped;
}
