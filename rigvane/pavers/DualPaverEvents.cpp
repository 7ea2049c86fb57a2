// The dual paver's comms, its right-side position event on the machine's event thread, the
// sensor-button combinations (control modes), the mode change and the sensor-position check.
//
// Threads: EventOccurred, EventTimeout and EventFailedConditions run on the machine's event
// thread inside its pass (under the event-processing lock); ComboIDChange runs on the UI thread
// under that lock too, so that a mode change never lands inside a pass.
#include "rigvane/pavers/DualPaver.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/SensorMountPoint.h"
#include "platform/base/Sync.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/views/SensorButtonList.h"
#include "tessam/GeoPoint.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/road/GeoRoadIterator.h"

#include <cmath>

namespace {

constexpr const wchar_t* kButton2DSensor = L"2DSensor";
constexpr const wchar_t* kButtonCrossSlope = L"ImplementCrossSlope";
// CheckSensorPosition accepts a distortion equal to this limit; only a larger one fails.
constexpr double kSensorPositionTolerance = 0.01;

SensorButtonID Button(const CString& identifier, SensorMountPoint mount, bool is3D)
{
  SensorButtonID id;
  id.identifier = identifier;
  id.mountPoint = mount;
  id.is3D = is3D;
  return id;
}

} // namespace

// ---- Comms ----

bool CDualPaver::OpenComms()
{
  // This test and the secondary's ConnectionDialog call come before the base class opens the
  // comms. Comms() is checked for null before its type is read.
  if (m_primaryGPS && m_secondaryGPS && m_primaryGPS->Comms() && m_primaryGPS->Comms()->GetCommsType() == SerialCable)
    m_secondaryGPS->ConnectionDialog(CString(), nullptr);
  const bool opened = CMachine::OpenComms();
  // The knobs are zeroed only after the base has opened the comms, and one call may zero both
  // sides. The return value is the base's result alone.
  if (SensorFamily() == kQuolvern) {
    if (Slope2DOnLeft())
      KnobLeft(0.0);
    if (Slope2DOnRight())
      KnobRight(0.0);
  }
  return opened;
}

bool CDualPaver::CloseComms() { return CMachine::CloseComms(); }

// ---- Sensors ----

CPositionSensor* CDualPaver::PrimarySensor()
{
  // With dual sensors and 2D elevation on the left, the secondary sensor answers as the primary
  // one, unless it is the no-position placeholder. Code that reads m_primarySensor directly
  // bypasses this swap.
  if (m_sensorMount == SMP_DUAL_SENSORS && Elevation2DOnLeft() && m_secondarySensor != static_cast<CPositionSensor*>(m_noPositionSensor))
    return m_secondarySensor;
  return m_primarySensor;
}

// ---- The right-side event ----

void CDualPaver::PlaceRightFromPoint(CGeoPoint point, bool measured)
{
  if (!m_screed)
    return;
  // The right side is put one screed width further along grid east, with no heading applied: with
  // a width of 3.0, northing 100 and easting 50 become 100 and 53. The point is a by-value copy,
  // so the caller's own is unchanged.
  point.SetGrid(point.Northing(), point.Easting() + m_screed->Width(), point.Elevation());
  m_screed->UpdateTrans(point, m_secondarySensor->Name(), m_mainSlope, m_crossSlope, false, 0.0, 0.0);
  // An unmeasured placement leaves the flag as it was; it does not clear it.
  if (measured)
    m_rightSidePlaced = true;
}

