/*
 * Runs a total station as a position sensor: it opens and closes the link, keeps the station
 * point, target and settings, turns angles and distances into grid coordinates, and passes state
 * on to the elevation button and the dialogs. OpenSensorComms opens the transport, starts the read
 * and event threads, pings the instrument and then exchanges its set-up; CloseComms raises the
 * cancel flag, closes the link and only then joins the threads. Separate locks guard the station
 * and target, the track measurement, the current position, the event list, the thread slots, the
 * button and the transport, and values are copied out so that a lock is held briefly.
 */
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/totalstation/TSElevationAdjustDlg.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/comms/SerialComms.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/totalstation/KorvelmMCRadioDlg.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "dovrel/totalstation/TotalstationStatusDlg.h"
#include "morvath/StdTransform.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "pemvis/TSElevationControlButton.h"
#include "platform/base/Thread.h"
#include "platform/gui/WinUser.h"
#include "platform/mfc/WinThread.h"
#include "project/SiteParameters.h"
#include "sabrel/LogFile.h"
#include "tessam/GeoLine.h"
#include "zentha/Geodesy.h"

#include <numbers>

namespace {

// The station whose OpenSensorComms runs on this thread: its CloseComms must not wait for the
// connect thread it runs on.
thread_local const CTotalStation* tl_opening = nullptr;

// Marks a station as opening on this thread for as long as the scope lives. The earlier mark is
// put back at the end, so an opening nested in another leaves the outer one marked.
struct OpeningScope {
  explicit OpeningScope(const CTotalStation* station) : previous(tl_opening) { tl_opening = station; }
  ~OpeningScope() { tl_opening = previous; }
  const CTotalStation* previous;
};

// Auto-reset, unnamed and not signalled at the start: one wait uses up the signal, so an event has
// to be set again for a second waiter.
HANDLE NewAutoResetEvent()
{
  return ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

// An exact comparison is right here because GEO_UNSET is a marker that is assigned, not a result
// of arithmetic.
bool Unset(double v)
{
  return v == GEO_UNSET;
}

} // namespace

// --- Construction ---

CTotalStation::CTotalStation(CString name, CXMLMachineFile& file, void* wakeEvent)
    : CPositionSensor(name, file, wakeEvent)
{
  m_pConnectDlg = new CConnectingToTSDlg(m_bUserCancelled, nullptr, 0);
  m_nDisplayDistanceUnit.store(CQuantityUnits::Instance()->HorizontalDistance());
  CreateEvents();
  // EventLoop goes by position in this list: 0 ends it, 1 reloads the list, 2 is the battery and 3
  // the tilt. Events from AddEvent follow from 4 on, so this order must stay, and the handles must
  // have been created before they are copied here.
  m_events = {m_hStopEvent, m_hListChangedEvent, m_hBatteryLowEvent, m_hOverTiltedEvent};

  // The assignments below override what the file gives for these settings. They are the fallback
  // for a station without a record of its own: serial cable, port 1, 115200 baud, 8 data bits.
  // UpdateParametersFromXML replaces them when it finds the station's record.
  file.ExtractRecord(m_comms);
  m_comms.ConnectionType = L"Serial Cable";
  m_comms.ComPortNum = 1;
  m_comms.BaudRateIndex = 0;
  m_comms.DataBits = 8;
  m_comms.StopBits = 0;
  m_comms.Parity = 0;
  m_comms.UseRTS = false;
  m_comms.BaudRate = {};
  m_comms.BaudRate[0] = 115200;

  bool changed = false;
  UpdateParametersFromXML(file, changed);
  // Needed for a station without a record: UpdateParametersFromXML then returns before it gets to
  // the transport.
  CCommsAbstractionLayer::ChangeCommsObject(m_comms, &m_pComms, changed);
}

void CTotalStation::CreateEvents()
{
  for (HANDLE* event : {&m_hReplyEvent, &m_hAckEvent, &m_hNakEvent, &m_hWaitEvent, &m_hReadEndedEvent, &m_hStopEvent,
                        &m_hListChangedEvent, &m_hBatteryLowEvent, &m_hOverTiltedEvent, &m_hModelEvent1,
                        &m_hModelEvent2})
    *event = NewAutoResetEvent();
}

CTotalStation::~CTotalStation()
{
  // The dialogs handed out go first: they are windows on this station.
  m_pAdjustStatusDlg.reset();
  // Second, because the status page was made with this dialog as its parent.
  m_pAdjustDlg.reset();
  DeleteRadioDlg();
  // Runs this class's close whatever the full type was: the part of a derived station is already
  // destroyed here, so a derived class with more to close must do so in its own destructor.
  CTotalStation::CloseComms();
  // A thread that did not end in time still uses this station: it is waited for here, since
  // everything it uses goes with the station.
  for (CWinThread* thread : m_stuck) {
    ::WaitForSingleObject(thread->m_hThread, INFINITE);
    // StartThread turns auto-delete off, so the thread object outlives its thread and has to be
    // deleted by hand.
    delete thread;
  }
  m_stuck.clear();
  DeleteRCPort();
  // A button handed out through LockButton is left to whoever locked it.
  if (!m_bButtonLocked.load()) {
    std::lock_guard<std::recursive_mutex> hold(m_buttonLock);
    delete m_pButton;
    m_pButton = nullptr;
  }
  delete m_pStatusDlg;
  m_pStatusDlg = nullptr;
  delete m_pConnectDlg;
  m_pConnectDlg = nullptr;
  for (HANDLE event : {m_hReplyEvent, m_hAckEvent, m_hNakEvent, m_hWaitEvent, m_hReadEndedEvent, m_hStopEvent,
                       m_hListChangedEvent, m_hBatteryLowEvent, m_hOverTiltedEvent, m_hModelEvent1, m_hModelEvent2})
    if (event)
      ::CloseHandle(event);
}

// Copies settings and last known data, not the connection: threads, transport, events, dialogs and
// button stay this station's own. Each group is read under the other station's lock, which is
// released before this station's lock is taken, so two stations assigned to each other on two
// threads cannot block one another.
CTotalStation& CTotalStation::operator=(const CTotalStation& other)
{
  if (this == &other)
    return *this;
  // Clears units, station and position first, and also closes and deletes this station's RC port.
  Reset();
  m_nEDMLevel.store(other.m_nEDMLevel.load());
  {
    geo_hvd hvd;
    geo_nee station;
    double hi;
    {
      std::lock_guard<std::mutex> hold(other.m_targetLock);
      hvd = other.m_targetHVD;
      station = other.m_station;
      hi = other.m_dInstrumentHeight;
    }
    std::lock_guard<std::mutex> hold(m_targetLock);
    m_targetHVD = hvd;
    m_station = station;
    m_dInstrumentHeight = hi;
  }
  m_nSearchWaitTime.store(other.m_nSearchWaitTime.load());
  m_nTrackingSensitivity.store(other.m_nTrackingSensitivity.load());
  m_nTrackingSpeed.store(other.m_nTrackingSpeed.load());
  m_bTrackingIndicator.store(other.m_bTrackingIndicator.load());
  m_bAutoLockMeasure.store(other.m_bAutoLockMeasure.load());
  m_bUseTSSearchArea.store(other.m_bUseTSSearchArea.load());
  m_dSearchLimitL.store(other.m_dSearchLimitL.load());
  m_dSearchLimitR.store(other.m_dSearchLimitR.load());
  m_dSearchLimitU.store(other.m_dSearchLimitU.load());
  m_dSearchLimitD.store(other.m_dSearchLimitD.load());
  m_bSearchSpiralGS.store(other.m_bSearchSpiralGS.load());
  CGeoPoint position;
  {
    // Entering a critical section changes it, hence the cast; the other station's data is only
    // read.
    auto& o = const_cast<CTotalStation&>(other);
    ::EnterCriticalSection(&o.m_csData);
    position = o.m_ptCurrent;
    ::LeaveCriticalSection(&o.m_csData);
  }
  ::EnterCriticalSection(&m_csData);
  m_ptCurrent = position;
  ::LeaveCriticalSection(&m_csData);
  // The event list names this station's own events: the copy keeps its own list, which holds the
  // same kinds of event in the same order.
  std::memcpy(m_szCommand, other.m_szCommand, sizeof m_szCommand);
  m_bReplyExpected.store(other.m_bReplyExpected.load());
  {
    std::lock_guard<std::mutex> hold(other.m_replyLock);
    std::memcpy(m_szReply, other.m_szReply, sizeof m_szReply);
  }
  TS_Measurement m;
  {
    std::lock_guard<std::mutex> hold(other.m_measurementLock);
    m = other.m_trackMeasurement;
  }
  SetTrackMeasurement(m);
  m_nCommandAngleUnit.store(other.m_nCommandAngleUnit.load());
  m_nInstrumentAngleUnit.store(other.m_nInstrumentAngleUnit.load());
  m_bInstrumentFeet.store(other.m_bInstrumentFeet.load());
  m_nDistanceUnitSetting = other.m_nDistanceUnitSetting;
  m_nZeroVertical.store(other.m_nZeroVertical.load());
  m_nDisplayDistanceUnit.store(other.m_nDisplayDistanceUnit.load());
  m_wTerminators.store(other.m_wTerminators.load());
  m_dwLastTrackedTick.store(other.m_dwLastTrackedTick.load());
  m_dwMeasurementDelay.store(other.m_dwMeasurementDelay.load());
  m_nReflectorType.store(other.m_nReflectorType.load());
  m_prism.SetConstant(other.m_prism.Constant());
  return *this;
}

void CTotalStation::SetStationClock(const CStationClock* clock)
{
  // Null selects the system clock, so a null pointer is never stored. Only the pointer is kept:
  // the caller's clock must outlive its use by this station.
  m_stationClock.store(clock ? clock : &CStationClock::System());
}

// False without a file, without a record of that name, or when the record's settings give no comms
// type. In the first two cases `type` is not touched, so it must not be read after a false.
bool CTotalStation::GetConnectionMethodFromXML(CString name, CXMLMachineFile* file, CommsType& type)
{
  if (!file)
    return false;
  XMLTotalStation record;
  record.Name = name;
  if (!file->ExtractRecord(record))
    return false;
  return CSerialComms::RetrieveCommsType(record.Comms, type);
}

// Search and tracking settings and the last target angles are kept; station, instrument height,
// position, units, terminators and prism constant go back to their defaults.
void CTotalStation::Reset()
{
  {
    std::lock_guard<std::mutex> hold(m_targetLock);
    m_station = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
    m_dInstrumentHeight = GEO_UNSET;
  }
  SetCurrentGrid({GEO_UNSET, GEO_UNSET, GEO_UNSET});
  m_wTerminators.store(tsformat::kTerminateCR | tsformat::kTerminateLF);
  m_nCommandAngleUnit.store(0);
  m_nInstrumentAngleUnit.store(0);
  m_bInstrumentFeet.store(false);
  m_nDistanceUnitSetting = 0;
  m_nZeroVertical.store(0);
  // Lowered before the port goes: while it is set, CloseComms closes the RC port instead of the
  // main link.
  m_bRCInUse.store(false);
  DeleteRCPort();
  m_prism.SetConstant(0.0);
  m_nDisplayDistanceUnit.store(CQuantityUnits::Instance()->HorizontalDistance());
}

// --- Machine file ---

void CTotalStation::UpdateParametersFromXML(CXMLMachineFile& file, bool& changed)
{
  // True on return means that a channel or the transport differs and the link was not reopened
  // here. Without a record it stays false and no setting changes.
  changed = false;
  XMLTotalStation r;
  r.Name = m_strName;
  if (!file.ExtractRecord(r))
    return;
  changed = r.Channel != m_nChannel.load() || r.RCChannel != m_nRCChannel.load();
  m_strMountedOn = r.MountedOn;
  m_dSearchLimitL = r.SearchLimitL;
  m_dSearchLimitR = r.SearchLimitR;
  m_dSearchLimitU = r.SearchLimitU;
  m_dSearchLimitD = r.SearchLimitD;
  m_bSearchSpiralGS.store(r.SearchSpiralGS);
  // A record without a level leaves the current one in force.
  if (r.EDMLevel != TS_INT_UNSET)
    m_nEDMLevel.store(r.EDMLevel);
  m_bAutoPointing = r.AutoPointing;
  m_nTrackingSpeed.store(r.TrackSpeed);
  m_bUseTSSearchArea.store(r.UseTSSearchArea);
  m_nSearchWaitTime.store(r.SearchTimeout);
  m_nTrackingSensitivity.store(r.TrackSensitivity);
  m_bTrackingIndicator.store(r.TrackIndicator);
  m_bAutoLockMeasure.store(r.AutoLockMeasure);
  {
    std::lock_guard<std::mutex> hold(m_targetLock);
    // One unset coordinate is enough to take all three from the file, so the coordinates of two
    // stations are never mixed. A complete station that is already in use is not overwritten by
    // the older one in the file.
    if (Unset(m_station.north) || Unset(m_station.east) || Unset(m_station.elev))
      m_station = {r.LastStationNorth, r.LastStationEast, r.LastStationElev};
  }
  m_nChannel.store(r.Channel);
  m_nRCSensitivity = r.RCSensitivity;
  m_nRCChannel.store(r.RCChannel);
  m_prism.SetConstant(r.PrismConstant);
  m_nReflectorType = r.ReflectorType;
  m_itElevation.SetAdditionalOffset(r.ElevationOffset);
  m_dMaxRovingHRMS = r.MaxRovingHRMS;
  m_dMaxRovingVRMS = r.MaxRovingVRMS;
  m_bInUse = r.InUse;
  m_nMcComponentType = r.McComponentType;
  SetTransitionNorthingCorrection(r.TransitionNorthingCorrection);
  SetTransitionEastingCorrection(r.TransitionEastingCorrection);
  SetTransitionElevationCorrection(r.TransitionElevationCorrection);
  bool replaced = false;
  // Only an open link whose settings differ has to be closed and reopened; otherwise the transport
  // can be exchanged in place.
  if (m_pComms && m_pComms->CommsIsOpen() && !(r.Comms == m_comms)) {
    // Closed first: a transport of another kind is deleted by the change, and the read loop must
    // not be reading it then.
    CloseComms();
    {
      // The hold covers just the exchange and ends before OpenComms, since a connect sequence may
      // have to exchange transports itself.
      TransportHold transport(*this);
      CCommsAbstractionLayer::ChangeCommsObject(r.Comms, &m_pComms, replaced);
    }
    m_comms = r.Comms;
    OpenComms(true);
    // The link already runs on the new settings, so the caller has nothing left to reconnect, even
    // if a channel differed.
    changed = false;
  } else {
    {
      // A transport is replaced or deleted only in this hold (a close on another thread reads it).
      TransportHold transport(*this);
      CCommsAbstractionLayer::ChangeCommsObject(r.Comms, &m_pComms, replaced);
    }
    m_comms = r.Comms;
    changed = changed || replaced;
  }
}

void CTotalStation::BuildXML(CXMLMachineFile& file)
{
  XMLTotalStation r;
  r.Name = m_strName;
  r.Type = Identifier();
  r.MountedOn = m_strMountedOn;
  r.Comms = m_comms;
  {
    // The three coordinates are read in one hold, so the record cannot get the northing of one
    // station and the elevation of another.
    std::lock_guard<std::mutex> hold(m_targetLock);
    r.LastStationNorth = m_station.north;
    r.LastStationEast = m_station.east;
    r.LastStationElev = m_station.elev;
  }
  r.SearchLimitL = m_dSearchLimitL;
  r.SearchLimitR = m_dSearchLimitR;
  r.SearchLimitU = m_dSearchLimitU;
  r.SearchLimitD = m_dSearchLimitD;
  r.SearchTimeout = m_nSearchWaitTime.load();
  r.TrackSensitivity = m_nTrackingSensitivity.load();
  r.TrackSpeed = m_nTrackingSpeed.load();
  r.TrackIndicator = m_bTrackingIndicator.load();
  r.AutoLockMeasure = m_bAutoLockMeasure.load();
  r.UseTSSearchArea = m_bUseTSSearchArea.load();
  r.PrismConstant = m_prism.Constant();
  r.ReflectorType = m_nReflectorType;
  r.Channel = m_nChannel.load();
  r.RCChannel = m_nRCChannel.load();
  r.RCSensitivity = m_nRCSensitivity;
  r.ElevationOffset = m_itElevation.AdditionalOffset();
  r.TransitionNorthingCorrection = GetTransitionNorthingCorrection();
  r.TransitionEastingCorrection = GetTransitionEastingCorrection();
  r.TransitionElevationCorrection = GetTransitionElevationCorrection();
  r.EDMLevel = m_nEDMLevel.load();
  r.AutoPointing = m_bAutoPointing;
  r.SearchSpiralGS = m_bSearchSpiralGS.load();
  r.InUse = m_bInUse;
  r.MaxRovingHRMS = m_dMaxRovingHRMS;
  r.MaxRovingVRMS = m_dMaxRovingVRMS;
  r.McComponentType = m_nMcComponentType;
  // An existing record is changed in place. When that fails, whatever matches is removed before a
  // new record is created, so that no second record for this station is left beside it.
  if (file.ModifyRecord(r, false, 0))
    return;
  // Bounded: a machine file cannot hold more records than this.
  for (int i = 0; i < 10000 && file.RemoveRecord(r); ++i) {
  }
  file.CreateRecord(r);
}

bool CTotalStation::IsSameType(XMLTotalStation& record)
{
  return record.Type == Identifier() && record.Name == m_strName;
}

// --- Identity and fixed answers ---

CString CTotalStation::Identifier() const
{
  return kTotalStationIdentifier;
}

CString CTotalStation::SubIdentifier() const
{
  return CString();
}

CString CTotalStation::GetSensorType()
{
  return kTotalStationIdentifier;
}

UINT CTotalStation::StringID() const
{
  return tsstrings::kTotalStation;
}

void CTotalStation::UpdateVeskLogFlags(UINT& flags)
{
  flags |= 2;
}

bool CTotalStation::IsManual()
{
  return true;
}

double CTotalStation::MaxAllowableStaticHorzPrecisions()
{
  return 100.0;
}
double CTotalStation::MaxAllowableStaticVertPrecisions()
{
  return 100.0;
}
// The moving limits come from the machine file, while the static and control limits are fixed at
// 100.0.
double CTotalStation::MaxAllowableMovingHorzPrecisions()
{
  return m_dMaxRovingHRMS;
}
double CTotalStation::MaxAllowableMovingVertPrecisions()
{
  return m_dMaxRovingVRMS;
}
double CTotalStation::MaxAllowableControlHorzPrecisions()
{
  return 100.0;
}
double CTotalStation::MaxAllowableControlVertPrecisions()
{
  return 100.0;
}
bool CTotalStation::IsLocalizationRequiredAndNotAvailable()
{
  return false;
}
// A fixed figure: it does not follow from the measurements.
double CTotalStation::PosHorzRMS()
{
  return 0.01;
}
double CTotalStation::PosVertRMS()
{
  return 0.01;
}
bool CTotalStation::CanChangePrismConstant()
{
  return false;
}
bool CTotalStation::HasStation()
{
  return true;
}
bool CTotalStation::AllowAutoTopo()
{
  return false;
}
bool CTotalStation::StartTrackingOnConnect()
{
  return false;
}
bool CTotalStation::ShowStakeoutTargetDeltasFromSensor()
{
  return true;
}
bool CTotalStation::AllowAudioReporter()
{
  return false;
}

// The constant is stored only with `apply`; the answer is the same either way, so it does not tell
// whether anything changed.
SENSOR_SETPRISMCONSTANT_Error CTotalStation::SetPrismConstant(double constant, bool apply)
{
  if (apply)
    m_prism.SetConstant(constant);
  return SENSOR_PRISM_CONSTANT_SET;
}

// `rates` must have room for ten entries, as its length is not passed in.
int CTotalStation::AllowableBaudRates(unsigned long rates[], int& count)
{
  static constexpr unsigned long kRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
  for (int i = 0; i < 10; ++i)
    rates[i] = kRates[i];
  count = 10;
  return 0;
}

UINT CTotalStation::GetSurveyMenuFlags()
{
  // The mask takes bits 1, 4, 6, 7, 25, 28 and 29 out of the base flags, and 5 sets bits 0 and 2.
  // A robotic station gets bits 4 and 6 back through 0x50, which is why that step must come after
  // the mask.
  UINT flags = (CPositionSensor::GetSurveyMenuFlags() & 0xcdffff2du) | 5u;
  if (IsRobotic())
    flags |= 0x50u;
  return flags;
}

UINT CTotalStation::GetSetupMenuFlags()
{
  // Takes out bits 23 and 24 of the base flags and sets bits 17 and 18.
  return (CPositionSensor::GetSetupMenuFlags() & 0xfe7fffffu) | 0x60000u;
}

CString CTotalStation::GetMcComponentType()
{
  return m_nMcComponentType == 1 ? L"quandrel" : L"total_station";
}

unsigned char CTotalStation::GetComPortNumber()
{
  return m_comms.ComPortNum;
}

CommsType CTotalStation::GetCommsType()
{
  // Without a transport the answer is the serial cable, the same kind the constructor falls back
  // on.
  return m_pComms ? m_pComms->GetCommsType() : SerialCable;
}

CString CTotalStation::GetMACAddress()
{
  return m_comms.LRBluetoothMACAddress;
}

CString CTotalStation::GetPIN()
{
  return m_comms.LRBluetoothPIN;
}

CString CTotalStation::PortString()
{
  return m_pComms ? m_pComms->GetParameters().ConnectionType : CString();
}

// --- Menus ---

int CTotalStation::GetControlMenuIDs(int first, std::vector<MenuTree>&)
{
  return first;
}

int CTotalStation::GetSetupMenuIDs(int first, std::vector<MenuTree>&)
{
  return first;
}

// One id is used up whether or not there is a radio, so the ids of the menus that follow do not
// shift. With `first` at 400 the radio item gets 400 and the next free id returned is 401. The id
// is remembered for MenuRequest and EndMenuRequest to match against.
int CTotalStation::GetToolMenuIDs(int first, std::vector<MenuTree>& tree)
{
  m_nRadioMenuCommand = static_cast<UINT>(first);
  m_nOtherMenuCommand = 0;
  if (HasRadio()) {
    MenuTree node;
    node.commandId = static_cast<UINT>(first);
    node.text.LoadString(tsstrings::kConfigureRadioMenu);
    node.bitmapId = tsstrings::kConfigureRadioImage;
    tree.push_back(node);
  }
  return first + 1;
}

bool CTotalStation::MenuRequest(UINT id, CWnd** out, CWnd* parent, UINT dlgId, UINT&)
{
  // An id of 0 counts as no command, so it never opens the dialog even while the remembered id is
  // still 0.
  if (id != m_nRadioMenuCommand || m_nRadioMenuCommand == 0)
    return false;
  // The dialog belongs to the station and lives until the next request or the destructor. A
  // pointer handed out by an earlier request is dead after this line.
  DeleteRadioDlg();
  m_pRadioDlg = new CKorvelmMCRadioDlg(this, parent, dlgId);
  if (out)
    *out = m_pRadioDlg;
  return true;
}

void CTotalStation::DeleteRadioDlg()
{
  // The window is destroyed while its object is still whole; only then is the object deleted.
  // Clearing the pointer lets this run again without harm.
  if (m_pRadioDlg && m_pRadioDlg->GetSafeHwnd())
    m_pRadioDlg->DestroyWindow();
  delete m_pRadioDlg;
  m_pRadioDlg = nullptr;
}

bool CTotalStation::EndMenuRequest(UINT id, int result, bool& done)
{
  // Handled only for the radio command, with a result of 1 and the dialog still there. Otherwise
  // `done` keeps the caller's value.
  if (id == m_nRadioMenuCommand && m_nRadioMenuCommand != 0 && result == 1 && m_pRadioDlg) {
    done = true;
    return true;
  }
  return false;
}

// --- Button and dialogs ---

CConnectingToSensorDlg* CTotalStation::ConnectionDialog(CString name, CWnd*)
{
  // The one dialog made in the constructor serves every connection, so it is renamed and reset
  // each time. The caller must not delete it; the destructor does.
  m_pConnectDlg->SetName(name);
  m_pConnectDlg->SetLamvriskID(static_cast<UINT>(m_nChannel.load()));
  m_pConnectDlg->ResetDialog();
  return m_pConnectDlg;
}

void CTotalStation::ReleaseConnectionDlg()
{
  m_pConnectDlg->CommsOpened();
}

// The station owns the button it returns, until it is locked. A locked button is not deleted here
// but merely replaced: whoever locked it keeps the old object, and the new one starts unlocked.
CSensorButton* CTotalStation::GetButton(CWnd* parent, UINT id)
{
  std::lock_guard<std::recursive_mutex> hold(m_buttonLock);
  if (!m_bButtonLocked.load())
    delete m_pButton;
  m_pButton = new CTSElevationControlButton(parent, id);
  // A new button knows nothing of earlier updates, so the present link state and display mode are
  // given to it at once.
  m_pButton->UpdateCommsStatus(GetCommsState() == COMMS_CONNECTED);
  m_pButton->UpdateDisplayAuto(m_bDisplayAuto);
  m_bButtonLocked.store(false);
  return m_pButton;
}

CSensorButton* CTotalStation::LockButton()
{
  // Raised before the lock is taken, so that a DeleteButton that gets in after this point already
  // leaves the button alone. The result is null when there is no button.
  m_bButtonLocked.store(true);
  std::lock_guard<std::recursive_mutex> hold(m_buttonLock);
  return m_pButton;
}

void CTotalStation::DeleteButton()
{
  std::lock_guard<std::recursive_mutex> hold(m_buttonLock);
  if (m_bButtonLocked.load())
    return;
  delete m_pButton;
  m_pButton = nullptr;
}

CTSElevationControlButton* CTotalStation::getElevationButton()
{
  std::lock_guard<std::recursive_mutex> hold(m_buttonLock);
  return m_pButton;
}

void CTotalStation::setButton(CTSElevationControlButton* button)
{
  std::lock_guard<std::recursive_mutex> hold(m_buttonLock);
  // The former button is not deleted and the locked flag does not change; both are up to the
  // caller.
  m_pButton = button;
}

CSensorAdjustDlg* CTotalStation::GetAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id)
{
  // The page is built through a callback because its parent, the adjustment dialog, does not exist
  // until MakeAdjustmentDlg has created it.
  return MakeAdjustmentDlg(implement, parent, id, [this, implement](CSensorAdjustDlg* adjust) {
    return std::make_unique<CTotalstationStatusDlg>(this, implement, adjust, 0);
  });
}

