// The asphalt paver model: construction from the machine file, the table and its sensor
// baseline, the capability answers, the mixed 3D/2D control point, the body dimensions, the
// steering bump, the volume accumulation, the "Quolvern" sensor buttons and the cab menus of the
// screed list and the steering options.
#include "rigvane/pavers/AsphaltPaver.h"

#include "rigvane/pavers/AsphaltScreedsEditDlg.h"
#include "rigvane/pavers/AsphaltSteeringOptionsDlg.h"

#include "dovrel/can/SNet.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/AsphaltTable.h"
#include "dovrel/implement/ValveControlInterface.h"
#include "dovrel/kordel/Kordel.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "rigvane/calibration/CalibrateDualMachineDlg.h"
#include "rigvane/dialogs/WorkingWindowsDlg.h"
#include "rigvane/views/SensorButtonList.h"
#include "tessam/GeoLine.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Two sensors closer than this along the track stand side by side.
constexpr double kSideBySide = 0.01;
// A two-track leg without a lateral offset stands this far from the screed's middle.
constexpr double kDefaultTrackOffset = 1.25;
// The path speed above which a paver without both pzGPS receivers counts as moving.
constexpr double kMovingSpeed = 0.001;

constexpr const wchar_t* kNavitronic = L"Navitronic";
constexpr const wchar_t* kNavitronicCAN = L"NavitronicCAN";
constexpr const wchar_t* kVolvo = L"Volvo";
constexpr const wchar_t* kKordel = L"Kordel";
constexpr const wchar_t* kButton2DSensor = L"2DSensor";
constexpr const wchar_t* kButtonCrossSlope = L"ImplementCrossSlope";

// The mixed control modes whose 2D side follows the other side's sensor offset.
constexpr unsigned kElevation3DElevation2D = 13018;
constexpr unsigned kElevation2DElevation3D = 13019;
constexpr unsigned kThicknessThickness = 14065;

CString Text(UINT id, const wchar_t* fallback)
{
  CString text;
  if (!text.LoadString(id) || text.IsEmpty())
    text = fallback;
  return text;
}

SensorButtonID QuolvernButton(const wchar_t* identifier, SensorMountPoint mount, bool is3D)
{
  SensorButtonID button;
  button.identifier = identifier;
  button.mountPoint = mount;
  button.controlId = 0;
  button.enabled = true;
  button.is3D = is3D;
  button.secondButton = false;
  return button;
}

bool AllUnset(const CGeoPoint& a, const CGeoPoint& b)
{
  CGeoPoint x = a, y = b;
  return x.Northing() == GEO_UNSET && x.Easting() == GEO_UNSET && y.Northing() == GEO_UNSET &&
         y.Easting() == GEO_UNSET;
}

} // namespace

// ---- Construction ----

CAsphaltPaver::CAsphaltPaver() = default;

CAsphaltPaver::CAsphaltPaver(const CString& name, CXMLMachineFile& file) : CDualPaver(name, file)
{
  // The file's first implement record names the table (an empty name takes the record by
  // position and fills the name in).
  XMLImplement record;
  record.Name.Empty();
  file.ExtractRecord(record, 0);
  m_asphaltTable = new CAsphaltTable(record.Name, file);
  m_screed = m_asphaltTable;
  m_asphaltTable->SetCanDoBladeControl(true);

  if (m_kordel && (ControlType() == kKordel || ControlType() == kVolvo))
    m_kordel->SetAveraging(true);

  UpdateSensorBaseline();
  m_pcCommsLost.store(false);
  m_niveltronicCommsLost.store(false);
  SetupScreed();

  m_lastLeftVolumePoint = CGeoPoint();
  m_lastRightVolumePoint = CGeoPoint();
  m_lastSteeringSendTick = 0;

  if (ControlType() == kVolvo) {
    const double half = m_asphaltTable->Width() / 2.0;
    // A four-track Volvo paver keeps the dual paver's screed offsets (the legs read here are the
    // two-track's).
    if (m_twoTrack) {
      m_screedRearOffset = -(half + m_twoTrack->LeftLeg().right);
      m_screedFrontOffset = half + m_twoTrack->RightLeg().right;
    }
    m_asphaltTable->SetSinglePositionSensorControl(false);
  }
  m_screedMenuBaseID = 0;
  m_screedEditMenuID = 0;
  m_propulsion->SetAllowAlignmentSteering(true);
}

