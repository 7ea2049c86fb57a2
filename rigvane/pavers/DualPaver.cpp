// The dual paver model: construction from the machine file (sensors by sensor input and mount
// point, propulsion, controller and its wiring), destruction, the screed set-up and the identity
// and capability answers.
#include "rigvane/pavers/DualPaver.h"

#include "dovrel/can/SNet.h"
#include "dovrel/can/Vurmel.h"
#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/2DElevationControlInterface.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/implement/SwitchControlInterface.h"
#include "dovrel/implement/ValveControlInterface.h"
#include "dovrel/machine_controllers/GandZL.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/machine_controllers/Navitronic.h"
#include "dovrel/machine_controllers/NavitronicCAN.h"
#include "dovrel/machine_controllers/Niveltronic3D.h"
#include "dovrel/machine_controllers/PowerCurber.h"
#include "dovrel/machine_controllers/PowerCurber7700.h"
#include "dovrel/machine_controllers/PowerPaver.h"
#include "dovrel/machine_controllers/Roadtec.h"
#include "dovrel/machine_controllers/WirtgenLT.h"
#include "dovrel/machine_controllers/WirtgenPLC.h"
#include "dovrel/machine_controllers/WirtgenSP.h"
#include "dovrel/machine_controllers/WirtgenVAra.h"
#include "dovrel/machine_controllers/Zuzizoru.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/sensor/PositionSensorSimulator.h"
#include "rigvane/dialogs/WorkingWindowsDlg.h"
#include "dovrel/sensor/SlopeControlInterface.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "dovrel/comms/AsciiIO.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/road/GeoRoadIterator.h"

#include <algorithm>
#include <cmath>

namespace {

// Motion limits of the position sensors: (horizontal m/s, vertical m/s, update ms, regression
// count, tolerance m); the receivers take the finer tolerance.
constexpr double kMaxHorizontalSpeed = 15.0;
constexpr double kMaxVerticalSpeed = 3.0;
constexpr DWORD kUpdateMs = 100;
constexpr int kRegressionCount = 20;
constexpr double kStationTolerance = 0.015;
constexpr double kReceiverTolerance = 0.005;
constexpr int kHorizontalSmoothing = 8;

// The path calculator's limits.
constexpr double kPathHorizontalSpeed = 5.0;
constexpr double kPathVerticalSpeed = 3.0;
constexpr DWORD kPathUpdateRate = 100;
constexpr int kPathRegressionCount = 5;
constexpr double kPathTolerance = 0.1;

constexpr const wchar_t* kKordel = L"Kordel";
// The texts from here on appear again as literals in ControllerTable, and MakeController compares
// the row's text with them. The spellings must stay equal: if they differ, the row is still found
// but no branch matches, and the generic network controller is made with that row's interfaces.
constexpr const wchar_t* kRoadtec = L"Roadtec";
constexpr const wchar_t* kWirtgen = L"Wirtgen";
constexpr const wchar_t* kWirtgenSP = L"Wirtgen SP";
constexpr const wchar_t* kGandZ = L"Guntert and Zimmerman";
constexpr const wchar_t* kNavitronicCAN = L"NavitronicCAN";
constexpr const wchar_t* kNiveltronic3D = L"Niveltronic3D";

// The Wirtgen network controller's slope channels: name, axis and mount.
struct SlopeChannel {
  const wchar_t* name;
  SlopeSensorAxis axis;
  SlopeSensorMountPoint mount;
};
// Both axes on each of the two implement mounts. The name is passed to GetSlopeSensor and is also
// the key in m_controllerSlopeChannels, so two rows must not share one: the second would replace
// the first in the map.
constexpr SlopeChannel kWirtgenSlopeChannels[] = {
    {L"Left Long", SLOPE_AXIS_MAIN, SLOPE_MOUNT_IMPLEMENT},
    {L"Left Croos", SLOPE_AXIS_CROSS, SLOPE_MOUNT_IMPLEMENT},
    {L"Right Long", SLOPE_AXIS_MAIN, SLOPE_MOUNT_IMPLEMENT_SECONDARY},
    {L"Right Cross", SLOPE_AXIS_CROSS, SLOPE_MOUNT_IMPLEMENT_SECONDARY},
};

// Takes the pointer by reference so that the caller's member itself becomes null. Deleting null
// does nothing, which lets ReleasePaverParts run over a paver whose construction stopped halfway.
template <typename T>
void DeleteAndClear(T*& pointer)
{
  delete pointer;
  pointer = nullptr;
}

// The mounting code of the Navitronic network controllers: 0 left, 1 right, 2 both.
int NetworkMounting(SensorMountPoint mount)
{
  if (mount == SMP_IMPLEMENT_LEFT)
    return 0;
  if (mount == SMP_IMPLEMENT_RIGHT)
    return 1;
  // Dual sensors and a left-and-right mount both end up here.
  return 2;
}

// The network controllers whose right side can be the primary one: the paver makes them through
// this adapter, which opens the controller's own choice of primary side to the paver.
template <typename Base>
class PrimarySideNet : public Base, public DualPaverPrimarySide {
public:
  using Base::Base;
  // The qualification with this is required: the base is a template parameter, so the compiler
  // does not look up an unqualified name in it.
  void SetRightPrimary(bool right) override { this->SetRightSidePrimary(right); }
  bool RightPrimary() const override { return this->RightSidePrimary(); }
};

} // namespace

// ---- Controller table ----