// Handles one pass for the right side: place the screed from the secondary sensor, work out the
// right control data, send it if the mode allows, then update the sensor's status and notify.
// Without a valid secondary position it falls back to a derived placement and ends early.
void CDualPaver::EventOccurred(HANDLE event)
{
  if (event != m_rightPositionEvent || !m_screed)
    return;
  const DWORD now = Now();
  // The status send is throttled here, ahead of the validity checks, so it still goes out in
  // passes that end early.
  if (now - m_last3DStatusTick >= m_dualTiming.StatusInterval) {
    m_last3DStatusTick = now;
    Send3DStatusToSlopeButton();
  }
  const bool wirtgenSP = m_controlInterfaceName == L"Wirtgen SP";
  const unsigned mode = m_currentCombination;
  CString reason;
  // Read once, so that every branch below judges the primary sensor by the same answer.
  const bool primaryValid = m_primarySensor->PositionDataValid(reason, true);
  if (!m_secondarySensor->PositionDataValid(reason, true)) {
    if (primaryValid) {
      CGeoPoint primary;
      m_primarySensor->GetPosition(primary);
      PlaceRightFromPoint(primary);
    } else {
      PlaceRightFromPoint(DefaultSitePoint(), false);
      if (wirtgenSP)
        CalcSteeringWirtgenSP();
    }
    // These two modes send right-side data even though the secondary has no valid position. Both
    // are among the modes PopulateSensorButtonList removes when there are no 2D elevation sensors.
    if (mode == 13018 || mode == 13013)
      m_screed->SendControlDataRight();
    return;
  }
  // Leaving here keeps the screed's last placement and sends no right-side data. An invalid
  // primary stops the pass only if the left side takes its elevation from 3D; otherwise the
  // secondary alone carries on below.
  if (StopRequested() || CalcControlConditionNotMet() || (Elevation3DOnLeft() && !primaryValid)) {
    if (wirtgenSP)
      CalcSteeringWirtgenSP();
    return;
  }
  CGeoPoint secondary;
  m_secondarySensor->GetPosition(secondary);
  // Keep this ahead of UpdateTrans, which is handed Bearing() as an argument.
  CalcHeading(0.0);
  m_screed->UpdateTrans(secondary, m_secondarySensor->Name(), m_mainSlope, m_crossSlope, false, Bearing(),
                        SectionViewMainSlope());
  m_rightSidePlaced = true;
  // With no valid primary, the machine's position and slopes are worked out from the screed's left
  // edge. That edge follows from the secondary's placement just above, so this block must stay
  // after UpdateTrans.
  if (!primaryValid) {
    CGeoPoint left;
    if (m_screed->LeftEdge(left, true, false))
      StorePosition(left);
    CalcMainCrossSlope(left);
    CalcControlData();
    if (wirtgenSP)
      CalcSteeringWirtgenSP();
  }
  // The calculation runs in every mode that gets this far; its result then decides whether
  // anything is sent and is what the sensor gets as its design-area status.
  const bool within = m_screed->CalcControlDataRight(&m_secondarySensor->ElevationIterator());
  const bool dualAntenna = m_primaryGPS && m_primaryGPS->DualAntenna();
  const bool slopeMode = mode == 13008 || mode == 13009;
  // In mode 13019 on a Kordel the right elevation is handed to the left side instead of being sent
  // to the right. Modes 13008 and 13009 send nothing from here.
  if (within && !m_secondarySensor->IsHeadingOnly() && !dualAntenna) {
    if (mode == 13019 && m_controlInterfaceName == L"Kordel")
      m_screed->SetElevationLeft(m_screed->GetRightElevation());
    else if (!slopeMode)
      m_screed->SendControlDataRight();
  }
  // With a dual-antenna primary only the design-area status is updated, not the cut. Without one,
  // modes 13008 and 13009 update neither.
  if (dualAntenna) {
    m_secondarySensor->SetWithinDesignArea(within);
  } else if (!slopeMode) {
    m_secondarySensor->SetWithinDesignArea(within);
    m_secondarySensor->UpdateCut(m_screed->GetElevation(SMP_IMPLEMENT_RIGHT));
  }
  const double secondaryOffset = m_secondarySensor->AdditionalElevationOffset();
  const double primaryOffset = m_primarySensor->AdditionalElevationOffset();
  // The difference between the two offsets becomes an angle across the screed: 0.03 more on the
  // secondary over a width of 3.0 gives atan2(0.03, 3.0), about 0.01 radians. Equal offsets pass
  // 0.0, which replaces any earlier angle.
  m_secondarySensor->UpdateSlopeOffset(
      secondaryOffset != primaryOffset ? std::atan2(secondaryOffset - primaryOffset, m_screed->Width()) : 0.0);
  NotifyAll(MM_GUIDANCE_UPDATED, 0, 0);
}

