// The scraper machine: construction from the machine file with the receivers' records made when
// missing, single and dual mode, the control box's valve control, the two bowls' control cycles,
// the steer grid's steering, the survey receiver and the knobs.
#include "rigvane/graders/ScraperMachine.h"

#include "dovrel/comms/TCPComms.h"
#include "dovrel/gnss/AntennaCatalogue.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSLiveSimulator.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/AgScraper.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/implement/SwitchControlInterface.h"
#include "dovrel/kordel/Kordel.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/propulsion/Wheels.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "pemvis/SensorButton.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "project/SiteParameters.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/MachineNetworkSettings.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>

namespace scraper_machine {

namespace {

// Compared with the position and the sensor input when the machine file is reapplied; a match on
// either one switches the factory's 2D mode.
constexpr const wchar_t* kVendrak = L"Vendrak";
// Sensor-button combinations.
constexpr unsigned kComboBoth = 13007;  // "Elevation : Elevation (3D)"
constexpr unsigned kComboFront = 13011; // "Front 3D Elevation"
// Chosen in dual mode alone, when the survey selection asks for the rear receiver by itself.
constexpr unsigned kComboRear = 13012;  // "Rear 3D Elevation"
constexpr unsigned kMessageSensorsChanged = 0x802B;
// Position-fix word bits.
constexpr WORD kFixed = 0x10;
// The broadcast base position is read only while the front receiver's fix word carries this bit.
constexpr WORD kDifferential = 0x08;
// Receivers' and the machine's motion limits.
constexpr double kReceiverHorizontal = 30.0;
constexpr double kReceiverVertical = 0.5;
// Shared by the receivers and the machine's path, so a change here moves the expected update rate
// of both.
constexpr DWORD kUpdateMs = 100;
constexpr int kReceiverRegression = 20;
constexpr double kReceiverTolerance = 0.015;
constexpr double kPathVertical = 3.0;
constexpr int kPathRegression = 5;
constexpr double kPathTolerance = 0.5;
constexpr int kReceiverPort = 8002;

// Both receivers get the same motion limits; the event is what separates them. The front one
// signals the machine's position event, the rear one the scraper event that EventOccurred answers.
// The caller owns the result.
CGPS* MakeReceiver(const wchar_t* name, CXMLMachineFile& file, HANDLE event, bool live)
{
  CGPS* receiver =
      live ? static_cast<CGPS*>(new CGPSLiveSimulator(name, file, event)) : new CGPS(name, file, event);
  receiver->SetMotionParameters(kReceiverHorizontal, kReceiverVertical, kUpdateMs, kReceiverRegression,
                                kReceiverTolerance);
  return receiver;
}

} // namespace

} // namespace scraper_machine

using namespace scraper_machine;

// ---- Construction ----