const std::vector<DualPaverControllerRow>& CDualPaver::ControllerTable()
{
  // text, interfaces, flag A, flag B, right primary on side 6, cross-track only
  static const std::vector<DualPaverControllerRow> table = {
      {L"Wirtgen", DPI_STEERING | DPI_SLOPE | DPI_2D_ELEVATION, false, false, true, false},
      {L"Guntert and Zimmerman", DPI_STEERING | DPI_SLOPE | DPI_VALVE, true, false, false, false},
      {L"Roadtec", DPI_STEERING | DPI_VALVE | DPI_SWITCH, true, false, false, false},
      {L"CMI", DPI_STEERING | DPI_SLOPE | DPI_VALVE | DPI_SWITCH, true, false, false, false},
      {L"Power Paver", DPI_STEERING | DPI_VALVE, false, true, false, false},
      {L"Power Curber", DPI_STEERING | DPI_VALVE, false, false, false, false},
      {L"Power Curber 7700", DPI_STEERING | DPI_VALVE, false, false, false, false},
      {L"VAra J1939", DPI_STEERING, false, false, true, false},
      {L"Zuzizoru", DPI_STEERING, false, false, true, false},
      {L"Navitronic", DPI_STEERING | DPI_SLOPE, false, false, false, false},
      {L"NavitronicCAN", DPI_STEERING | DPI_SLOPE | DPI_2D_ELEVATION, false, false, false, false},
      {L"Niveltronic3D", DPI_STEERING | DPI_SLOPE | DPI_2D_ELEVATION, false, false, false, false},
      {L"Wirtgen SP", DPI_STEERING | DPI_SLOPE, false, false, false, true},
      {L"Wirtgen PLC", DPI_STEERING | DPI_VALVE, false, false, false, false},
      {L"WirtgenR", DPI_SLOPE, false, false, false, false},
      {L"Gomaco G+", DPI_STEERING | DPI_SLOPE | DPI_VALVE, false, true, false, false},
      {nullptr, DPI_STEERING, false, false, true, false},
  };
  // Built on the first call and kept until the program ends, so references to its rows stay valid.
  // The row with the null text must stay last, because ControllerRow returns the last row for a
  // text it does not find.
  return table;
}

// Looks for an exact match. A text that is not in the table gets the last row: steering only, with
// the right side made primary on a right mount.
const DualPaverControllerRow& CDualPaver::ControllerRow(const CString& controlType)
{
  const auto& table = ControllerTable();
  for (const DualPaverControllerRow& row : table)
    if (row.text && controlType == row.text)
      return row;
  return table.back();
}

// The constructor, MakeSecondSide and WireController rely on this answer for how stations are made
// and wired, so another input of this kind has to be added here and not at the callers.
bool CDualPaver::IsTervasc(const CString& positionInput)
{
  return positionInput == L"Dostrel-SLR4" || positionInput == L"Hublen-SLR4";
}

// ---- Construction ----

CDualPaver::CDualPaver(const CString& name, CXMLMachineFile& file) : CMachine(name, file)
{
  try {
    Init();
    // The header's sensor type (the paver's sensor family), mount point and control type are
    // the machine's (read by the base); the paver keeps the mount point it was built for.
    m_sensorMount = m_currentMountPoint;
    XMLImplement implement;
    implement.Name = CScreed::StaticIdentifier();
    if (!file.ExtractRecord(implement, 0)) {
      implement = XMLImplement();
      implement.Name.Empty();
      file.ExtractRecord(implement, 0);
    }
    // The implement record carries no offset ahead of the body: the screed's reference is the
    // record's own point, so the body's front edge is the propulsion's.
    m_implementAheadOffset = 0.0;

    // The order matters. MakePropulsion reads the ahead offset set above, the second side links
    // itself to the primary receiver made before it, the controller sets options on the
    // propulsion, the wiring needs sensors, propulsion and controller, and FinishSensors works on
    // the sensors then in place.
    MakePropulsion(file);
    // The Tervasc test has to come first, because SensorInputIsTS alone would also send those
    // inputs to MakeTotalStations.
    if (SensorInputIsTS() && IsTervasc(m_positionInput))
      MakeTervascStations(file);
    else if (SensorInputIsTS())
      MakeTotalStations(file);
    else if (SensorFamily() == CGPS::StaticIdentifier())
      MakeReceivers(file);
    else {
      // A family not matched above lands here, pzGPS+GPS among them; its second receiver comes
      // from MakeSecondSide.
      const bool right = m_sensorMount == SMP_IMPLEMENT_RIGHT;
      m_primarypzGPS = new CpzGPS(right ? kImplementRight : kImplementLeft, file, m_positionEvent);
      m_primarypzGPS->SetMountPosition(right ? SMP_IMPLEMENT_RIGHT : SMP_IMPLEMENT_LEFT);
      m_primarypzGPS->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                                          kReceiverTolerance);
      m_primarySensor = m_primarypzGPS;
      AddToSensorList(m_primarypzGPS);
    }
    MakeSecondSide(file);
    // MakePropulsion switched alignment steering off; a mount on one side only is the case that
    // switches it back on.
    const bool sideMount = m_sensorMount == SMP_IMPLEMENT_LEFT || m_sensorMount == SMP_IMPLEMENT_RIGHT;
    m_propulsion->SetAllowAlignmentSteering(sideMount);

    MakeController(file);
    WireController();
    FinishSensors();
  } catch (...) {
    // A constructor that throws does not get its own destructor run, so the parts made so far are
    // released here. The base class is complete by then and is destroyed by the language.
    ReleasePaverParts();
    throw;
  }
}