CSensorAdjustDlg* CTotalStation::MakeAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id,
                                                   const StatusPageMaker& makeStatus)
{
  // The former pair is deleted first, page before parent, so pointers from an earlier call are
  // dead. With an empty maker the page stays null, and the dialog then has no status page to
  // launch.
  m_pAdjustStatusDlg.reset();
  m_pAdjustDlg.reset();
  m_pAdjustDlg = std::make_unique<CTSElevationAdjustDlg>(this, implement, parent, id);
  if (makeStatus)
    m_pAdjustStatusDlg = makeStatus(m_pAdjustDlg.get());
  m_pAdjustDlg->SetStatusDlg(m_pAdjustStatusDlg.get());
  // From now until EndSensorAdjust the station's new positions are told to the attached windows.
  m_bAdjustDialogOpen.store(true);
  return m_pAdjustDlg.get();
}

CTotalstationStatusDlg* CTotalStation::CreateStatusDialog(CImplement* implement, CWnd* parent)
{
  // One status dialog at a time: a pointer from an earlier call is no longer valid.
  delete m_pStatusDlg;
  m_pStatusDlg = new CTotalstationStatusDlg(this, implement, parent, 0);
  return m_pStatusDlg;
}

void CTotalStation::EndSensorAdjust()
{
  // Lowered before the dialogs go, so that new positions are no longer announced to windows about
  // to be deleted.
  m_bAdjustDialogOpen.store(false);
  // The adjust dialog and its status page are done with: both go.
  m_pAdjustStatusDlg.reset();
  m_pAdjustDlg.reset();
  if (m_pStatusDlg && m_pStatusDlg->m_hWnd)
    m_pStatusDlg->DestroyWindow();
  delete m_pStatusDlg;
  m_pStatusDlg = nullptr;
}

