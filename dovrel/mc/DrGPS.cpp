#include "dovrel/mc/DrGPS.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/RuntimeBinding.h"
#include "pemvis/GPSButtonFamily.h"
#include "runtime_client/Component.h"
#include "dovrel/mc/PortField.h"
#include "runtime_client/DataPorts.h"

#include <cmath>

namespace mc {

namespace {

// This class's "not fixed" trace lines in a row, shared by its instances in the process.
std::atomic<unsigned> s_deadReckoningNotFixed{0};

} // namespace

CDeadReckoningGPS::CDeadReckoningGPS(const CString& name, const CString& component, CXMLMachineFile& file,
                                     HANDLE changeEvent, ButtonFactory buttonFactory,
                                     AdjustmentDlgFactory adjustmentFactory, DeploymentManager* manager)
    : CGPS(name, component, file, changeEvent, std::move(buttonFactory), std::move(adjustmentFactory), manager),
      m_main(std::make_unique<CGPS>(L"Body Right", L"mainGps", file, nullptr, ButtonFactory{},
                                    AdjustmentDlgFactory{}, manager)),
      m_auxiliary(std::make_unique<CAuxGPS>(L"Body Left", L"auxGps", file, manager))
{
}

CDeadReckoningGPS::~CDeadReckoningGPS()
{
  // Its own close first: the two receivers it owns close with it.
  CloseAndEndThreads();
  m_auxiliary.reset();
  m_main.reset();
}

void CDeadReckoningGPS::SetAllRuntimeWaits(const RuntimeGPSWaits& waits)
{
  SetRuntimeWaits(waits);
  m_main->SetRuntimeWaits(waits);
  m_auxiliary->SetRuntimeWaits(waits);
}

void CDeadReckoningGPS::SetAllClocks(const CSensorClock* clock)
{
  SetClock(clock);
  m_main->SetClock(clock);
  m_auxiliary->SetClock(clock);
}

unsigned CDeadReckoningGPS::DeadReckoningNotFixedCount()
{
  return s_deadReckoningNotFixed.load();
}

bool CDeadReckoningGPS::OpenComponents()
{
  {
    std::lock_guard<std::mutex> hold(m_selectorLock);
    m_selector = Manager().GetComponent(kSelector);
  }
  Bind(WgsPositionBinding(), kSelector, "llhPositionOutput", &CGPS::ProcessWgsPositionUpdated);
  Bind(SatelliteBinding(), kSelector, "satelliteOutput", &CGPS::ProcessSatellitesUpdated);
  Bind(LocalPositionBinding(), kSelector, "positionOutput", &CGPS::ProcessPositionUpdated);
  return true;
}

bool CDeadReckoningGPS::IsConnected()
{
  // Each receiver's own connection counts as well as its component: a receiver whose connect
  // gave up runs no monitor, even when its component comes up a moment later, and a combined
  // position with one receiver unwatched would go on after that receiver was lost.
  if (!m_main->CommsConnected() || !m_auxiliary->CommsConnected() || !m_main->IsConnected() ||
      !m_auxiliary->IsConnected())
    return false;
  std::shared_ptr<McLib::Component> selector;
  {
    std::lock_guard<std::mutex> hold(m_selectorLock);
    selector = m_selector;
  }
  if (!selector)
    return false;
  selector->RefreshStatus();
  return selector->State() == McLib::ComponentState::Running;
}

CWinThread* CDeadReckoningGPS::BeginConnectThread()
{
  m_bUserCancelled.store(false);
  return CGPS::BeginConnectThread();
}

bool CDeadReckoningGPS::OpenSensorComms(bool flag)
{
  if (Closing())
    return false;
  // Each receiver's full sequence, one after the other on this thread; a receiver that fails
  // does not stop the others (the combined test then fails).
  m_main->ConnectOnThisThread();
  m_auxiliary->ConnectOnThisThread();
  if (Closing()) {
    // A close that came while a receiver connected closed it before it started: close them
    // again, so that none stays connected behind the closed sensor.
    m_main->CloseComms();
    m_auxiliary->CloseComms();
    return false;
  }
  return CGPS::OpenSensorComms(flag);
}

bool CDeadReckoningGPS::CloseComms()
{
  m_bUserCancelled.store(true);
  m_main->CloseComms();
  m_auxiliary->CloseComms();
  return CGPS::CloseComms();
}

void CDeadReckoningGPS::ProcessPositionUpdated()
{
  McLib::OutputPort* port = PortOf(LocalPositionBinding());
  if (!port || !port->HasData())
    return;
  RecordPositionTick();
  ULONGLONG timestamp = PortField<unsigned long long>(*port, "timestamp");
  // The selector's z is the elevation itself.
  const geo_nee position{PortField<double>(*port, "x"), PortField<double>(*port, "y"), PortField<double>(*port, "z")};
  const float horizontal = PortField<float>(*port, "h_rms");
  const float vertical = PortField<float>(*port, "v_rms");
  const auto solution = PortField<unsigned char>(*port, "status.solution");
  m_bSelectorValid.store(PortField<bool>(*port, "status.valid") && solution != 0);
  {
    // Lock order: this sensor's position lock, then the main receiver's (inside its accessors).
    std::lock_guard lock(PositionLock());
    StoreLinkValues(m_main->LinkCorrectionAge(), m_main->LinkQuality(), LinkCorrectionType());
  }
  RadioLinkMessage();
  ProcessPosition(timestamp, position, horizontal, vertical, solution);
}

void CDeadReckoningGPS::ProcessPosition(ULONGLONG& timestamp, const geo_nee& position, float horizontalRMS,
                                        float verticalRMS, std::uint8_t solution)
{
  UpdatePosFix(solution);
  const ULONGLONG stored = FollowTimeBack(timestamp);
  // A coordinate that is not a number or is infinite is no position, whatever the selector says.
  const bool finite =
      std::isfinite(position.north) && std::isfinite(position.east) && std::isfinite(position.elev);
  CString message;
  if (PositionDataValid(message, false) && finite)
    DeliverValid(timestamp, position, horizontalRMS, verticalRMS);
  else
    DeliverInvalid(timestamp, stored, s_deadReckoningNotFixed);
}

void CDeadReckoningGPS::ProcessWgsPositionUpdated()
{
  McLib::OutputPort* port = PortOf(WgsPositionBinding());
  if (!port || !port->HasData())
    return;
  const geo_llh position{PortField<double>(*port, "x"), PortField<double>(*port, "y"), PortField<double>(*port, "z")};
  const auto solution = PortField<unsigned char>(*port, "status.solution");
  {
    std::lock_guard lock(PositionLock());
    StoreWGS84(position, PosNumberOfSVs(), PosNumberOfGPSSVs(), PosNumberOfGLOSVs());
  }
  // Outside the position lock: setting the flags takes the button lock, inside which the
  // position lock is taken.
  UpdatePosFix(solution);
}

bool CDeadReckoningGPS::PositionDataValid(CString& message, bool precise)
{
  if (LocalizationMissing(message))
    return false;
  if (!CommsConnected())
    return false;
  const WORD fix = PosFix();
  if ((fix & 0x02) && (!precise || (fix & 0x10)))
    return m_bSelectorValid.load();
  message.LoadString(IDS_GPS_FIX);
  return false;
}

bool CDeadReckoningGPS::CheckAcceptablePositionQuality()
{
  return CommsConnected() && m_bSelectorValid.load() && (PosFix() & 0x10);
}

void CDeadReckoningGPS::UpdateHeadingValid(bool valid)
{
  WithStatusButton([valid](CGPSElevationControlButton& b) {
    if (auto* groomer = dynamic_cast<CSnowGroomerGPSButton*>(&b))
      groomer->UpdateHeadingInitialising(!valid);
  });
}

CSensorAdjustDlg* CDeadReckoningGPS::GetAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id)
{
  CSensorAdjustDlg* dialog =
      MakeAdjustmentDlg(m_main.get(), m_auxiliary.get(), m_main.get(), m_auxiliary.get(), implement, parent, id);
  m_main->SetPosElevationMask(PosElevationMask());
  m_main->KeepRoverGlonass(RoverGlonass());
  m_main->KeepReferenceStationManufacturer(ReferenceStationManufacturer());
  return dialog;
}

void CDeadReckoningGPS::EndSensorAdjust()
{
  // The adjust dialog gave the main receiver this sensor's elevation mask, GLONASS setting and
  // base-receiver maker; they come back here.
  StoreElevationMask(m_main->PosElevationMask());
  KeepRoverGlonass(m_main->RoverGlonass());
  KeepReferenceStationManufacturer(m_main->ReferenceStationManufacturer());
  CGPS::EndSensorAdjust();
}

void CDeadReckoningGPS::BuildXML(CXMLMachineFile& file)
{
  CGPS::BuildXML(file);
  m_auxiliary->BuildXML(file);
}

} // namespace mc