// Leaves the paver with its event and iterators but makes no sensors, propulsion or controller;
// ReleasePaverParts copes with that because deleting null does nothing.
CDualPaver::CDualPaver() { Init(); }

CDualPaver::~CDualPaver()
{
  // The event thread calls the paver's overrides: it stops before any part goes.
  StopAvoidanceThread();
  // The cab's dialogs point at the sensors and the controller: they go first.
  m_handover.reset();
  m_workingWindowsDlg.reset();
  m_diagnostics.reset();
  // The right position event was given to AddEvent in FinishSensors and ReleasePaverParts closes
  // its handle, so the thread has to be gone before that as well.
  ShutDownEventThread(false);
  ReleasePaverParts();
}

void CDualPaver::Init()
{
  // An auto-reset event, initially unsignalled: a wait that it satisfies also resets it. The
  // second side's sensors are created with it, the primary ones with m_positionEvent.
  m_rightPositionEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_leftSurfaceIt = new CGeoSurfaceIterator();
  m_rightSurfaceIt = new CGeoSurfaceIterator();
  m_leftRoadIt = new CGeoRoadIterator();
  m_rightRoadIt = new CGeoRoadIterator();
}

// A combined family is two identifiers joined with a plus sign and compared as one text, so their
// order counts: GPS first would not match.
bool CDualPaver::SensorInputIsTSPlusGPS() const
{
  return SensorFamily() == CTotalStation::StaticIdentifier() + L"+" + CGPS::StaticIdentifier();
}

bool CDualPaver::SensorInputIsPzGPSPlusGPS() const
{
  return SensorFamily() == CpzGPS::StaticIdentifier() + L"+" + CGPS::StaticIdentifier();
}

bool CDualPaver::SensorInputIsTS() const
{
  return SensorFamily() == CTotalStation::StaticIdentifier() || SensorInputIsTSPlusGPS();
}

// Null and repeated pointers are ignored, so callers need not test for them. The list does not own
// its sensors; ReleasePaverParts empties it and deletes them through the members that do.
void CDualPaver::AddToSensorList(CPositionSensor* sensor)
{
  if (sensor && std::find(m_positionSensors.begin(), m_positionSensors.end(), sensor) == m_positionSensors.end())
    m_positionSensors.push_back(sensor);
}

void CDualPaver::MakePropulsion(CXMLMachineFile& file)
{
  XMLPropulsion record;
  file.ExtractRecord(record, 0);
  double front = 0.0;
  double rear = 0.0;
  if (record.Type == C4Track::StaticIdentifier()) {
    m_fourTrack = new C4Track(file);
    m_fourTrack->SetLegImagesRotate(true);
    m_propulsion = m_fourTrack;
    // The front legs' ahead offset is the front edge; the rear legs stand behind the reference
    // (a negative ahead offset), their distance behind it the rear edge.
    front = m_fourTrack->FrontLeftLeg().ahead;
    rear = -m_fourTrack->RearLeftLeg().ahead;
    // Legs at -1.5 and 1.5 to the right give a width of 3.0; the two-track branch reaches the same
    // figure by doubling the left leg's distance.
    m_bodyWidth = std::fabs(m_fourTrack->FrontRightLeg().right - m_fourTrack->FrontLeftLeg().right);
  } else {
    m_twoTrack = new C2Track(file);
    m_propulsion = m_twoTrack;
    // A two-track's legs reach from the reference to the tracks' front: the body ends at the
    // reference behind, and its track offset is the left leg's lateral offset.
    front = m_twoTrack->LeftLeg().ahead;
    rear = 0.0;
    m_bodyWidth = 2.0 * std::fabs(m_twoTrack->LeftLeg().right);
  }
  m_propulsion->SetAllowAlignmentSteering(false);
  // rear is a distance while the offset is signed. With front legs at 2.0 ahead and rear legs at
  // -1.5, rear is 1.5, the rear offset -1.5, the front offset 2.0 and the length 3.5.
  m_screedRearOffset = -rear;
  m_screedFrontOffset = front + m_implementAheadOffset;
  m_bodyLength = m_screedFrontOffset + rear;
}

// Hands the caller a new station that is in no list yet. The caller has to store it in a member
// that ReleasePaverParts deletes, and to list it when it is to be used.
CKorvelmMC* CDualPaver::MakeStation(const CString& name, CXMLMachineFile& file, HANDLE event, int mount)
{
  auto* station = new CKorvelmMC(name, file, event);
  station->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                               kStationTolerance);
  station->setHorizontalSmoothing(kHorizontalSmoothing);
  station->SetMountPosition(mount);
  return station;
}