CAsphaltPaver::~CAsphaltPaver()
{
  // The event thread runs the paver's overrides: it stops before any part of this class goes.
  StopAvoidanceThread();
  ShutDownEventThread(false);
  // A dialog left open by an unfinished menu request goes before the parts it edits.
  m_steeringOptionsDlg.reset();
  m_screedsEditDlg.reset();
}

// ---- Identity and capability answers ----

CString CAsphaltPaver::GetImplementName() { return CAsphaltTable::StaticIdentifier(); }

bool CAsphaltPaver::ControlTypeIsNavitronic() const
{
  return m_controlInterfaceName.Find(kNavitronic) >= 0;
}

UINT CAsphaltPaver::SlopeControlBitmapID()
{
  const CString& control = ControlType();
  return control == kNavitronic || control == kNavitronicCAN ? kNavitronicSlopeBitmapId : kSlopeBitmapId;
}

double CAsphaltPaver::ThicknessPercentage() { return m_implement->ThicknessPercentage(); }

double CAsphaltPaver::SensorLagFactor() { return m_implement->SensorLagFactor(); }

// ---- Persistence ----

void CAsphaltPaver::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // A save that reapplies the file reads it on the UI thread while the event thread passes: the
  // baseline its heading passes read and the table's offsets they move change between two of
  // them (the dual paver takes the lock again, recursively).
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CDualPaver::UpdateParametersFromXML(file);
  UpdateSensorBaseline();
  if (ControlTypeIsNavitronic())
    m_propulsion->SetCrossTrackOnly(true);
}

CAsphaltPaver::StoredOffsets CAsphaltPaver::TableOffsets() const
{
  StoredOffsets stored;
  if (!m_asphaltTable)
    return stored;
  double lR = 0.0, rR = 0.0;
  m_asphaltTable->GetDualCalibrationOffsets(stored.leftAbove, stored.leftAhead, lR, stored.rightAbove,
                                            stored.rightAhead, rR);
  // The table hands out the right offsets with its extensions applied; it stores them without.
  stored.leftRight = lR - m_asphaltTable->LeftExtension();
  stored.rightRight = rR + m_asphaltTable->RightExtension();
  return stored;
}

double CAsphaltPaver::SensorBaselineAngle(double leftAhead, double leftRight, double rightAhead, double rightRight,
                                          bool headingOnlyOnRight)
{
  const double dAhead = rightAhead - leftAhead;
  const double dRight = rightRight - leftRight;
  double angle = kPi / 2.0;
  if (std::fabs(dAhead) >= kSideBySide) {
    angle = std::atan(dRight / dAhead);
    if (angle < 0.0)
      angle += kPi;
  }
  if (headingOnlyOnRight)
    angle = geo_normalised_bearing(angle + kPi);
  return angle;
}

void CAsphaltPaver::UpdateSensorBaseline()
{
  if (!m_asphaltTable)
    return;
  const StoredOffsets o = TableOffsets();
  const bool headingOnlyOnRight = m_secondarySensor->IsHeadingOnly() && m_sensorMount == SMP_IMPLEMENT_RIGHT;
  m_twinBaselineAngle = SensorBaselineAngle(o.leftAhead, o.leftRight, o.rightAhead, o.rightRight, headingOnlyOnRight);
}

// ---- Control modes and sensor buttons ----

void CAsphaltPaver::ComboIDChange(unsigned combination)
{
  // The event thread reads the screed's elevation control point: the mode and the point change
  // within one hold of its passes.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CDualPaver::ComboIDChange(combination);
  if (!m_screed || !m_screed->BladeControlEnabled() || m_screed->IsBestFitElevationControl())
    return;
  if (m_currentCombination == kElevation3DElevation2D)
    m_screed->SetElevControlOffsetFromMidPoint(m_screed->SensorOffsetRight());
  else if (m_currentCombination == kElevation2DElevation3D)
    m_screed->SetElevControlOffsetFromMidPoint(-m_screed->AuxSensorOffsetRight());
}

