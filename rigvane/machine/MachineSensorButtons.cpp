// The machine's sensor buttons: the combinations the base machine offers, the switch of the
// machine and its sensors to the combination the operator picks, the buttons of the current
// combination (each asked of the sensor behind it), the adjust dialogs routed to those sensors,
// and the operator's set points stored into the active preset when such a dialog closes.
//
// Everything here runs on the user-interface thread; the sensors' change events tie the buttons'
// sensors to the event thread.
#include "rigvane/machine/Machine.h"

#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemvis/SensorButton.h"
#include "rigvane/views/SensorButtonList.h"
#include "zentha/GeoTypes.h"

#include <array>
#include <initializer_list>

namespace {

// The combinations, by the string id of their names.
enum SensorCombination : unsigned {
  kComboElevationCrossSlope3D = 13005,
  kComboCrossSlopeElevation3D = 13006,
  kComboElevationElevation3D = 13007,
  kComboSlope3DElevation3D = 13008,
  kComboElevation3DSlope3D = 13009,
  kComboElevation3DOnly = 13010,
  kComboElevationElevation2D = 13013,
  kComboElevation2DThickness = 13014,
  kComboElevationSlope2D = 13015,
  kComboSlopeElevation2D = 13016,
  kComboSlopeSlope2D = 13017,
  kComboElevation3DElevation2D = 13018,
  kComboElevation2DElevation3D = 13019,
  kComboElevation2DSlope3D = 13020,
  kComboSlope3DElevation2D = 13021,
  kComboSlope3DThickness = 13022,
  kComboThicknessSlope3D = 13023,
  kComboSlope2DThickness = 14006,
  kComboThicknessElevation2D = 14062,
  kComboThicknessSlope2D = 14064,
};

// Identifiers of the buttons that stand for no position sensor.
const wchar_t* const kButton2DSensor = L"2DSensor";
const wchar_t* const kButtonImplementCrossSlope = L"ImplementCrossSlope";
const wchar_t* const kButtonImplementMainSlope = L"ImplementMainSlope";
const wchar_t* const kButtonBodyCrossSlope = L"BodyCrossSlope";
const wchar_t* const kButtonBodyMainSlope = L"BodyMainSlope";

bool ComboIn(unsigned combination, std::initializer_list<unsigned> ids)
{
  for (unsigned id : ids)
    if (id == combination)
      return true;
  return false;
}

// The sides of a sensor's mount point: "Body Left" and "Implement Left", "Body Right" and
// "Implement Right".
bool MountOnLeft(SensorMountPoint point)
{
  return point == SMP_BODY_LEFT || point == SMP_IMPLEMENT_LEFT;
}
bool MountOnRight(SensorMountPoint point)
{
  return point == SMP_BODY_RIGHT || point == SMP_IMPLEMENT_RIGHT;
}

SensorButtonID MakeButtonID(const CString& identifier, SensorMountPoint mountPoint, bool is3D)
{
  SensorButtonID id;
  id.identifier = identifier;
  id.mountPoint = mountPoint;
  id.controlId = 0;
  id.enabled = true;
  id.is3D = is3D;
  id.secondButton = false;
  return id;
}

// The receiver set-up of two receivers, one on each side of the implement.
bool DualLeftRightReceivers(CPositionSensor* primary)
{
  auto* gps = dynamic_cast<CGPS*>(primary);
  return gps && gps->IsOstrevelLeftRight();
}

// How the primary sensor's kind shows on the slope and 2D buttons in their 3D modes.
enum class PrimaryKind { Receiver, TwinAntennaReceiver, PrecisionReceiver, TotalStation, Other };

PrimaryKind KindOfPrimary(CPositionSensor* primary)
{
  if (!primary)
    return PrimaryKind::Other;
  const CString identifier = primary->Identifier();
  if (identifier == CGPS::StaticIdentifier()) {
    auto* gps = dynamic_cast<CGPS*>(primary);
    if (gps && gps->DualAntenna() && !gps->IsOstrevelLeftRight())
      return PrimaryKind::TwinAntennaReceiver;
    return PrimaryKind::Receiver;
  }
  if (identifier == CpzGPS::StaticIdentifier())
    return PrimaryKind::PrecisionReceiver;
  if (dynamic_cast<CTotalStation*>(primary))
    return PrimaryKind::TotalStation;
  return PrimaryKind::Other;
}

CPositionSensor* PositionSensorNamed(const std::vector<CPositionSensor*>& sensors, const CString& identifier)
{
  for (CPositionSensor* sensor : sensors)
    if (sensor->MountedOn() == identifier)
      return sensor;
  return nullptr;
}

C2DElevationSensor* ElevationSensorAt(const std::vector<C2DElevationSensor*>& sensors, SensorMountPoint point)
{
  for (C2DElevationSensor* sensor : sensors)
    if (sensor->MountPoint() == point)
      return sensor;
  return nullptr;
}

bool IsSlopeButtonName(const CString& identifier)
{
  return identifier == kButtonImplementCrossSlope || identifier == kButtonImplementMainSlope ||
         identifier == kButtonBodyCrossSlope || identifier == kButtonBodyMainSlope;
}

// The slope sensor a slope button's identifier names; null for any other identifier.
CSlopeSensor* SlopeSensorNamed(const CString& identifier, CImplement* implement, CSlopeSensor* bodyCross,
                               CSlopeSensor* bodyMain)
{
  if (identifier == kButtonImplementCrossSlope)
    return implement->CrossSlopeSensor();
  if (identifier == kButtonImplementMainSlope)
    return implement->MainSlopeSensor();
  if (identifier == kButtonBodyCrossSlope)
    return bodyCross;
  if (identifier == kButtonBodyMainSlope)
    return bodyMain;
  return nullptr;
}

// The four slope sensors a slope button can stand for: the implement's cross and main slope
// sensors, the body's cross and main slope sensors.
std::array<CSlopeSensor*, 4> ButtonSlopeSensors(CImplement* implement, CSlopeSensor* bodyCross,
                                                CSlopeSensor* bodyMain)
{
  return {implement->CrossSlopeSensor(), implement->MainSlopeSensor(), bodyCross, bodyMain};
}

// A 2D sensor measures thickness on a side the machine controls by thickness.
bool IsThicknessSensor(CMachine& machine, C2DElevationSensor* sensor)
{
  const SensorMountPoint point = sensor->MountPoint();
  return (machine.ThicknessOnLeft() && MountOnLeft(point)) ||
         (machine.ThicknessOnRight() && MountOnRight(point));
}

} // namespace