void CDualPaver::MakeTervascStations(CXMLMachineFile& file)
{
  XMLTervascLPS tervasc;
  file.ExtractRecord(tervasc, 0);
  m_primaryLPSName = tervasc.PrimaryLPSName;
  m_secondaryLPSName = tervasc.SecondaryLPSName;
  // With one side in use the second name is dropped, so the named stations made in the loop below,
  // other than the primary, become standbys.
  if (m_sensorMount == SMP_IMPLEMENT_LEFT || m_sensorMount == SMP_IMPLEMENT_RIGHT)
    m_secondaryLPSName.Empty();

  mc::CLPS* primary = nullptr;
  mc::CLPS* secondary = nullptr;
  // Records are read by index until one is not found; the skips use continue, which still advances
  // the index. The record is declared inside the loop so that no field of the previous one carries
  // over.
  for (int index = 0;; ++index) {
    XMLTotalStation record;
    record.Type = CTotalStation::StaticIdentifier();
    if (!file.ExtractRecord(record, index))
      break;
    if (record.Name.Left(6) == L"Serial")
      continue;
    // The control box's total-station component (component type 0) is a Tervasc LPS; another
    // instrument's record is kept and written back unchanged.
    if (record.McComponentType != 0) {
      m_otherTotalStations.push_back(record);
      continue;
    }
    // A name is made once: a second record of the same name would leave the first station
    // owned by nothing while the sensors still point at it.
    if (m_lpsByName.count(record.Name))
      continue;
    const bool isPrimary = record.Name == m_primaryLPSName;
    // Of these stations only the primary signals the main position event; the secondary and the
    // standbys share the right one.
    auto* lps = new mc::CLPS(record.Name, file, isPrimary ? m_positionEvent : m_rightPositionEvent);
    if (isPrimary)
      lps->SetIsPrimary(true);
    else if (record.Name != m_secondaryLPSName)
      SetStandby(lps, true);
    lps->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount, kStationTolerance);
    m_lpsByName[record.Name] = lps;
    m_lpsStateA[record.Name] = 0;
    m_lpsStateB[record.Name] = 0;
    AddToSensorList(lps);
    lps->SetHasAName();
    if (isPrimary) {
      primary = lps;
      lps->SetMountPosition(m_sensorMount);
    } else if (!m_secondaryLPSName.IsEmpty() && record.Name == m_secondaryLPSName) {
      secondary = lps;
      lps->SetMountPosition(SMP_IMPLEMENT_RIGHT);
    }
  }
  // Assigned after the loop, so the two records may stand in either order in the file. If no
  // record carries the primary name, the primary sensor stays as it was before this method.
  if (primary) {
    m_primaryLPS = primary;
    m_primarySensor = primary;
  }
  if (secondary) {
    m_secondaryLPS = secondary;
    m_secondarySensor = secondary;
  }
  if (primary && secondary)
    primary->SetAuxiliaryLPS(secondary, false, false);
}

// The member named left holds the primary station on either side: with a right mount it is built
// from Implement Right and mounted right. The standby station is created in any case, but enters
// the sensor list only when the file has a record for it and it is in use. Both signal the same
// event.
void CDualPaver::MakeTotalStations(CXMLMachineFile& file)
{
  const bool right = m_sensorMount == SMP_IMPLEMENT_RIGHT;
  const int mount = right ? SMP_IMPLEMENT_RIGHT : SMP_IMPLEMENT_LEFT;
  m_leftTS = MakeStation(right ? kImplementRight : kImplementLeft, file, m_positionEvent, mount);
  m_primaryLPS = m_leftTS;
  m_primarySensor = m_leftTS;
  AddToSensorList(m_leftTS);
  const CString standbyName = right ? kImplementRightSecondary : kImplementLeftSecondary;
  m_leftStandbyTS = MakeStation(standbyName, file, m_positionEvent, mount);
  SetStandby(m_leftStandbyTS, true);
  XMLTotalStation record;
  record.Name = standbyName;
  record.Type = CTotalStation::StaticIdentifier();
  m_leftStandbyRecorded = file.ExtractRecord(record, 0);
  if (m_leftStandbyRecorded && m_leftStandbyTS->InUse())
    AddToSensorList(m_leftStandbyTS);
}

void CDualPaver::MakeReceivers(CXMLMachineFile& file)
{
  CString name = kImplementLeft;
  int mount = SMP_IMPLEMENT_LEFT;
  // Dual sensors keep the left name here; MakeSecondSide adds the right receiver.
  if (m_sensorMount == SMP_IMPLEMENT_RIGHT) {
    name = kImplementRight;
    mount = SMP_IMPLEMENT_RIGHT;
  } else if (m_sensorMount == SMP_IMPLEMENT_LEFT_AND_RIGHT) {
    name = kImplementLeftAndRight;
    mount = SMP_IMPLEMENT_LEFT_AND_RIGHT;
  }
  m_primaryGPS = new CGPS(name, file, m_positionEvent);
  m_primaryGPS->SetMountPosition(mount);
  m_primaryGPS->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                                    kReceiverTolerance);
  m_primarySensor = m_primaryGPS;
  AddToSensorList(m_primaryGPS);
  if (m_sensorMount == SMP_IMPLEMENT_LEFT_AND_RIGHT && m_primaryGPS->Comms() &&
      m_primaryGPS->Comms()->GetCommsType() == SerialCable) {
    // A receiver on a cable gives the right antenna's position as a second receiver.
    m_secondaryGPS = new CGPS(kImplementRight, file, m_rightPositionEvent);
    m_secondaryGPS->SetMountPosition(SMP_IMPLEMENT_RIGHT);
    m_secondaryGPS->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                                        kReceiverTolerance);
    m_secondarySensor = m_secondaryGPS;
    AddToSensorList(m_secondaryGPS);
    m_primaryGPS->SetAuxiliaryGPS(m_secondaryGPS, true, true, true, true);
  }
}