CDialog* CTotalStation::GetCalibrateDlg(CImplement*, CWnd*, UINT)
{
  return nullptr;
}

void CTotalStation::EndSensorCalibrate() {}

void CTotalStation::SetWithinDesignArea(bool within)
{
  // Like the update methods that follow, this passes the value on and keeps no copy: a button
  // created later by GetButton shows it only after the next update.
  WithButton([&](CTSElevationControlButton& b) { b.SetWithinDesignArea(within); });
}

void CTotalStation::SetSecondarySensorsOnline(bool online)
{
  WithButton([&](CTSElevationControlButton& b) { b.UpdateSecondarySensorsOnline(online); });
}

void CTotalStation::SetDogboneCalibrated(bool calibrated)
{
  WithButton([&](CTSElevationControlButton& b) { b.UpdateDogboneCalibrated(calibrated); });
}

void CTotalStation::SetControllerConnected(bool connected)
{
  WithButton([&](CTSElevationControlButton& b) { b.UpdateControllerConnected(connected); });
}

void CTotalStation::UpdateSlopeOffset(double offset)
{
  WithButton([&](CTSElevationControlButton& b) { b.UpdateSlopeOffset(offset); });
}

void CTotalStation::UpdateLowPrecisions(bool low)
{
  WithButton([&](CTSElevationControlButton& b) { b.UpdateLowPrecisions(low); });
}