CMachine::SensorButtonListOwner::~SensorButtonListOwner()
{
  delete *list;
  *list = nullptr;
}

bool CMachine::ProjectFromRight()
{
  return m_primarySensor && m_primarySensor->IsLocalizationRequiredAndNotAvailable();
}

// ---- Templates and combinations ----

void CMachine::AddButtonTemplate(CWnd* parent, std::vector<unsigned>& templateIds, bool populate)
{
  if (m_sensorButtonList) {
    m_sensorButtonList->SetParent(parent);
    m_sensorButtonList->AddIDTemplate(templateIds);
  } else {
    m_sensorButtonList = new CSensorButtonList(parent, templateIds);
  }
  if (populate) {
    PopulateSensorButtonList();
    m_buttonsPopulated = true;
    ComboIDChange(m_currentCombination);
  }
}

// The single-id form adds one more template to the list; the screen populates with the vector form.
void CMachine::AddButtonTemplate(CWnd* parent, unsigned templateId)
{
  std::vector<unsigned> ids{templateId};
  AddButtonTemplate(parent, ids, false);
}

bool CMachine::AllowSlopeButton()
{
  return m_sensorInput != L"None";
}

void CMachine::PopulateSensorButtonList()
{
  if (!m_sensorButtonList)
    return;
  CSensorButtonList& list = *m_sensorButtonList;
  const CString primaryName = m_primarySensor ? m_primarySensor->MountedOn() : CString();
  SensorButtonID left2D = MakeButtonID(kButton2DSensor, SMP_IMPLEMENT_LEFT, false);
  SensorButtonID right2D = MakeButtonID(kButton2DSensor, SMP_IMPLEMENT_RIGHT, false);
  SensorButtonID slope = MakeButtonID(kButtonImplementCrossSlope, SMP_IMPLEMENT_MIDDLE, true);
  SensorButtonID primary = MakeButtonID(primaryName, SMP_IMPLEMENT_LEFT, true);
  const bool slopeAllowed = AllowSlopeButton();
  const bool dualLeftRight = DualLeftRightReceivers(m_primarySensor);
  const auto add = [&list](unsigned id, std::vector<SensorButtonID> buttons) {
    list.AddButtonCombination(id, buttons);
  };

  if (slopeAllowed || dualLeftRight) {
    add(kComboElevationCrossSlope3D, {primary, slope});
    m_defaultCombination = kComboElevationCrossSlope3D;
    primary.mountPoint = SMP_IMPLEMENT_RIGHT;
    add(kComboCrossSlopeElevation3D, {slope, primary});
  } else {
    const auto mount = static_cast<SensorMountPoint>(m_primarySensor ? m_primarySensor->MountPosition() : 0);
    add(kComboElevation3DOnly, {MakeButtonID(primaryName, mount, true)});
    m_defaultCombination = kComboElevation3DOnly;
  }
  list.SetDefaultCombination(m_defaultCombination);

  slope.is3D = false;
  if (slopeAllowed) {
    add(kComboElevationSlope2D, {left2D, slope});
    add(kComboSlopeElevation2D, {slope, right2D});
    SensorButtonID second = slope;
    second.secondButton = true;
    add(kComboSlopeSlope2D, {slope, second});
  }
  add(kComboElevationElevation2D, {left2D, right2D});
  if (!dualLeftRight) {
    primary.mountPoint = SMP_IMPLEMENT_LEFT;
    add(kComboElevation3DElevation2D, {primary, right2D});
    primary.mountPoint = SMP_IMPLEMENT_RIGHT;
    add(kComboElevation2DElevation3D, {left2D, primary});
  }
}