// Adds the sensor of the other side; at most one branch runs. A plain left or right mount without
// a combined family matches none and leaves m_secondarySensor as it was. A dual Tervasc machine of
// the plain station family also matches none, because MakeTervascStations deals with both of its
// stations.
void CDualPaver::MakeSecondSide(CXMLMachineFile& file)
{
  const bool dual = m_sensorMount == SMP_DUAL_SENSORS;
  if (dual && SensorFamily() == CTotalStation::StaticIdentifier() && !IsTervasc(m_positionInput)) {
    m_rightTS = MakeStation(kImplementRight, file, m_rightPositionEvent, SMP_IMPLEMENT_RIGHT);
    m_secondaryLPS = m_rightTS;
    m_secondarySensor = m_rightTS;
    AddToSensorList(m_rightTS);
    m_rightStandbyTS = MakeStation(kImplementRightSecondary, file, m_rightPositionEvent, SMP_IMPLEMENT_RIGHT);
    SetStandby(m_rightStandbyTS, true);
    XMLTotalStation record;
    record.Name = kImplementRightSecondary;
    record.Type = CTotalStation::StaticIdentifier();
    m_rightStandbyRecorded = file.ExtractRecord(record, 0);
    if (m_rightStandbyRecorded && m_rightStandbyTS->InUse())
      AddToSensorList(m_rightStandbyTS);
  } else if (SensorInputIsTSPlusGPS() || SensorInputIsPzGPSPlusGPS()) {
    // The other side's receiver gives only the heading.
    const bool left = m_sensorMount == SMP_IMPLEMENT_RIGHT;
    // The heading receiver goes opposite the primary: on the left for a right mount, on the right
    // for any other mount.
    m_secondaryGPS = new CGPS(left ? kImplementLeft : kImplementRight, file, m_rightPositionEvent);
    m_secondaryGPS->SetMountPosition(left ? SMP_IMPLEMENT_LEFT : SMP_IMPLEMENT_RIGHT);
    m_secondaryGPS->SetIsHeadingOnly(true);
    m_secondaryGPS->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                                        kReceiverTolerance);
    m_secondarySensor = m_secondaryGPS;
    AddToSensorList(m_secondaryGPS);
  } else if (dual && SensorFamily() == CpzGPS::StaticIdentifier()) {
    m_rightpzGPS = new CpzGPS(kImplementRight, file, m_rightPositionEvent);
    m_rightpzGPS->SetMountPosition(SMP_IMPLEMENT_RIGHT);
    m_rightpzGPS->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                                      kReceiverTolerance);
    m_secondarySensor = m_rightpzGPS;
    AddToSensorList(m_rightpzGPS);
    if (m_primarypzGPS) {
      // Each receiver gets the other as its auxiliary; with plain GPS below only the primary does.
      m_primarypzGPS->SetAuxiliaryGPS(m_rightpzGPS, false, true, false);
      m_rightpzGPS->SetAuxiliaryGPS(m_primarypzGPS, false, true, false);
    }
  } else if (dual && SensorFamily() == CGPS::StaticIdentifier()) {
    m_secondaryGPS = new CGPS(kImplementRight, file, m_rightPositionEvent);
    m_secondaryGPS->SetMountPosition(SMP_IMPLEMENT_RIGHT);
    m_secondaryGPS->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                                        kReceiverTolerance);
    m_secondarySensor = m_secondaryGPS;
    AddToSensorList(m_secondaryGPS);
    if (m_primaryGPS)
      m_primaryGPS->SetAuxiliaryGPS(m_secondaryGPS, false, true, false, false);
  }
}