void CDualPaver::EventTimeout()
{
  CMachine::EventTimeout();
  const bool wirtgenSP = m_controlInterfaceName == L"Wirtgen SP";
  // This interface gets its steering recalculated and returns, so the right-side send below does
  // not apply to it.
  if (wirtgenSP) {
    CalcSteeringWirtgenSP();
    return;
  }
  if (m_sendOnTimeout && m_screed && (m_secondaryLPS || m_secondaryGPS || m_rightpzGPS))
    m_screed->SendControlDataRight();
}

void CDualPaver::EventFailedConditions()
{
  CMachine::EventFailedConditions();
  if (m_controlInterfaceName == L"Wirtgen SP")
    CalcSteeringWirtgenSP();
}

// ---- Control modes ----

void CDualPaver::SetCrossSlopeSensorMode(CPositionSensor* sensor)
{
  // With no slope sensor or no position sensor the present mode stays, as it does for a sensor
  // that is neither a CGPS nor a total station.
  CSlopeSensor* cross = m_screed ? m_screed->CrossSlopeSensor() : nullptr;
  if (!cross || !sensor)
    return;
  if (auto* gps = dynamic_cast<CGPS*>(sensor)) {
    // Tested before the antenna checks, because a CpzGPS reaching this branch is also a CGPS and
    // would otherwise get one of the general GPS modes.
    if (dynamic_cast<CpzGPS*>(sensor))
      cross->SetpzGPSMode();
    else if (!gps->DualAntenna() || gps->MountPosition() == SMP_IMPLEMENT_LEFT_AND_RIGHT)
      cross->SetGPSMode();
    else
      cross->SetGPSLorquinMode();
  } else if (dynamic_cast<CTotalStation*>(sensor)) {
    cross->SetTSMode();
  }
}

void CDualPaver::ComboIDChange(unsigned combination)
{
  // The event thread reads the mode, the screed's sensor roles and its slope sensor in its pass.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  // The base call comes first; the mode used below is read back from m_currentCombination, not
  // from the argument.
  CMachine::ComboIDChange(combination);
  SetupSlopeSensor();
  SetupMachineConfiguration();
  if (!m_screed)
    return;
  const bool headingOnly = m_secondarySensor->IsHeadingOnly();
  CSlopeSensor* cross = m_screed->CrossSlopeSensor();
  // This also serves modes 13008 and 13009 as the starting value, which remains if
  // SetCrossSlopeSensorMode finds no sensor type it knows.
  if (headingOnly && cross)
    cross->SetGPSMode();
  m_screed->SetThicknessMode(CanDoThicknessControl());
  const unsigned mode = m_currentCombination;
  // The slope sensor follows the position sensor opposite the one on the mode's button: 13008
  // shows the secondary's button and takes its slope mode from the primary, and 13009 does the
  // reverse.
  if (mode == 13008)
    SetCrossSlopeSensorMode(m_primarySensor);
  else if (mode == 13009)
    SetCrossSlopeSensorMode(m_secondarySensor);
  else if (cross && headingOnly)
    cross->SetGPSMode();
  else if (cross)
    cross->SetSlopeMode(false);
  // 13007 is the mode offered with both position sensors' buttons, so it alone turns single-sensor
  // control off.
  m_screed->SetSinglePositionSensorControl(mode != 13007);
  // A one-sided mount fixes the side whatever the mode. With sensors on both sides the mode
  // decides, and only 13019 makes the right one primary. Other mounts leave the setting alone.
  if (m_sensorMount == SMP_IMPLEMENT_LEFT)
    m_screed->OverridePrimarySensorIsRight(false);
  else if (m_sensorMount == SMP_IMPLEMENT_RIGHT)
    m_screed->OverridePrimarySensorIsRight(true);
  else if (m_sensorMount == SMP_IMPLEMENT_LEFT_AND_RIGHT || m_sensorMount == SMP_DUAL_SENSORS)
    m_screed->OverridePrimarySensorIsRight(mode == 13019);
  m_screed->OverrideAllowSlopeControlMenu(!Slope3DOnRight() && !Slope2DOnRight());
  // An empty line replaces the stored one, so an intersection found in the previous mode is not
  // carried into the new one.
  m_screed->GetSurfaceIntersectAtLeftEdge() = CGeoLine();
}