CScraperMachine::CScraperMachine(const CString& name, CXMLMachineFile& file, bool live)
    : CMachine(name, file), m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  m_twinBaselineAngle = 0.0;
  SetPrimaryPOI(POI_TYPE_GUIDANCE, kFrontScraperName, CString());
  // Auto-reset and initially unsignalled: a satisfied wait consumes the signal, so one signal
  // releases one wait.
  m_scraperEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  // A constructor that throws never reaches its own destructor, so the handler has to release
  // whatever was built up to that point, close the event and pass the exception on.
  try {
    // The record has to be in the file before the receiver is constructed from that file; the same
    // order holds for the rear one below.
    EnsureReceiverRecord(file, kFrontReceiverName, true);
    m_frontReceiver = MakeReceiver(kFrontReceiverName, file, m_positionEvent, live);
    m_surveySensor = m_frontReceiver;
    m_wheels = new CWheels(file);
    m_propulsion = m_wheels;
    m_frontScraper = new CAgScraper(kFrontScraperName, file, true);
    m_implement = m_frontScraper;

    EnsureReceiverRecord(file, kRearReceiverName, false);
    m_rearReceiver = MakeReceiver(kRearReceiverName, file, m_scraperEvent, live);
    m_frontReceiver->SetAuxiliaryGPS(m_rearReceiver, false, true, false, false);
    // Registers the rear receiver's event with the base class; EventOccurred runs the rear bowl's
    // cycle for it.
    AddEvent(m_scraperEvent);
    m_rearScraper = new CAgScraper(kRearScraperName, file, false);

    m_positionSensors.push_back(m_frontReceiver);
    m_primarySensor = m_frontReceiver;
    XMLAgScraper bowls;
    file.ExtractRecord(bowls, 0);
    // Exactly 2 means dual mode. The rear receiver and bowl are built either way; the mode decides
    // here whether the rear receiver is listed among the position sensors.
    if (bowls.Scrapers == 2) {
      m_dualMode = true;
      m_positionSensors.push_back(m_rearReceiver);
    }

    m_controlBox = new CKordel(file);
    m_frontScraper->SetControlInterface(m_controlBox);
    m_rearScraper->SetControlInterface(m_controlBox);
    // Both bowls use the one control box, but the box itself is given the front bowl as its
    // implement.
    m_controlBox->SetImplement(m_frontScraper);
    ReadSwitchConfiguration(file);
    m_frontReceiver->SetValveControlInterface(m_controlBox);
    m_rearReceiver->SetValveControlInterface(m_controlBox);
    m_controlBox->SetSimpleSwitchTypeDual(true);
    m_controlInterfaces.push_back(m_controlBox);

    m_path.SetMaxExpectedVelocities(kReceiverHorizontal, kPathVertical);
    m_path.SetExpectedUpdateRate(kUpdateMs);
    m_path.SetMaxRegressionCount(kPathRegression);
    m_path.SetMinPosTolerance(kPathTolerance);

    auto* grid = new CGeoPlane();
    // A plane at the origin with zero orientation. CalcSteering reads its point, orientation and
    // interval on each call, so later changes to the plane take effect without further wiring.
    grid->SetSlopingPlane(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0);
    grid->SetGridInterval(kSteerGridInterval, GEO_UNSET);
    m_wheels->SetSteerGrid(grid);
  } catch (...) {
    ReleaseScraperParts();
    CloseHandle(m_scraperEvent);
    m_scraperEvent = nullptr;
    throw;
  }
}

// Makes only the seams and the event. No receivers, bowls, wheels or control box are created here,
// which is one reason so many methods test those pointers before use.
CScraperMachine::CScraperMachine() : m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  m_scraperEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
}

// Serves both the destructor and a failed construction. Deleting a null pointer does nothing, so a
// partly built machine can pass through, and each pointer is nulled after its delete so that a
// second call finds nothing to free.
void CScraperMachine::ReleaseScraperParts()
{
  // The base class's pointers and lists are turned away from the parts before these are deleted;
  // otherwise the base's own teardown could reach freed objects. The propulsion, implement and
  // primary sensor are second pointers to parts owned here.
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  m_controlInterfaces.clear();
  m_propulsion = m_noPropulsion;
  m_implement = m_noImplement;
  m_surveySensor = nullptr;
  delete m_controlBox;
  m_controlBox = nullptr;
  delete m_wheels;
  m_wheels = nullptr;
  delete m_frontScraper;
  m_frontScraper = nullptr;
  delete m_rearScraper;
  m_rearScraper = nullptr;
  // The front receiver was given the rear one as its auxiliary, so it goes first, while the rear
  // one still exists.
  delete m_frontReceiver;
  m_frontReceiver = nullptr;
  delete m_rearReceiver;
  m_rearReceiver = nullptr;
}

CScraperMachine::~CScraperMachine()
{
  // Playback and the threads end before the parts are released: the event thread's passes use the
  // bowls and receivers deleted at the end.
  EndSimulatorPlayback();
  StopAvoidanceThread();
  StopDesignTransitionThread();
  ShutDownEventThread(false);
  // The event goes once nothing waits on it.
  if (m_scraperEvent) {
    CloseHandle(m_scraperEvent);
    m_scraperEvent = nullptr;
  }
  ReleaseScraperParts();
}