// ---- The combination change ----

void CMachine::ComboIDChange(unsigned combination)
{
  // The event thread's passes and the machine file's writer read the combination, the mode
  // flags and the sensors' modes under the event-processing lock: the switch runs under it too.
  CSingleLock pass(&m_eventProcessingLock, TRUE);

  // 1. An unknown combination falls back to the default; the first one after populating (no
  // current one yet) is no change.
  if (combination == 0 || (m_sensorButtonList && !m_sensorButtonList->IsCombinationValid(combination)))
    combination = m_defaultCombination;
  const bool changed = m_currentCombination != 0 && m_currentCombination != combination;
  m_currentCombination = combination;

  // 2. 2D exactly when none of the combination's buttons is 3D.
  if (m_sensorButtonList) {
    bool sensor3DActive = false;
    const bool in2D = m_sensorButtonList->IsCombination2D(combination, sensor3DActive);
    Set2DMode(in2D, sensor3DActive);
  }
  const bool in2D = m_in2DMode.load();

  // 3. In 2D neither the machine's heading nor the implement's design slopes (reported without
  // slope sensors) are known: they are levelled.
  if (in2D) {
    {
      CSingleLock hold(&m_positionLock, TRUE);
      m_heading = 0.0;
    }
    m_implement->SetDesignSlopes(0.0, 0.0);
    DoMachineTextUpdate(true);
    if (m_primarySensor && !m_primarySensor->CommsConnected() && CanDoThicknessControl())
      m_displaySurfaceIn2D.store(false);
  }

  // 4, 5. What the implement controls and sends.
  m_implement->Set2DMode(in2D, m_3DSensorActive.load(), Elevation2DOnLeft(), Elevation2DOnRight());
  m_implement->NegateDeltaSlope(ComboIn(combination, {kComboSlope3DElevation2D, kComboSlope3DElevation3D}));
  if (ComboIn(combination, {kComboSlopeSlope2D, kComboElevation2DSlope3D, kComboSlope3DElevation2D}))
    m_implement->SetSendSlopeOnly();
  else if (ComboIn(combination, {kComboElevation3DElevation2D, kComboElevation2DElevation3D}))
    m_implement->SetSendElevationOnly(combination == kComboElevation3DElevation2D,
                                      combination == kComboElevation2DElevation3D);
  else
    m_implement->SetSendAll();

  // 6. The cross-slope sensor shows the source of a 3D slope, else works as a 2D slope sensor.
  const PrimaryKind primaryKind = KindOfPrimary(m_primarySensor);
  CSlopeSensor* cross = m_implement->CrossSlopeSensor();
  if (cross) {
    if (Has3DSlope()) {
      switch (primaryKind) {
      case PrimaryKind::TwinAntennaReceiver:
        cross->SetGPSLorquinMode();
        break;
      case PrimaryKind::Receiver:
        cross->SetGPSMode();
        break;
      case PrimaryKind::PrecisionReceiver:
        cross->SetpzGPSMode();
        break;
      case PrimaryKind::TotalStation:
        cross->SetTSMode();
        break;
      case PrimaryKind::Other:
        break;
      }
    } else if (m_secondarySensor && m_secondarySensor->IsHeadingOnly()) {
      cross->SetGPSMode();
    } else {
      cross->SetSlopeMode(false);
      cross->Set2DMode(!ComboIn(combination, {0, kComboElevationCrossSlope3D, kComboCrossSlopeElevation3D}));
    }
  }

  // 7. A 2D sensor on a side that measures thickness shows the 3D source it measures against.
  for (C2DElevationSensor* sensor : m_2DElevationSensors) {
    if (!IsThicknessSensor(*this, sensor)) {
      sensor->Set2DMode(false);
      continue;
    }
    const SensorMountPoint point = sensor->MountPoint();
    const bool averaging =
        (AverageOnLeft() && MountOnLeft(point)) || (AverageOnRight() && MountOnRight(point));
    const auto algorithm = static_cast<ThicknessAlgorithm>(averaging ? 1 : 0);
    switch (primaryKind) {
    case PrimaryKind::Receiver:
      sensor->SetThicknessMode(algorithm, ELEVATION_2D_BUTTON_GPS);
      break;
    case PrimaryKind::TwinAntennaReceiver:
      sensor->SetThicknessMode(algorithm, ELEVATION_2D_BUTTON_GPS_LORQUIN);
      break;
    case PrimaryKind::PrecisionReceiver:
      sensor->SetThicknessMode(algorithm, ELEVATION_2D_BUTTON_PZGPS);
      break;
    case PrimaryKind::TotalStation:
      sensor->SetThicknessMode(algorithm, ELEVATION_2D_BUTTON_TS);
      break;
    case PrimaryKind::Other:
      break;
    }
  }

  // 8. The slope sensors work in 2D while a 2D slope controls a side.
  const bool slope2D = Slope2DOnLeft() || Slope2DOnRight();
  for (CSlopeSensor* sensor : {cross, m_bodyCrossSlopeSensor})
    if (sensor)
      sensor->Set2DMode(slope2D);
  if (m_controlSystemName != L"Quolvern") {
    for (CSlopeSensor* sensor : {m_implement->MainSlopeSensor(), m_bodyMainSlopeSensor})
      if (sensor)
        sensor->Set2DMode(slope2D);
  }

  // 9.
  pass.Unlock();
  if (changed) {
    SaveXML(false);
    NotifyAll(MM_SENSORS_CHANGED, 0, 0);
  }
}