void CDualPaver::MakeController(CXMLMachineFile& file)
{
  XMLPaver paver;
  file.ExtractRecord(paver, 0);
  m_source2D = paver.Source2D;
  // The row decides which interfaces and options are used, the text decides which class is made.
  // For a control type that is not in the table the row has no text, so the comparisons fail and
  // the last branch makes the generic network controller.
  const DualPaverControllerRow& row = ControllerRow(m_controlInterfaceName);
  const CString text = row.text ? row.text : L"";
  const bool side6 = m_sensorMount == SMP_IMPLEMENT_RIGHT;

  CControlInterface* controller = nullptr;
  if (text == kWirtgen) {
    auto* wirtgen = new PrimarySideNet<CWirtgenVAra>(file);
    controller = static_cast<CImplementControlInterface*>(wirtgen);
    for (const SlopeChannel& channel : kWirtgenSlopeChannels)
      m_controllerSlopeChannels[channel.name] = wirtgen->GetSlopeSensor(channel.axis, channel.name, channel.mount);
    if (SensorFamily() == CGPS::StaticIdentifier()) {
      wirtgen->SetpzGPSOn(static_cast<ImplementControlPosition>(0), true);
      wirtgen->SetpzGPSOn(static_cast<ImplementControlPosition>(1), true);
    }
  } else if (text == kGandZ) {
    controller = static_cast<CImplementControlInterface*>(new CGandZL(file));
  } else if (text == kRoadtec) {
    auto* roadtec = new CRoadtec(file);
    if (SensorFamily() == kQuolvern)
      roadtec->SetKordel(m_kordel);
    controller = static_cast<CImplementControlInterface*>(roadtec);
  } else if (text == L"CMI") {
    auto* cmi = new CVurmel(L"CMI", file, false, true);
    if (SensorFamily() == kQuolvern)
      cmi->SetKordel(m_kordel);
    controller = static_cast<CImplementControlInterface*>(cmi);
  } else if (text == L"Power Paver") {
    controller = static_cast<CImplementControlInterface*>(new CPowerPaver(file));
  } else if (text == L"Power Curber") {
    auto* curber = new CPowerCurber(file);
    curber->SetPaverMode(true);
    controller = static_cast<CImplementControlInterface*>(curber);
  } else if (text == L"Power Curber 7700") {
    controller = static_cast<CImplementControlInterface*>(new CPowerCurber7700(file, true));
  } else if (text == L"VAra J1939") {
    controller = static_cast<CImplementControlInterface*>(new PrimarySideNet<CSDJ1939>(file));
  } else if (text == L"Zuzizoru") {
    controller = static_cast<CImplementControlInterface*>(new PrimarySideNet<CZuzizoru>(file));
  } else if (text == L"Navitronic") {
    controller = static_cast<CImplementControlInterface*>(new CNavitronic(file));
  } else if (text == kNavitronicCAN) {
    controller = static_cast<CImplementControlInterface*>(
        new CNavitronicCAN(file, static_cast<NavitronicCANSensorMounting>(NetworkMounting(m_sensorMount))));
  } else if (text == kNiveltronic3D) {
    controller = static_cast<CImplementControlInterface*>(
        new CNiveltronic3D(file, static_cast<Niveltronic3DSensorMounting>(NetworkMounting(m_sensorMount))));
  } else if (text == kWirtgenSP) {
    auto* sp = new CWirtgenSP(file);
    sp->SetPaverMode(true);
    m_extendBeyondExtents = false;
    controller = static_cast<CImplementControlInterface*>(sp);
  } else if (text == L"Wirtgen PLC") {
    controller = static_cast<CImplementControlInterface*>(new CWirtgenPLC(file));
  } else if (text == L"WirtgenR") {
    controller = static_cast<CImplementControlInterface*>(new CWirtgenLT(file));
  } else if (text == L"Gomaco G+") {
    controller = static_cast<CImplementControlInterface*>(new CGomacoGPlus(file));
  } else {
    controller = static_cast<CImplementControlInterface*>(new PrimarySideNet<CSNet>(file));
  }

  // Each branch converted its object through CImplementControlInterface, so this cast gets that
  // same interface back, and the casts below cross from it to the object's other interfaces. A
  // cast to an interface the object lacks gives null.
  m_paverController = dynamic_cast<CImplementControlInterface*>(controller);
  // The row's mask has the last word: an interface that the class implements but its row leaves
  // out is not stored here.
  if (row.interfaces & DPI_STEERING)
    m_steeringControl = dynamic_cast<CSteeringControlInterface*>(controller);
  if (row.interfaces & DPI_SLOPE)
    m_slopeControl = dynamic_cast<CSlopeControlInterface*>(controller);
  if (row.interfaces & DPI_VALVE)
    m_valveControl = dynamic_cast<CValveControlInterface*>(controller);
  if (row.interfaces & DPI_SWITCH) {
    // Tested before the assignment so that m_switchStates keeps its earlier value when the
    // controller has no switch interface.
    if (auto* switches = dynamic_cast<CSwitchControlInterface*>(controller))
      m_switchStates = switches;
  }
  // 2D elevation needs two things to agree: the row offers it and the file's Source2D names this
  // same controller.
  if ((row.interfaces & DPI_2D_ELEVATION) && m_source2D == text)
    m_2DElevationControl = dynamic_cast<C2DElevationControlInterface*>(controller);
  // Only a right mount asks for this, and the cast finds the side choice that PrimarySideNet adds.
  // The row flag and the adapter have to be kept together: where the cast gives null, the flag
  // changes nothing.
  if (row.rightPrimaryOnSide6 && side6) {
    if (auto* net = dynamic_cast<DualPaverPrimarySide*>(controller))
      net->SetRightPrimary(true);
  }
  if (row.leftLegAngleOnly)
    m_propulsion->SetUseLeftLegAngleOnly(true);
  if (row.centreLegAngle)
    m_propulsion->SetUseCentreLegAngle(true);
  if (row.crossTrackOnly)
    m_propulsion->SetCrossTrackOnly(true);
}

// Runs after the sensors and the controller have been made. The controller is told which sides
// carry which sensors, then handed to the propulsion, the implement and, when it drives valves,
// the sensors.
void CDualPaver::WireController()
{
  if (!m_paverController)
    return;
  const bool hasFirstpzGPS = m_primarypzGPS != nullptr;
  m_paverController->SetDualpzGPS(m_primarypzGPS && m_rightpzGPS);
  // A single pzGPS receiver is held in m_primarypzGPS on either side, so the mount decides which
  // of the two arguments it fills: a right mount passes false, true. On a dual machine each
  // receiver answers for its own side.
  if (m_sensorMount == SMP_IMPLEMENT_LEFT)
    m_paverController->SetUsingpzGPS(hasFirstpzGPS, false);
  else if (m_sensorMount == SMP_IMPLEMENT_RIGHT)
    m_paverController->SetUsingpzGPS(false, hasFirstpzGPS);
  else
    m_paverController->SetUsingpzGPS(hasFirstpzGPS, m_rightpzGPS != nullptr);
  m_propulsion->SetControlInterface(m_steeringControl);
  m_implement->SetControlInterface(m_paverController);
  if (m_valveControl) {
    // Neither sensor pointer is tested, so both must point at an object even on a machine with one
    // sensor.
    m_primarySensor->SetValveControlInterface(m_valveControl);
    m_secondarySensor->SetValveControlInterface(m_valveControl);
  }
  const bool lps = m_primaryLPS != nullptr || IsTervasc(m_positionInput);
  const bool sideMount = m_sensorMount == SMP_IMPLEMENT_LEFT || m_sensorMount == SMP_IMPLEMENT_RIGHT;
  m_paverController->SetLPSSystemInUse(static_cast<ImplementControlPosition>(0), lps);
  m_paverController->SetLPSSystemInUse(static_cast<ImplementControlPosition>(1), lps && !sideMount);

  // Skips null and a pointer that is already listed, so an absent interface adds nothing and a
  // repeated one is not entered twice.
  auto addInterface = [this](CControlInterface* controller) {
    if (controller &&
        std::find(m_controlInterfaces.begin(), m_controlInterfaces.end(), controller) == m_controlInterfaces.end())
      m_controlInterfaces.push_back(controller);
  };
  addInterface(m_paverController);
  addInterface(m_steeringControl);
  addInterface(m_2DElevationControl);
  if (m_2DElevationControl) {
    for (SensorMountPoint mount : {SMP_IMPLEMENT_LEFT, SMP_IMPLEMENT_RIGHT}) {
      C2DElevationSensor* sensor = m_2DElevationControl->GetElevationSensor(mount);
      if (!sensor)
        continue;
      sensor->SetStandalone(m_controlInterfaceName != kKordel);
      if (m_valveControl)
        sensor->SetValveControlInterface(m_valveControl);
      if (std::find(m_2DElevationSensors.begin(), m_2DElevationSensors.end(), sensor) == m_2DElevationSensors.end())
        m_2DElevationSensors.push_back(sensor);
    }
  }
}