void CScraperMachine::EnsureReceiverRecord(CXMLMachineFile& file, const wchar_t* name, bool front)
{
  XMLGPS record;
  record.Name = name;
  // The name is compared as well, so a record that comes back under another name does not count as
  // this receiver's.
  if (file.ExtractRecord(record, 0) && record.Name == name)
    return;
  // Starts again from defaults, because the extraction may have filled the record with another
  // receiver's values.
  record = XMLGPS();
  record.Name = name;
  record.Comms.ConnectionType = CTCPComms::StaticIdentifier();
  // An address that yields no value is stored as 0.
  record.Comms.IPAddress = gnss_page::AddressValue(front ? machine_network::FirstReceiverAddress()
                                                         : machine_network::SecondReceiverAddress())
                               .value_or(0);
  record.Comms.Port = kReceiverPort;
  record.Comms.Password = machine_network::DevicePassword();
  record.Antenna.Type = CAntennaHalvexMCType1::StaticIdentifier().c_str();
  file.CreateRecord(record);
}

void CScraperMachine::ReadSwitchConfiguration(CXMLMachineFile& file)
{
  // A record that holds no configuration (its field's "none") leaves the machine's own.
  XMLKordel record;
  if (file.ExtractRecord(record, 0) && record.SwitchConfiguration != XMLKordel().SwitchConfiguration)
    m_switchConfiguration = static_cast<int>(record.SwitchConfiguration);
}

bool CScraperMachine::Fixed(CGPS* receiver)
{
  // A missing receiver counts as not fixed. Only the one bit matters: a word of 0x18 passes, 0x08
  // alone does not.
  return receiver && (receiver->PosFix() & kFixed) != 0;
}

// ---- Capabilities ----

bool CScraperMachine::SensorLeftAndRightMountOK(const CString& sensor)
{
  return sensor == CGPS::StaticIdentifier();
}

double CScraperMachine::FrontCutFill()
{
  return m_frontScraper ? m_frontScraper->GetElevation(SMP_IMPLEMENT_LEFT) : GEO_UNSET;
}

double CScraperMachine::RearCutFill()
{
  return m_rearScraper ? m_rearScraper->GetElevation(SMP_IMPLEMENT_LEFT) : GEO_UNSET;
}

bool CScraperMachine::FrontAuto()
{
  // The front bowl goes by the box's right switch and the rear bowl by the left one, the reverse
  // of the knobs, where KnobLeft moves the front.
  return m_controlBox && m_controlBox->AutoRightSwitch().On();
}

bool CScraperMachine::RearAuto()
{
  return m_controlBox && m_controlBox->AutoLeftSwitch().On();
}

void CScraperMachine::SetSteeringSurface(CGeoRoad* road)
{
  m_propulsion->SetSteeringSurface(road, false);
}

// ---- Valve control ----

bool CScraperMachine::OpenComms()
{
  const bool opened = CMachine::OpenComms();
  // The modes are configured whether or not the base opened everything; the result is the base's
  // alone.
  ConfigValveControlModes();
  return opened;
}

void CScraperMachine::ConfigValveControlModes()
{
  if (!m_controlBox)
    return;
  // Kept in the member as well as sent, because EnableValveControls sends the member again after a
  // disable.
  m_valveControlMode = kValveControlMode;
  m_controlBox->SetValveControlMode(m_valveControlMode);
  m_controlBoxOptions = kControlBoxOptions;
  m_controlBox->SetOptions(m_controlBoxOptions);
  m_controlBox->SetSwitchConfiguration(static_cast<::SwitchConfiguration>(m_switchConfiguration));
}

bool CScraperMachine::DisableValveControls()
{
  // Sends mode 0 but leaves m_valveControlMode alone, so the mode to return to is not lost.
  // Without a control box the result is false.
  return m_controlBox && m_controlBox->SetValveControlMode(0);
}

bool CScraperMachine::EnableValveControls()
{
  return m_controlBox && m_controlBox->SetValveControlMode(m_valveControlMode);
}

// ---- Persistence ----