void CTotalStation::UpdateCut(double cut)
{
  // The offset in force now goes along with the cut, so the button gets both in one call and
  // cannot show a cut beside an older offset.
  const double offset = m_itElevation.AdditionalOffset();
  WithButton([&](CTSElevationControlButton& b) { b.UpdateSetCut(offset, cut); });
}

void CTotalStation::UpdateTracking(bool tracking)
{
  WithButton([&](CTSElevationControlButton& b) { b.UpdateTracking(tracking); });
}

void CTotalStation::UpdatePositionDataValid(bool valid)
{
  WithButton([&](CTSElevationControlButton& b) { b.UpdatePositionDataValid(valid); });
}

void CTotalStation::UpdateRadioLink(bool link)
{
  WithButton([&](CTSElevationControlButton& b) { b.UpdateRadioLink(link); });
}

void CTotalStation::UpdateInstrumentIsLevel(bool level)
{
  WithButton([&](CTSElevationControlButton& b) { b.UpdateInstrumentIsLevel(level); });
}

void CTotalStation::SetProgressString(UINT id)
{
  if (m_pConnectDlg)
    m_pConnectDlg->CommsError(id, 0);
}

void CTotalStation::ProgressConnection(int step)
{
  // The step is recorded even after a cancel; only the dialog is then left alone. While opening,
  // the steps run 0, 2, 3, 4 and 5, with 2 coming from OpenTotalStationComms.
  m_nProgress.store(step);
  m_nConnectionProgress.store(step);
  if (!Cancelled() && m_pConnectDlg)
    m_pConnectDlg->CommsProgress(step);
}