void CDualPaver::FinishSensors()
{
  const bool autoDisplay = m_controlInterfaceName == kRoadtec;
  m_primarySensor->UpdateDisplayAuto(autoDisplay);
  m_secondarySensor->UpdateDisplayAuto(autoDisplay);
  for (auto& [name, lps] : m_lpsByName)
    lps->UpdateDisplayAuto(autoDisplay);
  AddEvent(m_rightPositionEvent);
  m_path.SetMaxExpectedVelocities(kPathHorizontalSpeed, kPathVerticalSpeed);
  m_path.SetExpectedUpdateRate(kPathUpdateRate);
  m_path.SetMaxRegressionCount(kPathRegressionCount);
  m_path.SetMinPosTolerance(kPathTolerance);

  m_leftBladeCrossSensor = new CSlopeSensor(kBladeCross, SLOPE_AXIS_CROSS);
  m_leftBladeCrossSensor->SetCommsState(COMMS_CONNECTED);
  m_rightBladeCrossSensor = new CSlopeSensor(kBladeCross, SLOPE_AXIS_MAIN);
  m_rightBladeCrossSensor->SetCommsState(COMMS_CONNECTED);
}

// Called by the destructor and after a failed construction, so it must accept members that were
// never made. It stops the simulators, then detaches the base's lists and active pointers, and
// only then deletes. Members are cleared as they go, so a second call finds nothing left to
// delete.
void CDualPaver::ReleasePaverParts()
{
  // A simulator moves the simulators made before it on its own thread: every one stops before
  // any goes.
  std::vector<CPositionSensor*> sensors = m_positionSensors;
  // Sensors kept outside the main list are gathered too, since a simulator among them could still
  // be moving others.
  sensors.insert(sensors.end(), m_ownedObjects.begin(), m_ownedObjects.end());
  if (m_auxGPS)
    sensors.push_back(m_auxGPS);
  for (CPositionSensor* sensor : sensors)
    if (dynamic_cast<CPositionSensorSimulator*>(sensor))
      sensor->CloseComms();
  // The base's lists and active pointers let go of the paver's parts first.
  m_positionSensors.clear();
  m_2DElevationSensors.clear();
  // The ASCII interface keeps its place in the list; the other entries are dropped before the
  // controller behind them is deleted.
  m_controlInterfaces.erase(std::remove_if(m_controlInterfaces.begin(), m_controlInterfaces.end(),
                                           [this](CControlInterface* c) { return c != static_cast<CControlInterface*>(m_asciiIO); }),
                            m_controlInterfaces.end());
  // The active pointers go to the placeholder objects and not to null, because they are used
  // without a null test, as in WireController and SetupScreed.
  m_primarySensor = m_noPositionSensor;
  m_secondarySensor = m_noPositionSensor;
  m_implement = m_noImplement;
  m_propulsion = m_noPropulsion;
  m_switchStates = nullptr;
  m_primaryLPS = nullptr;
  m_secondaryLPS = nullptr;

  DeleteAndClear(m_primarypzGPS);
  DeleteAndClear(m_rightpzGPS);
  DeleteAndClear(m_leftTS);
  DeleteAndClear(m_rightTS);
  DeleteAndClear(m_leftStandbyTS);
  DeleteAndClear(m_rightStandbyTS);
  DeleteAndClear(m_screed);
  // The controller goes as one object, whichever interface pointers it was used through.
  CControlInterface* controller = m_paverController;
  // These members are views of one object. They are cleared first and the object is deleted once,
  // through the pointer saved above; deleting it through a second member would free it twice. The
  // slope channels came from the controller, so their map is emptied before it goes.
  m_paverController = nullptr;
  m_steeringControl = nullptr;
  m_slopeControl = nullptr;
  m_valveControl = nullptr;
  m_2DElevationControl = nullptr;
  m_controllerSlopeChannels.clear();
  delete controller;
  DeleteAndClear(m_twoTrack);
  DeleteAndClear(m_fourTrack);
  DeleteAndClear(m_leftBladeCrossSensor);
  DeleteAndClear(m_rightBladeCrossSensor);
  DeleteAndClear(m_leftSurfaceIt);
  DeleteAndClear(m_rightSurfaceIt);
  DeleteAndClear(m_leftRoadIt);
  DeleteAndClear(m_rightRoadIt);
  // The receivers and the Tervasc stations: the secondary receiver is its primary's auxiliary
  // only by pointer, so each goes on its own, the auxiliary first.
  DeleteAndClear(m_secondaryGPS);
  DeleteAndClear(m_primaryGPS);
  for (auto& [name, lps] : m_lpsByName)
    delete lps;
  m_lpsByName.clear();
  // What the simulator start made beside the members and what it put aside.
  DeleteAndClear(m_auxGPS);
  for (CPositionSensor* sensor : m_ownedObjects)
    delete sensor;
  m_ownedObjects.clear();
  // Holds only addresses, by now of deleted sensors; clearing the set does not touch what they
  // pointed at.
  m_standbySensors.clear();
  if (m_rightPositionEvent) {
    ::CloseHandle(m_rightPositionEvent);
    m_rightPositionEvent = nullptr;
  }
}