void CScraperMachine::BuildXML(CXMLMachineFile& file)
{
  // The base writes first, so the receiver records extracted and changed below are the ones it has
  // just brought up to date.
  CMachine::BuildXML(file);
  XMLAgScraper bowls;
  bowls.Scrapers = m_dualMode ? 2 : 1;
  if (m_dualMode && m_rearScraper) {
    m_rearScraper->BuildXML(file);
    // Both receivers share the front receiver's radio.
    XMLGPS front, rear;
    front.Name = kFrontReceiverName;
    rear.Name = kRearReceiverName;
    if (file.ExtractRecord(front, 0) && front.Name == kFrontReceiverName && file.ExtractRecord(rear, 0) &&
        rear.Name == kRearReceiverName) {
      // The rear receiver's own radio settings are overwritten on every dual-mode save; a change
      // has to be made on the front receiver to last.
      rear.Radio = front.Radio;
      file.ModifyRecord(rear, 0);
    }
  }
  file.ModifyRecord(bowls, true, 0);
}

void CScraperMachine::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // A save that reapplies the file reads it on the UI thread while the event thread passes: the
  // rear receiver joins or leaves the sensors the passes walk, and the mode, the combination and
  // the rear bowl they read change, between two of them (the base takes the lock again,
  // recursively).
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  XMLAgScraper bowls;
  file.ExtractRecord(bowls, 0);
  if (m_rearScraper)
    m_rearScraper->UpdateParametersFromXML(file);
  XMLGPS rear;
  rear.Name = kRearReceiverName;
  const bool rearRecord = file.ExtractRecord(rear, 0) && rear.Name == kRearReceiverName;
  // Dual mode needs all three: two bowls in the file, a rear record under its own name, and a rear
  // receiver. If one is absent the machine falls back to single mode, whatever the bowl count
  // says.
  if (bowls.Scrapers == 2 && rearRecord && m_rearReceiver) {
    m_dualMode = true;
    // The size test keeps the rear receiver from being listed twice when the same file is applied
    // again.
    if (m_positionSensors.size() == 1)
      m_positionSensors.push_back(m_rearReceiver);
    m_currentCombination = kComboBoth;
  } else {
    m_dualMode = false;
    // The rear receiver is added after the front one, so the last entry is the one to drop.
    if (m_positionSensors.size() == 2)
      m_positionSensors.pop_back();
    m_currentCombination = kComboFront;
    // The rear receiver has left the list, so a survey selection that pointed at it returns to the
    // front.
    m_surveySensor = m_frontReceiver;
  }
  CMachine::UpdateParametersFromXML(file);
  if (!m_isVirtual && (m_positionInput == kVendrak || m_sensorInput == kVendrak))
    vendrak::CSensorFactory::Instance().Enable2DMode(false, true);
  ReadSwitchConfiguration(file);
}

// ---- Survey receiver, NEZ mode, knobs ----

void CScraperMachine::SelectSurveySensor(int which, bool single)
{
  // Zero selects the front receiver, any other value the rear. SurveyScraper follows this choice,
  // so the view points, the primary point and the observations change bowl with it.
  m_surveySensor = which != 0 ? static_cast<CPositionSensor*>(m_rearReceiver) : m_frontReceiver;
  if (!m_dualMode)
    return;
  // For example, which = 1 with single set gives 13012, which = 0 with single set gives 13011, and
  // without single the result is 13007 for either receiver.
  const unsigned combination = single ? (which != 0 ? kComboRear : kComboFront) : kComboBoth;
  // Listeners are told only when the combination really changes; selecting the same one again is
  // silent.
  if (combination != m_currentCombination) {
    m_currentCombination = combination;
    NotifyAll(kMessageSensorsChanged, 0, 0);
  }
}

void CScraperMachine::SetNEZElevation(double elevation)
{
  // Only stored here. The control cycles pick it up on the event thread and feed it to the survey
  // receiver.
  m_nezElevation = elevation;
}

void CScraperMachine::SetNEZMode(bool on)
{
  // Switching on needs no work: the mode takes effect once an elevation is set, since the cycles
  // act on any value other than GEO_UNSET.
  if (on)
    return;
  // Cleared before the receivers are, so that a cycle reading it from here on does not feed the
  // old elevation back to them.
  m_nezElevation = GEO_UNSET;
  for (CGPS* receiver : {m_frontReceiver, m_rearReceiver})
    if (receiver)
      receiver->UpdateNEZ(GEO_UNSET);
}