int CTotalStation::MessageBoxText(UINT id, UINT type)
{
  CString text;
  text.LoadString(id);
  return V21MessageBox(L"", text, type, nullptr);
}

// --- Position, station and reduction ---

bool CTotalStation::SetElevationOffset(double offset)
{
  m_itElevation.SetAdditionalOffset(offset);
  return true;
}

bool CTotalStation::ExtrapolatePosition(DWORD aheadMs, double grade, CGeoPoint& out)
{
  return CPositionSensor::ExtrapolatePosition(aheadMs, grade, out);
}

bool CTotalStation::StationPos(CGeoPoint& station)
{
  std::lock_guard<std::mutex> hold(m_targetLock);
  station.SetGrid(m_station);
  return true;
}

void CTotalStation::GetStation(geo_nee& out)
{
  std::lock_guard<std::mutex> hold(m_targetLock);
  out = m_station;
}

double CTotalStation::GetInstrumentHeight()
{
  std::lock_guard<std::mutex> hold(m_targetLock);
  return m_dInstrumentHeight;
}

bool CTotalStation::GetTargetNEZ(geo_nee* out)
{
  // Only a null `out` stops the copy. Otherwise the last grid position is written whether or not
  // it is valid, so the caller has to check the result before relying on the coordinates.
  if (!out)
    return false;
  ::EnterCriticalSection(&m_csData);
  m_ptCurrent.GetGrid(*out);
  ::LeaveCriticalSection(&m_csData);
  return m_bPositionValid.load();
}

bool CTotalStation::GetTargetHVD(geo_hvd* out)
{
  if (!out)
    return false;
  std::lock_guard<std::mutex> hold(m_targetLock);
  *out = m_targetHVD;
  // True says that the values were copied, not that a target has been measured.
  return true;
}

void CTotalStation::SetTargetHVD(const geo_hvd& hvd)
{
  std::lock_guard<std::mutex> hold(m_targetLock);
  m_targetHVD = hvd;
}