void CDualPaver::PopulateSensorButtonList()
{
  if (!m_sensorButtonList)
    return;
  CSensorButtonList& list = *m_sensorButtonList;
  const bool kordel = m_controlInterfaceName == L"Kordel";
  const CString primaryName = m_primarySensor->Name();
  const CString secondaryName = m_secondarySensor->Name();
  auto add = [&list](unsigned id, std::vector<SensorButtonID> buttons) { list.AddButtonCombination(id, buttons); };
  unsigned defaultMode = 0;
  if (m_sensorMount == SMP_DUAL_SENSORS) {
    // The base fills the list first, then it is trimmed and extended. 13019 is removed and added
    // again so that it carries this mount's buttons: 2D on the left, the secondary on the right.
    CMachine::PopulateSensorButtonList();
    for (unsigned id : {13006u, 13005u, 13019u})
      list.RemoveButtonCombination(id);
    add(13007, {Button(primaryName, SMP_IMPLEMENT_LEFT, true), Button(secondaryName, SMP_IMPLEMENT_RIGHT, true)});
    add(13019, {Button(kButton2DSensor, SMP_IMPLEMENT_LEFT, false), Button(secondaryName, SMP_IMPLEMENT_RIGHT, true)});
    defaultMode = 13007;
  } else if (m_primaryLPS && m_secondaryGPS) {
    // This pairing does not call the base, so the list gets just the one mode that matches the
    // primary's side.
    if (m_sensorMount == SMP_IMPLEMENT_LEFT) {
      add(13005, {Button(primaryName, SMP_IMPLEMENT_LEFT, true), Button(kButtonCrossSlope, SMP_IMPLEMENT_MIDDLE, true)});
      defaultMode = 13005;
    } else {
      add(13006, {Button(kButtonCrossSlope, SMP_IMPLEMENT_MIDDLE, true), Button(primaryName, SMP_IMPLEMENT_RIGHT, true)});
      defaultMode = 13006;
    }
  } else {
    CMachine::PopulateSensorButtonList();
    if (m_sensorMount == SMP_IMPLEMENT_RIGHT) {
      for (unsigned id : {13005u, 13018u})
        list.RemoveButtonCombination(id);
      if (!kordel)
        for (unsigned id : {13019u, 13015u, 13013u, 13016u})
          list.RemoveButtonCombination(id);
      defaultMode = 13006;
    } else {
      for (unsigned id : {13006u, 13019u})
        list.RemoveButtonCombination(id);
      if (!kordel)
        for (unsigned id : {13018u, 13015u, 13013u, 13016u})
          list.RemoveButtonCombination(id);
      defaultMode = 13005;
    }
  }
  if (kordel && m_sensorMount != SMP_DUAL_SENSORS) {
    add(13020, {Button(kButton2DSensor, SMP_IMPLEMENT_LEFT, false), Button(kButtonCrossSlope, SMP_IMPLEMENT_MIDDLE, true)});
    add(13021, {Button(kButtonCrossSlope, SMP_IMPLEMENT_MIDDLE, true), Button(kButton2DSensor, SMP_IMPLEMENT_RIGHT, false)});
  }
  if (m_sensorMount == SMP_DUAL_SENSORS && !kordel) {
    add(13009, {Button(primaryName, SMP_IMPLEMENT_LEFT, true), Button(kButtonCrossSlope, SMP_IMPLEMENT_MIDDLE, true)});
    add(13008, {Button(kButtonCrossSlope, SMP_IMPLEMENT_MIDDLE, true), Button(secondaryName, SMP_IMPLEMENT_RIGHT, true)});
  }
  // Must follow the additions above, since it also takes out 13019 and 13020 if they were just
  // added.
  if (m_2DElevationSensors.empty())
    for (unsigned id : {13018u, 13019u, 13013u, 13015u, 13016u, 13020u})
      list.RemoveButtonCombination(id);
  // The same serial-cable test as in OpenComms. It comes last, so 13007 becomes the default
  // whatever the mount chose earlier.
  if (m_primaryGPS && m_secondaryGPS && m_primaryGPS->Comms() && m_primaryGPS->Comms()->GetCommsType() == SerialCable) {
    add(13007, {Button(primaryName, SMP_IMPLEMENT_LEFT, true), Button(secondaryName, SMP_IMPLEMENT_RIGHT, true)});
    defaultMode = 13007;
  }
  m_defaultCombination = defaultMode;
  list.SetDefaultCombination(defaultMode);
}