void CScraperMachine::SetElevationSurface(CGeoSurface* surface, bool)
{
  // Reaches the listed sensors only, so in single mode the rear receiver is not given the surface.
  for (CPositionSensor* sensor : m_positionSensors)
    sensor->SetElevationSurface(surface, false);
}

void CScraperMachine::KnobLeft(double delta)
{
  // The turn is subtracted: an offset of 0.10 and a delta of 0.02 leave 0.08.
  if (m_frontReceiver)
    m_frontReceiver->SetElevationOffset(m_frontReceiver->AdditionalElevationOffset() - delta);
}

void CScraperMachine::KnobRight(double delta)
{
  // The rear receiver exists in single mode too, so the mode is tested as well as the pointer.
  if (m_dualMode && m_rearReceiver)
    m_rearReceiver->SetElevationOffset(m_rearReceiver->AdditionalElevationOffset() - delta);
}

// ---- Points and the base position ----

CAgScraper* CScraperMachine::SurveyScraper() const
{
  // The && binds before the ?:, so the rear bowl is returned only when its receiver is selected
  // and the bowl exists. With nothing built both receiver pointers can be null and equal; the bowl
  // test then leads to the front pointer, which callers check for null.
  return m_surveySensor == m_rearReceiver && m_rearScraper ? m_rearScraper : m_frontScraper;
}

bool CScraperMachine::PrimaryPointOfInterest(CGeoPoint& point, bool grid)
{
  CAgScraper* scraper = SurveyScraper();
  return scraper && scraper->GetPrimaryPOI(point, grid);
}

void CScraperMachine::GetViewPoints(CGeoPoint& plan, CGeoPoint&, CGeoPoint&)
{
  // Only the plan point is filled; the other two are left as the caller passed them.
  if (CAgScraper* scraper = SurveyScraper())
    scraper->GetPrimaryPOI(plan, true);
}

bool CScraperMachine::GetBroadcastBasePosition(geo_llh& llh)
{
  if (!m_frontReceiver || !(m_frontReceiver->PosFix() & kDifferential))
    return false;
  return m_frontReceiver->GetBroadcastBasePosition(llh);
}

bool CScraperMachine::OverrideBroadcastBasePosition(bool flag, geo_llh& llh)
{
  // The front receiver goes first, and its refusal ends the call before the rear one is touched.
  // In dual mode the rear one's answer is the result.
  if (!m_frontReceiver || !m_frontReceiver->OverrideBroadcastBasePosition(flag, &llh))
    return false;
  if (m_dualMode && m_rearReceiver)
    return m_rearReceiver->OverrideBroadcastBasePosition(flag, &llh);
  return true;
}

// ---- Observations and the adjust dialogs ----

bool CScraperMachine::MakeObservation(SensorObservation& observation)
{
  // Loaded once, so that the observation and its reduction use the same receiver even if the
  // selection changes in between.
  CPositionSensor* receiver = m_surveySensor.load();
  CAgScraper* scraper = SurveyScraper();
  if (!receiver || !scraper || !receiver->MakeObservation(observation))
    return false;
  // Takes precedence: when both flags are set the point is reduced by the sensor height and not
  // moved to the primary point.
  if (observation.reduceBySensorHeight) {
    receiver->ReduceObservation(observation, scraper->SensorOffsetAbove());
    return true;
  }
  if (!observation.moveToPrimaryPOI)
    return true;
  // The bowl's primary point is carried from its receiver with the bowl's attitude; the event
  // thread moves the bowl between its passes, so the attitude and the point are read in one.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CGeo7PTrans& attitude = scraper->Trans();
  CGeo7PTrans toGrid;
  // The bowl's rotations are combined with a shift to the observed point, so the primary point,
  // read below in the bowl's own frame, lands in the grid relative to the receiver's position.
  toGrid.Set(geo_nee{0.0, 0.0, 0.0}, attitude.RotX(), attitude.RotY(), attitude.RotZ(),
             observation.point.Easting(), observation.point.Northing(), observation.point.Elevation(), 1.0, 0.0,
             0.0);
  CGeoPoint point;
  scraper->GetPrimaryPOI(point, false);
  point.GridTransform(toGrid);
  observation.point = point;
  return true;
}