void CTotalStation::SetCurrentGrid(const geo_nee& grid)
{
  ::EnterCriticalSection(&m_csData);
  m_ptCurrent.SetGrid(grid);
  ::LeaveCriticalSection(&m_csData);
}

void CTotalStation::GetTrackHVD(TS_Measurement& out)
{
  std::lock_guard<std::mutex> hold(m_measurementLock);
  out = m_trackMeasurement;
}

void CTotalStation::SetTrackMeasurement(const TS_Measurement& m)
{
  // The record is stored as a whole, so a reader gets angles, distance and time that belong to the
  // same measurement.
  std::lock_guard<std::mutex> hold(m_measurementLock);
  m_trackMeasurement = m;
}

DWORD CTotalStation::GetLastMeasurementTime()
{
  std::lock_guard<std::mutex> hold(m_measurementLock);
  return m_trackMeasurement.time;
}

// Works on a copy of station and instrument height taken in one hold, so a station set meanwhile
// cannot mix into the result and the lock is free during the reduction.
bool CTotalStation::ReduceToGrid(const geo_hvd& hvd, geo_nee& out)
{
  geo_nee station;
  double hi;
  {
    std::lock_guard<std::mutex> hold(m_targetLock);
    station = m_station;
    hi = m_dInstrumentHeight;
  }
  // Stays 1.0 without a site, without a localization, or when the factor is zero or unset. The
  // test for zero also keeps the division below from failing.
  double scale = 1.0;
  if (CSiteParameters* site = CSiteParameters::Instance()) {
    if (CRedUruvoformation* localization = site->Localization()) {
      const double s = localization->GridGroundScaleFactor(&station);
      if (s != 0.0 && s != GEO_UNSET)
        scale = s;
    }
  }
  // The reduction is given the inverse of the factor: 0.9996 is passed as about 1.0004.
  geo_reduce_obs(hvd, station, hi, out, 1.0 / scale);
  return !Unset(out.north);
}

bool CTotalStation::LockAndReadHVD(geo_hvd& hvd)
{
  TS_Measurement m;
  if (!TrackAndReadHVD(m, GetEDMLevel()))
    return false;
  hvd = {m.horizontalAngle, m.verticalAngle, m.slopeDistance};
  return true;
}

bool CTotalStation::ReadHV(geo_hvd& hvd)
{
  TS_Measurement m;
  if (!ReadAngles(m))
    return false;
  // Only the angles are read, so the distance is marked unset and the result cannot be reduced to
  // a point.
  hvd = {m.horizontalAngle, m.verticalAngle, GEO_UNSET};
  return true;
}

bool CTotalStation::LockAndReadNEZ(geo_nee& p)
{
  geo_hvd hvd;
  if (!LockAndReadHVD(hvd))
    return false;
  ReduceToGrid(hvd, p);
  return true;
}

// Takes a single measurement, with fast positioning suspended while it lasts. `observation` is
// filled in only on success, so after a false it still holds what the caller put there.
bool CTotalStation::MakeObservation(SensorObservation& observation)
{
  if (GetCommsState() != COMMS_CONNECTED)
    return false;
  VU21WaitCursor wait;
  // Remembered before the stop, so that fast positioning is started again only if it was running.
  const bool fast = FastPositioningActive();
  m_bMeasuring.store(true);
  if (fast)
    StopFastPositioning();
  geo_nee p;
  const bool ok = LockAndReadNEZ(p);
  if (!ok)
    MessageBoxText(tsstrings::kMeasurementFailed, MB_ICONEXCLAMATION);
  // Runs after a failed measurement too; otherwise one failure would leave fast positioning
  // switched off.
  if (fast)
    StartFastPositioning();
  if (ok) {
    observation.sensor = this;
    observation.point.SetGrid(p);
  }
  m_bMeasuring.store(false);
  return ok;
}

void CTotalStation::ReduceObservation(CGeoPoint& point, double height)
{
  // A prism stands `height` above the point: a measured 52.10 with a height of 2.00 becomes 50.10.
  // A reflectorless shot hits the point itself and is left as it is.
  if (!m_bReflectorless.load())
    point.AdjustGridElevation(-height);
}

void CTotalStation::ReduceObservation(SensorObservation& observation, double height)
{
  ReduceObservation(observation.point, height);
}

// Folds the instrument height into the elevation and keeps the height itself as zero: 100.00 with
// a height of 1.50 is stored as 101.50 and 0. Storing 1.50 as well would make ReduceToGrid count
// it twice. GetStation therefore returns the raised elevation, while the caller's `station` is
// unchanged.
bool CTotalStation::SetStation(geo_nee& station, double instrumentHeight)
{
  // Without a link the station is only remembered here. The instrument is told before the lock is
  // taken, so the lock is not held during the exchange.
  if (GetCommsState() == COMMS_CONNECTED) {
    SetStation(station.north, station.east, station.elev + instrumentHeight);
    SetInstrumentHeight(0.0, 0.0);
  }
  std::lock_guard<std::mutex> hold(m_targetLock);
  m_station = {station.north, station.east, station.elev + instrumentHeight};
  m_dInstrumentHeight = 0.0;
  return true;
}

bool CTotalStation::GetStationCoords()
{
  double n = GEO_UNSET, e = GEO_UNSET, z = GEO_UNSET, hi = GEO_UNSET;
  double angle = GEO_UNSET, fifth = GEO_UNSET, h2 = GEO_UNSET;
  // On failure the stored station and height stay as they were. Unlike SetStation, a success keeps
  // the instrument height apart from the elevation.
  if (!GetStationSetupData(n, e, z, angle, fifth, hi, h2))
    return false;
  std::lock_guard<std::mutex> hold(m_targetLock);
  m_station = {n, e, z};
  m_dInstrumentHeight = hi;
  return true;
}

bool CTotalStation::RotateToPosition(const double& n, const double& e, const double& z, bool flag)
{
  CGeoPoint from;
  {
    std::lock_guard<std::mutex> hold(m_targetLock);
    from.SetGrid(m_station);
  }
  CGeoPoint to(n, e, z);
  CGeoLine line(from, to);
  // The vertical angle counts from the zenith, so the grade is taken from a right angle: a level
  // line gives about 1.571, and a grade of 0.1 gives about 1.471.
  return RotateHead(line.GridAzimuth(), std::numbers::pi / 2.0 - line.GeoidGrade(), true, flag);
}

void CTotalStation::LogSensorData()
{
  // Loaded once, so the null test and the write use the same pointer even if the log is changed
  // meanwhile.
  CLogFile* log = m_PosSensorLogFile.load();
  if (!log)
    return;
  CGeoPoint p;
  ::EnterCriticalSection(&m_csData);
  p = m_ptCurrent;
  ::LeaveCriticalSection(&m_csData);
  log->WriteLPSPosNEZ(Clock().TickCount() - m_dwStartTickCount.load(), p.Northing(), p.Easting(), p.Elevation(),
                      m_strName, 1);
}