// ---- Sides of the current combination ----

bool CMachine::Slope3DOnLeft()
{
  return ComboIn(m_currentCombination, {kComboCrossSlopeElevation3D, kComboSlope3DElevation3D,
                                        kComboSlope3DElevation2D, kComboSlope3DThickness});
}
bool CMachine::Slope3DOnRight()
{
  return ComboIn(m_currentCombination, {kComboElevationCrossSlope3D, kComboElevation3DSlope3D,
                                        kComboElevation2DSlope3D, kComboThicknessSlope3D});
}
bool CMachine::Slope2DOnLeft()
{
  return ComboIn(m_currentCombination, {kComboSlopeElevation2D, kComboSlopeSlope2D, kComboSlope2DThickness});
}
bool CMachine::Slope2DOnRight()
{
  return ComboIn(m_currentCombination, {kComboElevationSlope2D, kComboSlopeSlope2D, kComboThicknessSlope2D});
}
bool CMachine::Elevation2DOnLeft()
{
  return ComboIn(m_currentCombination,
                 {kComboElevationElevation2D, kComboElevation2DThickness, kComboElevationSlope2D,
                  kComboElevation2DElevation3D, kComboElevation2DSlope3D});
}
bool CMachine::Elevation2DOnRight()
{
  return ComboIn(m_currentCombination,
                 {kComboElevationElevation2D, kComboSlopeElevation2D, kComboElevation3DElevation2D,
                  kComboSlope3DElevation2D, kComboThicknessElevation2D});
}
bool CMachine::Elevation3DOnLeft()
{
  return ComboIn(m_currentCombination, {kComboElevationCrossSlope3D, kComboElevationElevation3D,
                                        kComboElevation3DSlope3D, kComboElevation3DElevation2D});
}
bool CMachine::Elevation3DOnRight()
{
  return ComboIn(m_currentCombination, {kComboCrossSlopeElevation3D, kComboElevationElevation3D,
                                        kComboSlope3DElevation3D, kComboElevation2DElevation3D});
}
bool CMachine::Has3DSlope()
{
  return ComboIn(m_currentCombination,
                 {kComboSlope3DElevation3D, kComboElevation3DSlope3D, kComboElevation2DSlope3D,
                  kComboSlope3DElevation2D, kComboSlope3DThickness, kComboThicknessSlope3D});
}
bool CMachine::SlopeOnLeft()
{
  return Slope2DOnLeft() || Slope3DOnLeft();
}
bool CMachine::SlopeOnRight()
{
  return Slope2DOnRight() || Slope3DOnRight();
}