void CAsphaltPaver::PopulateSensorButtonList()
{
  if (SensorFamily() != kQuolvern) {
    CDualPaver::PopulateSensorButtonList();
    return;
  }
  if (!m_sensorButtonList)
    return;
  const SensorButtonID L2 = QuolvernButton(kButton2DSensor, SMP_IMPLEMENT_LEFT, false);
  const SensorButtonID R2 = QuolvernButton(kButton2DSensor, SMP_IMPLEMENT_RIGHT, false);
  const SensorButtonID S2 = QuolvernButton(kButtonCrossSlope, SMP_IMPLEMENT_MIDDLE, false);
  const SensorButtonID L3 = QuolvernButton(kButton2DSensor, SMP_IMPLEMENT_LEFT, true);
  const SensorButtonID R3 = QuolvernButton(kButton2DSensor, SMP_IMPLEMENT_RIGHT, true);
  const SensorButtonID S3 = QuolvernButton(kButtonCrossSlope, SMP_IMPLEMENT_MIDDLE, true);
  struct Combination {
    unsigned id;
    const SensorButtonID& left;
    const SensorButtonID& right;
  };
  // 14522 comes twice: the second entry is the list's own business.
  const Combination combinations[] = {
      {13013, L2, R2}, {13020, L2, S3}, {13021, S3, R2}, {13023, L3, S3}, {13022, S3, R3}, {14524, L3, S3},
      {14523, S3, R3}, {13015, L2, S2}, {13016, S2, R2}, {14064, L3, S2}, {14006, S2, R3}, {14065, L3, R3},
      {14062, L3, R2}, {13014, L2, R3}, {14522, L2, R3}, {14527, L3, S2}, {14525, S2, R3}, {14519, L3, R3},
      {14526, L3, R2}, {14522, L2, R3}, {14520, L3, R3}, {14521, L3, R3},
  };
  for (const Combination& c : combinations) {
    std::vector<SensorButtonID> buttons{c.left, c.right};
    m_sensorButtonList->AddButtonCombination(c.id, buttons);
  }
  m_defaultCombination = kThicknessThickness;
}

// ---- Geometry and calibration ----

double CAsphaltPaver::LeftTrackOffset() const
{
  if (!m_twoTrack)
    return 0.0;
  const double right = m_twoTrack->LeftLeg().right;
  return right == 0.0 ? -kDefaultTrackOffset : right;
}

double CAsphaltPaver::RightTrackOffset() const
{
  if (!m_twoTrack)
    return 0.0;
  const double right = m_twoTrack->RightLeg().right;
  return right == 0.0 ? kDefaultTrackOffset : right;
}

void CAsphaltPaver::UpdateBodyDimension()
{
  // A four-track paver keeps the body the dual paver worked out from its legs.
  if (!m_twoTrack)
    return;
  m_bodyWidth = RightTrackOffset() - LeftTrackOffset();
  m_bodyLength = 2.0 * m_twoTrack->LeftLeg().ahead + 0.5;
}

void CAsphaltPaver::BumpSteering(bool right)
{
  CMachine::BumpSteering(right);
  if (!m_asphaltTable)
    return;
  // The table's edges steer by their own offsets: they move by the machine's step, the same
  // way round as the machine's offset (the other way while heading against the alignment).
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  const double step = SteeringSetPointIncrement();
  double left = m_asphaltTable->LeftSteeringOffset();
  double rightOffset = m_asphaltTable->RightSteeringOffset();
  if (right == m_propulsion->TravellingAgainstStationing()) {
    left -= step;
    rightOffset += step;
  } else {
    left += step;
    rightOffset -= step;
  }
  m_asphaltTable->SetSteeringOffsets(left, rightOffset);
}

void CAsphaltPaver::DualCalibrationComplete(CCalibrateDualMachineDlg* dialog)
{
  if (!dialog || !m_asphaltTable)
    return;
  // The heading and the ram-to-prism distances read the table's offsets on the event thread.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  m_asphaltTable->DualCalibrationComplete(dialog->m_leftAbove, dialog->m_leftAlong, dialog->m_leftAcross,
                                          dialog->m_rightAbove, dialog->m_rightAlong, dialog->m_rightAcross);
  CreateDrawingPolys();
}