// --- Events and notifications ---

void CTotalStation::AddEvent(HANDLE event)
{
  {
    // The hold ends before the event is set, so the loop does not wake only to wait for this lock.
    // The handle stays the caller's: the destructor closes just the station's own events.
    std::lock_guard<std::mutex> hold(m_eventListLock);
    m_events.push_back(event);
  }
  ::SetEvent(m_hListChangedEvent);
}

void CTotalStation::GetEvents(std::vector<HANDLE>& out)
{
  std::lock_guard<std::mutex> hold(m_eventListLock);
  out = m_events;
}

void CTotalStation::BatteryLow()
{
  NotifyAll(PSM_BATTERY_STATE, 0, 0);
}

void CTotalStation::Tilt()
{
  NotifyAll(PSM_TILT, 0, 0);
}

UINT CTotalStation::EventThreadProc(void* station)
{
  static_cast<CTotalStation*>(station)->EventLoop();
  return 0;
}

// Waits on a private copy of the event list and acts on the index that comes back. The copy is
// renewed only when the list-changed event fires, which is why AddEvent has to set it.
void CTotalStation::EventLoop()
{
  std::vector<HANDLE> handles;
  GetEvents(handles);
  for (;;) {
    // Read on each turn, so a new timeout counts from the next wait on; 0 selects the default.
    const DWORD set = m_dwEventTimeout.load();
    const DWORD result = StationClock().WaitAny(static_cast<DWORD>(handles.size()), handles.data(),
                                                set ? set : m_waits.EventTimeout);
    // Must come before the range check: WAIT_TIMEOUT is 258, above the valid indexes, and would
    // end the loop there.
    if (result == WAIT_TIMEOUT) {
      EventTimeout();
      continue;
    }
    if (result >= WAIT_OBJECT_0 + handles.size())
      return; // a failed wait or an abandoned handle
    const DWORD index = result - WAIT_OBJECT_0;
    if (index == 0)
      return;
    if (index == 1)
      GetEvents(handles);
    else if (index == 2)
      BatteryLow();
    else if (index == 3)
      Tilt();
    else
      EventOccurred(handles[index]);
  }
}

// --- Threads ---

CWinThread* CTotalStation::StartThread(UINT (*proc)(void*), int priority)
{
  // Created suspended so that auto-delete is off before the thread runs. A thread that ended
  // quickly could otherwise delete its own object while the caller still holds the pointer.
  CWinThread* thread = AfxBeginThread(proc, this, priority, 0, CREATE_SUSPENDED);
  if (!thread)
    return nullptr;
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  return thread;
}

// Empties the slot in the same hold that reads it, so of two closes running at once only one gets
// the thread to join and delete; the other gets null, which StopThread ignores.
CWinThread* CTotalStation::TakeThread(CWinThread*& slot)
{
  std::lock_guard<std::mutex> hold(m_threadLock);
  CWinThread* thread = slot;
  slot = nullptr;
  return thread;
}

// Only waits: the caller must already have told the thread to end, by the stop event or by closing
// the link. The thread object passes to this method, which either deletes it or keeps it in
// m_stuck.
void CTotalStation::StopThread(CWinThread* thread, const char* what)
{
  if (!thread)
    return;
  auto keep = [&] {
    std::lock_guard<std::mutex> hold(m_threadLock);
    m_stuck.push_back(thread);
  };
  if (thread->m_nThreadID == ::GetCurrentThreadId()) {
    // A thread that stops itself ends when it returns: it is reaped with the stuck ones.
    keep();
    return;
  }
  DWORD code = 0;
  if (::GetExitCodeThread(thread->m_hThread, &code) && code == STILL_ACTIVE) {
    // The read thread is started at the lowest priority; raised, it has a better chance of
    // reaching its end within the join time.
    thread->SetThreadPriority(THREAD_PRIORITY_ABOVE_NORMAL);
    // The join waits on the real clock: the station's clock paces the device, and one that
    // moves faster would give up on a thread of this process that is about to end.
    if (::WaitForSingleObject(thread->m_hThread, m_waits.ThreadJoin) != WAIT_OBJECT_0) {
      m_stuckThreads.fetch_add(1);
      if (CLogFile* log = m_pLog.load()) {
        CString text;
        text.Format(L"Total station %s: the %hs thread did not end", static_cast<const wchar_t*>(m_strName), what);
        log->Text(text, 1);
      }
      // Kept rather than deleted: the thread is still running, and its handle is needed for
      // ReapStuckThreads or the destructor to wait on.
      keep();
      return;
    }
  }
  delete thread;
}

// `ms` applies to each thread, not to the whole call: three stuck threads and 100 ms can take 300
// ms, while 0 just checks. True means that no stuck thread is left.
bool CTotalStation::ReapStuckThreads(DWORD ms)
{
  std::vector<CWinThread*> stuck;
  {
    std::lock_guard<std::mutex> hold(m_threadLock);
    // The list is taken out so that the lock is free during the waits. StopThread may add to
    // m_stuck meanwhile, so the threads left over are appended at the end, not assigned.
    stuck.swap(m_stuck);
  }
  std::vector<CWinThread*> left;
  for (CWinThread* thread : stuck) {
    if (::WaitForSingleObject(thread->m_hThread, ms) == WAIT_OBJECT_0)
      delete thread;
    else
      left.push_back(thread);
  }
  std::lock_guard<std::mutex> hold(m_threadLock);
  m_stuck.insert(m_stuck.end(), left.begin(), left.end());
  return m_stuck.empty();
}

void CTotalStation::RestartEventThread()
{
  if (CWinThread* old = TakeThread(m_pEventThread)) {
    ::SetEvent(m_hStopEvent);
    StopThread(old, "event");
  }
  ::ResetEvent(m_hStopEvent);
  // Comes after the reset above, because a stop signal that no wait used up would end the new loop
  // on its first turn. CloseComms sets the event twice, so one can well be left over.
  CWinThread* thread = StartThread(&CTotalStation::EventThreadProc, THREAD_PRIORITY_NORMAL);
  std::lock_guard<std::mutex> hold(m_threadLock);
  m_pEventThread = thread;
}

// --- Lifecycle ---

CWinThread* CTotalStation::BeginConnectThread()
{
  // CloseComms raises this flag, so without clearing it a new attempt after a close would count as
  // cancelled from the start.
  m_bUserCancelled.store(false);
  return CPositionSensor::BeginConnectThread();
}