// ---- Standby flags ----

bool CDualPaver::IsStandby(const CPositionSensor* sensor) const { return sensor && m_standbySensors.count(sensor) > 0; }

// Standby is kept beside the sensors, as a set of their addresses. Setting it twice, or clearing
// it when it is not set, changes nothing, and a null sensor is ignored.
void CDualPaver::SetStandby(CPositionSensor* sensor, bool standby)
{
  if (!sensor)
    return;
  if (standby)
    m_standbySensors.insert(sensor);
  else
    m_standbySensors.erase(sensor);
}

// ---- Screed ----

void CDualPaver::SetupScreed()
{
  if (!m_screed)
    return;
  const CString primaryName = m_primarySensor->Name();
  const CString secondaryName = m_secondarySensor->Name();
  const bool headingOnly = m_secondarySensor->IsHeadingOnly();
  // The dual mount is tested first, so a heading-only second sensor matters only on the other
  // mounts.
  if (m_sensorMount == SMP_DUAL_SENSORS) {
    m_screed->SetPositionSensorNames(primaryName, secondaryName);
  } else if (headingOnly) {
    m_screed->SetPositionSensorNames(primaryName, secondaryName);
    m_screed->SecondarySensorForHeading(true);
  } else if (m_sensorMount == SMP_IMPLEMENT_RIGHT) {
    // The one sensor stands for both sides, hence its name twice, and the override marks the right
    // side as the primary.
    m_screed->SetSinglePositionSensorControl(true);
    m_screed->SetPositionSensorNames(primaryName, primaryName);
    m_screed->OverridePrimarySensorIsRight(true);
  } else if (m_sensorMount == SMP_IMPLEMENT_LEFT_AND_RIGHT) {
    // The current combination decides: 13007 turns single-sensor control off and any other value
    // turns it on, while only 13019 makes the right side primary. With 13007 both names are in use
    // and the left side stays primary.
    m_screed->SetSinglePositionSensorControl(m_currentCombination != 13007);
    m_screed->SetPositionSensorNames(primaryName, secondaryName);
    m_screed->OverridePrimarySensorIsRight(m_currentCombination == 13019);
  } else {
    m_screed->SetSinglePositionSensorControl(true);
    m_screed->SetPositionSensorNames(primaryName, CString());
    m_screed->OverridePrimarySensorIsRight(false);
  }
  // WireController gave the controller to the implement that was active then; the screed gets it
  // here before it takes that place.
  m_screed->SetControlInterface(m_paverController);
  m_implement = m_screed;
  if (m_controlInterfaceName == kGandZ) {
    if (auto* gandz = dynamic_cast<CGandZL*>(m_paverController))
      gandz->SetImplement(m_screed);
  }
}

// ---- Identity and capability answers ----

bool CDualPaver::KeyPressed(unsigned char key) { return CMachine::KeyPressed(key); }

bool CDualPaver::SensorLeftAndRightMountOK(const CString& sensor)
{
  return sensor == CGPS::StaticIdentifier() || sensor == kQuolvern;
}

bool CDualPaver::SensorDualOK(const CString& sensor)
{
  return sensor == CTotalStation::StaticIdentifier() || sensor == CpzGPS::StaticIdentifier();
}

bool CDualPaver::AllowPrismSearch()
{
  // The list counts here: a standby station that is in use raises it to two and turns the search
  // off. With TS+GPS the answer is true whatever the count.
  if (SensorFamily() == CTotalStation::StaticIdentifier() && m_positionSensors.size() <= 1)
    return true;
  return SensorInputIsTSPlusGPS();
}

bool CDualPaver::CanDisplayDistanceToTransmitter() { return m_primaryLPS && m_secondaryLPS; }

bool CDualPaver::CanDoThicknessControl() { return SensorFamily() == kQuolvern; }

CString CDualPaver::GetImplementName() { return CScreed::StaticIdentifier(); }

bool CDualPaver::IsGrey() const
{
  // The comparison is exact: a control type that merely begins with a listed text is not grey.
  static const wchar_t* const grey[] = {L"Guntert and Zimmerman", L"Wirtgen", L"Wirtgen SP", L"Wirtgen PLC",
                                        L"CMI", L"Roadtec", L"Power Paver", L"Power Curber"};
  for (const wchar_t* text : grey)
    if (m_controlInterfaceName == text)
      return true;
  return false;
}