bool CMachine::ComboSwapSides()
{
  switch (m_currentCombination) {
  case kComboElevationSlope2D:
    ComboIDChange(kComboSlopeElevation2D);
    return true;
  case kComboSlopeElevation2D:
    ComboIDChange(kComboElevationSlope2D);
    return true;
  case kComboElevation2DSlope3D:
    ComboIDChange(kComboSlope3DElevation2D);
    return true;
  case kComboSlope3DElevation2D:
    ComboIDChange(kComboElevation2DSlope3D);
    return true;
  case kComboSlopeSlope2D:
    return true;
  default:
    return false;
  }
}

// ---- Buttons ----

void CMachine::DeleteSensorButtons()
{
  for (CPositionSensor* sensor : m_positionSensors)
    sensor->DeleteButton();
  for (C2DElevationSensor* sensor : m_2DElevationSensors)
    sensor->DeleteButton();
  for (CSlopeSensor* sensor : ButtonSlopeSensors(m_implement, m_bodyCrossSlopeSensor, m_bodyMainSlopeSensor))
    if (sensor)
      sensor->DeleteButton();
}

void CMachine::GetSensorButtons(std::vector<CSensorButton*>& out)
{
  if (!m_sensorButtonList || !m_buttonsPopulated)
    return;
  DeleteSensorButtons();
  // Sensors whose buttons are being replaced wake the event thread no more.
  const CString& controlType = ControlType();
  const bool displayAuto = controlType != L"None" && controlType != L"Zuzizoru";
  for (C2DElevationSensor* sensor : m_2DElevationSensors) {
    sensor->RemoveChangeEvent();
    sensor->UpdateDisplayAuto(displayAuto);
  }
  for (CSlopeSensor* sensor : ButtonSlopeSensors(m_implement, m_bodyCrossSlopeSensor, m_bodyMainSlopeSensor))
    if (sensor)
      sensor->RemoveChangeEvent();

  // The list falls back to its default for a combination it cannot show; the current one stays.
  unsigned combination = m_currentCombination;
  std::vector<SensorButtonID> ids;
  m_sensorButtonList->GetButtonList(combination, ids);
  out.clear();
  for (const SensorButtonID& id : ids)
    if (CSensorButton* button = FindSensorButton(id))
      out.push_back(button);
}

CSensorButton* CMachine::FindSensorButton(const SensorButtonID& id)
{
  if (!m_sensorButtonList)
    return nullptr;
  CWnd* parent = m_sensorButtonList->Parent();
  CSensorButton* button = nullptr;
  for (CPositionSensor* sensor : m_positionSensors) {
    if (sensor->MountedOn() == id.identifier)
      button = sensor->GetButton(parent, id.controlId);
    if (button)
      break;
  }
  if (!button && id.identifier == kButton2DSensor) {
    if (C2DElevationSensor* sensor = ElevationSensorAt(m_2DElevationSensors, id.mountPoint)) {
      button = sensor->GetButton(parent, id.controlId);
      sensor->SetChangeEvent(m_2DChangeEvent);
    }
  } else if (!button) {
    if (CSlopeSensor* sensor =
            SlopeSensorNamed(id.identifier, m_implement, m_bodyCrossSlopeSensor, m_bodyMainSlopeSensor)) {
      button = sensor->GetButton(parent, id.controlId, id.secondButton);
      sensor->SetChangeEvent(m_2DChangeEvent);
      if (button)
        button->Set2DMode(!Has3DSlope() && !ComboIn(m_currentCombination, {kComboElevationCrossSlope3D,
                                                                           kComboCrossSlopeElevation3D}));
    }
  }
  if (button) {
    button->SetIdentifier(id.identifier);
    button->SetMountPoint(id.mountPoint);
  }
  return button;
}