void CTotalStation::ClearCancelUnlessConnecting()
{
  // During a connection a raised flag is the cancel of that very attempt and must be kept; at
  // other times it is a leftover from the last close.
  if (!OnConnectThread() && !m_bConnecting.load())
    m_bUserCancelled.store(false);
}

// The steps depend on each other: the threads must run before the ping can be answered, and the
// set-up is exchanged only with an instrument that answered. The connected state comes last, after
// the set-up.
bool CTotalStation::OpenSensorComms(bool)
{
  OpeningScope scope(this);
  ClearCancelUnlessConnecting();
  ProgressConnection(0);
  if (!OpenTotalStationComms())
    return false;
  RestartEventThread();
  if (!PingConnection()) {
    // After a cancel the missing answer is expected, so no error is shown.
    if (!Cancelled())
      SetProgressString(tsstrings::kNotResponding);
    return false;
  }
  GetUnits();
  if (GetStationCoords()) {
    geo_nee station;
    GetStation(station);
    // Until the first measurement the station point serves as the current position.
    SetCurrentGrid(station);
  }
  ProgressConnection(3);
  // Without a configured type the instrument is asked for its own; otherwise the configured type
  // and prism constant are sent to it.
  if (m_nReflectorType == TS_INT_UNSET)
    GetReflectorType();
  else
    SetReflectorType(m_nReflectorType, m_prism.Constant(), true);
  ProgressConnection(4);
  if (CanReflectorless())
    SetReflectorlessMode(ReflectorlessMode());
  ProgressConnection(5);
  NotifyAll(PSM_CONNECTED, 0, 0);
  CompleteConnection();
  // A cancel that came during the set-up still makes the open count as failed.
  return !Cancelled();
}

bool CTotalStation::OpenTotalStationComms()
{
  // A Bluetooth modem link that is already open is used as it stands; opening it again is skipped.
  const bool usable = m_pComms && PortString() == L"Serial Quillon Modem" && IsBluetoothConnection() &&
                      m_pComms->CommsIsOpen();
  const bool open = usable || CPositionSensor::OpenSensorComms(true);
  if (open) {
    if (m_pConnectDlg)
      m_pConnectDlg->FinishedOpenSensorComms();
    ProgressConnection(2);
    // The read loop of an earlier link ends once that link closed.
    StopThread(TakeThread(m_pReadThread), "read");
    m_bReadEnded.store(false);
    CWinThread* thread = StartThread(&CTotalStation::ReadThreadProc, THREAD_PRIORITY_LOWEST);
    std::lock_guard<std::mutex> hold(m_threadLock);
    m_pReadThread = thread;
    return true;
  }
  if (m_pConnectDlg)
    m_pConnectDlg->FinishedOpenSensorComms();
  if (m_pComms && m_pComms->UserCancelled() && m_pConnectDlg)
    m_pConnectDlg->Cancel();
  // The error is shown only when nobody cancelled, and the cancel test above comes first so that a
  // cancel in the transport's own dialog counts too.
  if (!Cancelled() && m_pComms && m_pConnectDlg)
    m_pConnectDlg->CommsError(m_pComms->LastErrorStringID(), m_pComms->GetLastError());
  if (!Cancelled()) {
    StationClock().Sleep(m_waits.OpenFailurePause);
    // Tested again because a cancel may arrive during the pause. CloseComms raises that flag and
    // then closes the link itself, so it is not closed a second time here.
    if (!Cancelled()) {
      // On the connect thread: the close must not wait for the thread it runs on.
      CPositionSensor::CloseSensorComms(false);
    }
  }
  return false;
}

void CTotalStation::CompleteConnection()
{
  // Set first, so that a button GetButton creates in the meantime already starts out as connected.
  SetCommsState(COMMS_CONNECTED);
  if (m_pConnectDlg)
    m_pConnectDlg->CommsOpened();
  WithButton([](CTSElevationControlButton& b) { b.UpdateCommsStatus(true); });
}

// A connect sequence swaps and deletes transports under the transport lock (a radio's baud
// search), so the transport read here is never one being deleted. Neither port lock is taken: a
// read in progress holds the read side and an exchange the write side until their bytes come,
// and only this close ends them at once. Only the close is held: CloseComms waits for the connect
// thread after this returns, and that thread may need the lock to end.
bool CTotalStation::CloseTransport()
{
  std::lock_guard<std::mutex> transport(m_transportLock);
  return m_pComms ? m_pComms->CommsClose() : false;
}

void CTotalStation::DeleteRCPort()
{
  {
    // The close ends a read in progress, which the hold below would otherwise wait out.
    std::lock_guard<std::mutex> rc(m_rcPort.write);
    if (!m_pRCComms)
      return;
    m_pRCComms->CommsClose();
  }
  // Taken only after the lock above is released. It is granted once no read or write is using the
  // port, and not before then may the object be deleted.
  PortHold hold(m_rcPort);
  delete m_pRCComms;
  m_pRCComms = nullptr;
}

bool CTotalStation::CloseComms()
{
  // Raised before anything is closed or joined, so that a connect sequence in progress and the
  // event loop start to end while the rest goes on.
  m_bUserCancelled.store(true);
  ::SetEvent(m_hStopEvent);
  // While the RC port is in use only that port is closed; the main link and its threads stay as
  // they are. Lowering the flag makes the next call close the main link. False means that there
  // was no open RC port.
  if (m_bRCInUse.load()) {
    std::lock_guard<std::mutex> rc(m_rcPort.write);
    if (m_pRCComms && m_pRCComms->CommsIsOpen()) {
      m_pRCComms->PurgeTXRX();
      const bool closed = m_pRCComms->CommsClose();
      m_bRCInUse.store(false);
      return closed;
    }
    return false;
  }
  // A close inside the connect sequence (a driver's failed connect) never waits for its own thread.
  const bool busy = GetCommsState() == COMMS_CONNECTED || Connecting();
  const bool result = CPositionSensor::CloseSensorComms(busy && tl_opening != this && !OnConnectThread());
  // Both slots are emptied before either join, so a second close arriving during the waits finds
  // nothing to stop.
  CWinThread* eventThread = TakeThread(m_pEventThread);
  CWinThread* readThread = TakeThread(m_pReadThread);
  ::SetEvent(m_hStopEvent);
  // The stop event was set again just above because it resets itself: the first signal may have
  // gone to another wait.
  StopThread(eventThread, "event");
  // The read loop ends because its link is closed, so this join has to come after
  // CloseSensorComms.
  StopThread(readThread, "read");
  // Cleared after the joins, when a loop that has ended can no longer set these states again.
  m_bTracking.store(false);
  m_nBatteryStatus.store(TS_INT_UNSET);
  WithButton([](CTSElevationControlButton& b) { b.UpdateCommsStatus(false); });
  m_bFastPositioning.store(false);
  return result;
}