// ---- Other operations of the events Part ----

void CDualPaver::Send3DStatusToSlopeButton()
{
  if (m_secondarySensor->IsHeadingOnly() && m_secondaryGPS && m_screed && m_screed->CrossSlopeSensor())
    m_secondaryGPS->UpdateSlope3DButton(m_screed->CrossSlopeSensor());
  else
    CMachine::Send3DStatusToSlopeButton();
}

void CDualPaver::SetElevationSurface(CGeoSurface* surface, bool extend)
{
  // A null surface switches elevation control off, and both side iterators are then set to null as
  // well.
  if (m_paverController)
    m_paverController->SetUseElevationControl(surface != nullptr);
  m_leftSurfaceIt->Set(surface);
  m_rightSurfaceIt->Set(surface);
  CMachine::SetElevationSurface(surface, extend);
}

void CDualPaver::SetSteeringSurface(CGeoRoad* road, bool extend)
{
  if (m_steeringControl)
    m_steeringControl->SetUseSteeringControl(road != nullptr);
  m_leftRoadIt->Set(road);
  m_rightRoadIt->Set(road);
  CMachine::SetSteeringSurface(road, extend);
  // The road is tested first because its name is read on the next line.
  if (road && m_controlInterfaceName == L"Gomaco G+")
    SetupInserterPoints(road->Name());
}

bool CDualPaver::GetTopoPoints(std::vector<CGeoPoint>& points) { return CMachine::GetTopoPoints(points); }

void CDualPaver::EndSlopeAdjustDlg() { CMachine::EndSlopeAdjustDlg(); }

bool CDualPaver::CheckSensorPosition()
{
  CGeoPoint primary, secondary, left, right;
  m_primarySensor->GetPosition(primary);
  m_secondarySensor->GetPosition(secondary);
  m_implement->GetPOI(kImplementLeft, left, true);
  m_implement->GetPOI(kImplementRight, right, true);
  // Adding the width to the right point makes the expected distance span the implement. If both
  // points are 0,0,0 and the width is 3.0, the offset is 3.0; sensors 3.006 apart then give a
  // distortion of 0.006 and pass, while 3.02 fails.
  right.SetGrid(right.Northing(), right.Easting() + m_implement->Width(), right.Elevation());
  const auto distance3D = [](CGeoPoint a, CGeoPoint b) {
    const double dn = a.Northing() - b.Northing();
    const double de = a.Easting() - b.Easting();
    const double dz = a.Elevation() - b.Elevation();
    return std::sqrt(dn * dn + de * de + dz * dz);
  };
  // The three results are kept in members, so the getters below report the last check and do not
  // measure again.
  m_sensorDistance = distance3D(primary, secondary);
  m_sensorOffset = distance3D(left, right);
  m_sensorDistortion = std::fabs(m_sensorDistance - m_sensorOffset);
  return m_sensorDistortion <= kSensorPositionTolerance;
}

double CDualPaver::GetSensorDistance() { return m_sensorDistance; }
double CDualPaver::GetSensorOffset() { return m_sensorOffset; }
double CDualPaver::GetSensorDistortion() { return m_sensorDistortion; }

void CDualPaver::SetElevation0WhenVelocity0(bool on)
{
  if (m_screed)
    m_screed->m_bElev0Vel0 = on;
  // The screed holds the setting that the getter reads; a Gomaco G+ controller is given it too.
  // With no screed the getter answers false.
  if (auto* gomaco = dynamic_cast<CGomacoGPlus*>(m_paverController))
    gomaco->SetElevation0WhenVelocity0(on);
}

bool CDualPaver::Elevation0WhenVelocity0() { return m_screed && m_screed->m_bElev0Vel0; }

void CDualPaver::ResetSecondaryLeftLPS()
{
  // Acts on m_rightTS, although the method's name says left; the standby station is handled by the
  // next method. Closing before reopening restarts the link, and with no station nothing happens.
  if (m_rightTS) {
    m_rightTS->CloseComms();
    m_rightTS->OpenComms(true);
  }
}

void CDualPaver::ResetSecondaryRightLPS()
{
  if (m_rightStandbyTS) {
    m_rightStandbyTS->CloseComms();
    m_rightStandbyTS->OpenComms(true);
  }
}