// ---- Adjust dialogs ----

bool CMachine::GetSensorAdjustDialog(CSensorButton* button, CSensorAdjustDlg** out, CWnd* parent,
                                     unsigned dialogId)
{
  if (!out)
    return false;
  *out = nullptr;
  if (!button)
    return false;
  const CString& identifier = button->Identifier();
  if (CPositionSensor* sensor = PositionSensorNamed(m_positionSensors, identifier))
    *out = sensor->GetAdjustmentDlg(GetImplement(sensor), parent, dialogId);
  else if (identifier == kButton2DSensor) {
    if (C2DElevationSensor* sensor = ElevationSensorAt(m_2DElevationSensors, button->MountPoint()))
      *out = sensor->GetAdjustmentDlg(m_implement, parent, dialogId);
  } else if (IsSlopeButtonName(identifier))
    *out = GetSlopeAdjustDlg();
  if (!*out)
    return false;
  m_sensorAdjustOpen.store(true);
  return true;
}

void CMachine::EndSensorAdjust(CSensorButton* button, CSensorAdjustDlg* dialog)
{
  const bool storeSetPoint = dialog && dialog->StoreSetPointRequested();
  const bool simulatorRequested = dialog && dialog->SimulatorRequested();

  // 1. The sensor behind the button ends its dialog.
  if (button) {
    const CString& identifier = button->Identifier();
    if (CPositionSensor* sensor = PositionSensorNamed(m_positionSensors, identifier))
      sensor->EndSensorAdjust();
    else if (identifier == kButton2DSensor) {
      if (C2DElevationSensor* sensor = ElevationSensorAt(m_2DElevationSensors, button->MountPoint()))
        sensor->EndSensorAdjust();
    } else if (IsSlopeButtonName(identifier))
      EndSlopeAdjustDlg();
  }

  // 2. The operator's set points go into the active preset.
  if (storeSetPoint) {
    // The machine file's writer reads the presets under the event-processing lock.
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    PresetSetPoint& preset = m_presetSetPoints[m_activePresetSetPoint];
    preset.combination = m_currentCombination;
    double locked = 0.0;
    CSlopeSensor* cross = m_implement->CrossSlopeSensor();
    preset.lockedCrossSlope = cross && cross->LockedSlope(locked, false) ? locked : GEO_UNSET;
    preset.additionalElevationOffset = m_primarySensor ? m_primarySensor->AdditionalElevationOffset() : 0.0;
    for (C2DElevationSensor* sensor : m_2DElevationSensors) {
      const SensorMountPoint point = sensor->MountPoint();
      if (MountOnLeft(point))
        preset.leftElevationOffset = sensor->ElevationOffset(false);
      else if (MountOnRight(point))
        preset.rightElevationOffset = sensor->ElevationOffset(false);
    }
    pass.Unlock();
    SaveXML(true);
  }

  // 3. The operator asked for the simulator.
  if (simulatorRequested)
    SimulatorRequested();

  m_sensorAdjustOpen.store(false);
}

// ---- 3D state on the buttons, after each position ----

void CMachine::Send3DStatusToSlopeButton()
{
  if (Has3DSlope() && m_primarySensor)
    m_primarySensor->UpdateSlope3DButton(m_implement->CrossSlopeSensor());
}

void CMachine::Send3DStatusTo2DElevationButtons()
{
  if (!CanDoThicknessControl() || !m_primarySensor)
    return;
  for (C2DElevationSensor* sensor : m_2DElevationSensors)
    if (IsThicknessSensor(*this, sensor))
      m_primarySensor->Update2DElevation3DButton(sensor);
}