bool CAsphaltPaver::GetSimulatedSensorOffsetPoint(CGeoPoint& point)
{
  const StoredOffsets o = TableOffsets();
  point = CGeoPoint(o.rightAhead - o.leftAhead, o.rightRight - o.leftRight, o.rightAbove - o.leftAbove);
  return true;
}

void CAsphaltPaver::SetupMachineConfiguration()
{
  auto* snet = dynamic_cast<CSNet*>(m_steeringControl);
  if (!snet)
    return;
  const int left = m_primarypzGPS ? 1 : m_primaryLPS ? 3 : m_primaryGPS ? 2 : 0;
  const int right = m_rightpzGPS ? 1 : m_secondaryLPS ? 3 : m_secondaryGPS ? 2 : 0;
  int mounting = 5;
  if (m_secondarySensor->Installed())
    mounting = 1;
  else if (const int mount = m_primarySensor->MountPosition(); mount == SMP_BODY_RIGHT || mount == SMP_IMPLEMENT_RIGHT)
    mounting = 6;
  snet->SetMachineConfiguration(static_cast<TSDMachineType>(1), static_cast<TSDSensorType>(left),
                                static_cast<TSDMounting>(mounting), static_cast<TSDTrackConfiguration>(10),
                                static_cast<TSDSensorType>(right));
}

// ---- Volume ----

void CAsphaltPaver::ResetVolumeCalcs()
{
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  m_cumulativeVolume.store(0.0);
  m_lastLeftVolumePoint = CGeoPoint();
  m_lastRightVolumePoint = CGeoPoint();
}

CGeoPoint CAsphaltPaver::LastLeftVolumePoint()
{
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  return m_lastLeftVolumePoint;
}

CGeoPoint CAsphaltPaver::LastRightVolumePoint()
{
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  return m_lastRightVolumePoint;
}

void CAsphaltPaver::CalculateCumulativeVolume(CGeoPoint& left, CGeoPoint& right, double width)
{
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  if (!AllUnset(m_lastLeftVolumePoint, m_lastRightVolumePoint)) {
    bool moving = false;
    if (m_primarypzGPS && m_rightpzGPS)
      moving = m_primarypzGPS->PosIsMoving() && m_rightpzGPS->PosIsMoving();
    else
      moving = std::fabs(m_path.Velocity()) > kMovingSpeed;
    if (moving && !IsReversing()) {
      CGeoLine leftStep(m_lastLeftVolumePoint, left);
      CGeoLine rightStep(m_lastRightVolumePoint, right);
      const double step = (leftStep.GridSlopeDistance() + rightStep.GridSlopeDistance()) * 0.5 * width *
                          m_materialThickness.load();
      m_cumulativeVolume.store(m_cumulativeVolume.load() + step);
    }
  }
  m_lastLeftVolumePoint = CGeoPoint(left.Northing(), left.Easting(), left.Elevation());
  m_lastRightVolumePoint = CGeoPoint(right.Northing(), right.Easting(), right.Elevation());
}

void CAsphaltPaver::EventOccurred(HANDLE event)
{
  CDualPaver::EventOccurred(event);
  if (event != m_rightPositionEvent || In2DMode() || !m_volumeCalcsInProgress.load())
    return;
  if (!m_primarypzGPS || !m_rightpzGPS || !m_asphaltTable)
    return;
  CGeoPoint left, right;
  m_primarypzGPS->GetPosition(left);
  m_rightpzGPS->GetPosition(right);
  CalculateCumulativeVolume(left, right, m_asphaltTable->Width());
}

// ---- Cab menus ----

int CAsphaltPaver::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  const int next = CDualPaver::GetControlMenuIDs(firstId, menus);
  m_screedMenuBaseID = next;
  const UINT bladeControl = m_asphaltTable ? static_cast<UINT>(m_asphaltTable->BladeControlMenuID()) : 0;
  const auto entry = std::find_if(menus.begin(), menus.end(), [&](const MenuTree& item) {
    return bladeControl != 0 && item.commandId == bladeControl;
  });
  if (entry != menus.end()) {
    entry->text = Text(kScreedMenuTextId, L"Screed");
    return AddScreedSubmenus(*entry, next);
  }
  MenuTree screed = MenuEntry(0, Text(kScreedMenuTextId, L"Screed"));
  const int after = AddScreedSubmenus(screed, next);
  menus.push_back(std::move(screed));
  return after;
}