bool CScraperMachine::GetSensorAdjustDialog(CSensorButton* button, CSensorAdjustDlg** out, CWnd* parent,
                                            unsigned dialogId)
{
  if (!out)
    return false;
  *out = nullptr;
  if (!button)
    return false;
  // The button is matched by receiver name, and each receiver's dialog is opened with the bowl
  // that carries it.
  const CString& name = button->Identifier();
  if (m_frontReceiver && name == m_frontReceiver->Name())
    *out = m_frontReceiver->GetAdjustmentDlg(m_frontScraper, parent, dialogId);
  else if (m_rearReceiver && name == m_rearReceiver->Name())
    *out = m_rearReceiver->GetAdjustmentDlg(m_rearScraper, parent, dialogId);
  if (!*out)
    return false;
  // Flagged only once a dialog exists, so a failed opening leaves the machine's state as it was.
  SetSensorAdjustOpen(true);
  return true;
}

void CScraperMachine::EndSensorAdjust(CSensorButton* button, CSensorAdjustDlg* dialog)
{
  // The machine's own ending reads the dialog's requests before it ends anything, so it goes
  // first; the dialog is gone once a receiver ends it. The buttons carry the receivers' names
  // (the machine's own look-up goes by the mount text): the receiver the dialog was opened on
  // ends it then, in single mode the unlisted rear one too (ending twice ends nothing more).
  const CString name = button ? button->Identifier() : CString();
  CMachine::EndSensorAdjust(button, dialog);
  if (name.IsEmpty())
    return;
  for (CGPS* receiver : {m_frontReceiver, m_rearReceiver})
    if (receiver && name == receiver->Name())
      receiver->EndSensorAdjust();
}

// ---- Control cycles ----

bool CScraperMachine::CalcControlConditionNotMet()
{
  CSiteParameters* site = CSiteParameters::Instance();
  // True as soon as one thing is absent: the front receiver's fix, the site, its control flag or
  // its localization. The rear bowl's cycle tests the site the same way, but with its own
  // receiver's fix.
  return !(Fixed(m_frontReceiver) && site && site->ControlFlag() && site->Localization());
}

bool CScraperMachine::CalcControlData()
{
  if (!m_frontScraper || !m_frontReceiver)
    return false;
  // The UI thread may clear the elevation at any time: it is read once.
  const double nez = m_nezElevation.load();
  // The elevation is meant for the bowl, so the sensor's height above it is taken off before it
  // goes to the receiver: 100.0 with an offset of 2.5 sends 97.5. The other receiver is not fed.
  if (nez != GEO_UNSET && m_surveySensor == m_frontReceiver)
    m_frontReceiver->UpdateNEZ(nez - m_frontScraper->SensorOffsetAbove());
  if (!m_frontScraper->CalcControlData(&m_frontReceiver->ElevationIterator()))
    return false;
  // Without a fix the data is still calculated and the result is still true; only the sending to
  // the valves is held back.
  if (Fixed(m_frontReceiver))
    m_frontScraper->SendControlData();
  return true;
}

void CScraperMachine::EventOccurred(HANDLE event)
{
  // The rear bowl's whole cycle, run when its receiver signals. Other events, a lost fix or an
  // unready site end it here or just below, before anything is calculated, sent or notified.
  if (event != m_scraperEvent || !m_rearReceiver || !m_rearScraper || !Fixed(m_rearReceiver))
    return;
  CSiteParameters* site = CSiteParameters::Instance();
  if (!site || !site->ControlFlag() || !site->Localization())
    return;
  CGeoPoint position;
  if (!m_rearReceiver->GetPosition(position))
    return;
  // The rear bowl takes the machine's bearing as its heading, and it must have it before its
  // transform is updated from the new position.
  m_rearScraper->SetHeading(Bearing());
  m_rearScraper->UpdateTrans(position, m_rearReceiver->Name(), 0.0, 0.0, false, 0.0, 0.0);
  const bool ok = m_rearScraper->CalcControlData(&m_rearReceiver->ElevationIterator());
  if (ok)
    m_rearScraper->SendControlData();
  // Whether the calculation succeeded doubles as the design-area state: a failure marks the
  // receiver as outside and sends no control data.
  m_rearReceiver->SetWithinDesignArea(ok);
  const double nez = m_nezElevation.load();
  if (nez != GEO_UNSET && m_surveySensor == m_rearReceiver)
    m_rearReceiver->UpdateNEZ(nez - m_rearScraper->SensorOffsetAbove());
  // Comes after the transform and the calculation, so the cut shown is this cycle's, taken at the
  // point where the receiver is mounted.
  m_rearReceiver->UpdateCut(
      m_rearScraper->GetElevation(static_cast<SensorMountPoint>(m_rearReceiver->MountPosition())));
  NotifyAll(MM_GUIDANCE_UPDATED, 0, 0);
}

// ---- Steering ----

double CScraperMachine::SteerGridOffset(const CGeoPoint& point, const geo_nee& origin, double theta,
                                        double interval, double bearing)
{
  // Written as a negation so that a NaN interval is refused along with zero and negative ones.
  if (!(interval > 0.0))
    return GEO_UNSET;
  // Into the grid frame about the origin: along runs on theta, across to its right.
  CGeoPoint p = point;
  const double dn = p.Northing() - origin.north;
  const double de = p.Easting() - origin.east;
  // With theta at a quarter turn (east), along becomes de and across becomes -dn: a point north of
  // the line lies to its left and comes out negative.
  const double along = dn * std::cos(theta) + de * std::sin(theta);
  const double across = -dn * std::sin(theta) + de * std::cos(theta);
  (void)along;
  // Truncation goes towards zero, so the nearest line may be one further out on either side, hence
  // the three candidates. With an interval of 10, across 27 gives node 20 and matches the line at
  // 30 with -3; across -27 gives node -20 and matches -30 with 3.
  const double nodeAcross = std::trunc(across / interval) * interval;
  double offset = GEO_UNSET;
  for (int k = -1; k <= 1; ++k) {
    // The line k intervals across from the node, parallel to theta; the point's signed
    // distance from it, positive to the line's right.
    const double d = across - (nodeAcross + k * interval);
    // Strictly less, so a point exactly midway matches no line: across 25 is 5 from both 20 and
    // 30, and the offset stays GEO_UNSET.
    if (std::fabs(d) < interval / 2.0)
      offset = d;
  }
  if (offset != GEO_UNSET) {
    // Folded to at most half a turn, so that 350 degrees counts as 10. Beyond a quarter turn the
    // machine is driving against theta and its right is the line's left, so the sign flips: -3 on
    // a bearing opposite to theta becomes 3.
    double divergence = std::fabs(geo_normalised_bearing(bearing - theta));
    if (divergence > std::numbers::pi)
      divergence = 2.0 * std::numbers::pi - divergence;
    if (divergence > std::numbers::pi / 2.0)
      offset = -offset;
  }
  return offset;
}

void CScraperMachine::CalcSteering(CGeoPoint& point)
{
  CMachine::CalcSteering(point);
  CGeoPlane* grid = m_propulsion->SteerGrid();
  if (!grid)
    return;
  CGeoPoint middle;
  // Cleared before the blade edge is read, so that a failed read or a point midway between lines
  // leaves no offset from the previous pass.
  m_propulsion->SetAdditionalSteerOffset(GEO_UNSET);
  if (!m_implement->MidEdge(middle, true))
    return;
  // The implement is the front bowl, so the offset is that of its middle edge in grid coordinates,
  // not of a receiver.
  const double offset = SteerGridOffset(middle, grid->PointOnSurface(), grid->MainfallOrientation(),
                                        grid->GridInterval(), Bearing());
  if (offset != GEO_UNSET)
    m_propulsion->SetAdditionalSteerOffset(offset);
}