int CAsphaltPaver::AddScreedSubmenus(MenuTree& entry, int firstId)
{
  m_screedMenuMap.clear();
  int index = 0;
  for (const auto& [name, screed] : m_screeds) {
    entry.children.push_back(MenuEntry(firstId + index, name, 0, name == m_currentScreedName));
    m_screedMenuMap[index] = name;
    ++index;
  }
  m_screedEditMenuID = firstId + index;
  entry.children.push_back(MenuEntry(m_screedEditMenuID, Text(kScreedEditMenuTextId, L"Add/Edit...")));
  return m_screedEditMenuID + 1;
}

bool CAsphaltPaver::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result)
{
  if (IsSteerIndicationRequest(id)) {
    // The dialog presets itself from the table and the propulsion and writes its results into
    // them on OK, between two event passes.
    m_steeringOptionsDlg = std::make_unique<CAsphaltSteeringOptionsDlg>(m_asphaltTable, m_propulsion, 0.0);
    m_steeringOptionsDlg->SetResultLock(&m_eventProcessingLock);
    if (dialogOut)
      *dialogOut = m_steeringOptionsDlg.get();
    return true;
  }
  if (CDualPaver::MenuRequest(id, dialogOut, parent, dialogId, result))
    return true;
  if (m_screedMenuBaseID == 0)
    return false;
  const auto screed = m_screedMenuMap.find(static_cast<int>(id) - m_screedMenuBaseID);
  if (screed != m_screedMenuMap.end()) {
    if (!screed->second.IsEmpty())
      SetCurrentScreed(screed->second);
    SaveXML(true);
    return true;
  }
  if (static_cast<int>(id) != m_screedEditMenuID)
    return false;
  // Empty texts: the dialog's own title and labels.
  m_screedsEditDlg = std::make_unique<CAsphaltScreedsEditDlg>(kScreedsEditPictureId, CString(), CString(),
                                                              CString(), CString());
  m_screedsEditDlg->SetScreeds(m_screeds, m_currentScreedName);
  if (dialogOut)
    *dialogOut = m_screedsEditDlg.get();
  return true;
}

bool CAsphaltPaver::EndMenuRequest(unsigned id, int result, bool& save)
{
  if (IsSteerIndicationRequest(id)) {
    if (result == IDOK && m_steeringOptionsDlg) {
      if (m_steeringOptionsDlg->SettingsChanged())
        m_projectChangedRequest = true;
      SaveXML(true);
    }
    m_steeringOptionsDlg.reset();
    return true;
  }
  if (CDualPaver::EndMenuRequest(id, result, save))
    return true;
  if (m_screedMenuBaseID == 0)
    return false;
  if (static_cast<int>(id) != m_screedEditMenuID)
    return m_screedMenuMap.count(static_cast<int>(id) - m_screedMenuBaseID) > 0;
  // Only an accepted list is taken: a cancelled edit leaves the screeds as they were.
  if (result == IDOK && m_screedsEditDlg)
    TakeEditedScreeds(*m_screedsEditDlg);
  m_screedsEditDlg.reset();
  return true;
}

bool CAsphaltPaver::IsSteerIndicationRequest(unsigned id) const
{
  return ControlTypeIsNavitronic() && m_steerIndicationId != 0 && static_cast<int>(id) == m_steerIndicationId;
}

void CAsphaltPaver::TakeEditedScreeds(const CAsphaltScreedsEditDlg& dialog)
{
  std::map<CString, DualPaverScreed> screeds;
  CString current;
  dialog.GetScreeds(screeds, current);
  {
    // The list is read between two event passes (a screed chosen there takes its widths).
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    m_screeds = std::move(screeds);
  }
  if (!current.IsEmpty())
    SetCurrentScreed(current);
  SaveXML(true);
}
