// The tow scraper's guidance: the two bowls' control cycles (the front on every front position,
// the rear on the rear receiver's event), each silencing the other bowl when it has not been
// driven for a while; cut/fill of both sides, the knobs, automatic control, the sensor buttons
// and the light bars; the heading; the three offset presets and the switch box.
#include "rigvane/graders/TowScraper.h"

#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/ReverseSwitch.h"
#include "dovrel/implement/SwitchControlInterface.h"
#include "dovrel/implements/Scraper.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/HeadingSensor.h"
#include "morvath/StdTransform.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/AudioReporter.h"
#include "pemrin/FeedbackSounds.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/views/SensorButtonList.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>

namespace tow_scraper_guidance {

namespace {

// Sensor-button combinations.
constexpr unsigned kComboElevationElevation3D = 13007;   // "Elevation : Elevation (3D)"
constexpr unsigned kComboElevationCrossSlope3D = 13005;  // "Elevation : Cross Slope (3D)"
constexpr unsigned kComboElevation3DElevation2D = 13018; // "Elevation (3D) : Elevation (2D)"
constexpr unsigned kComboElevation2DSlope3D = 13020;     // "Elevation (2D) : Slope (3D)"
constexpr unsigned kComboSlope3DElevation2D = 13021;     // "Slope (3D) : Elevation (2D)"
constexpr unsigned kComboSlopeElevation2D = 13016;       // "Slope : Elevation (2D)"
constexpr unsigned kComboElevation2DElevation3D = 13019; // "Elevation (2D) : Elevation (3D)"
constexpr unsigned kComboCrossSlopeElevation3D = 13006;  // "Cross Slope : Elevation (3D)"

// A bowl that has not been driven for longer than this is sent zero data by the other cycle.
constexpr DWORD kSilenceAfterMs = 200;
// The surfaces of the site's project whose iterators follow a zeroed offset.
constexpr int kAllSurfaces = 5;
// The audio report type of a bump.
constexpr int kBeepReport = 2;

// The comparison is exact, so it recognises only the sentinel itself; test a value before doing
// arithmetic on it, because the sum may no longer compare equal.
bool Unset(double value)
{
  return value == GEO_UNSET;
}

// Both of a side's raise and lower switches are in use and pressed.
bool BothHeld(const SwitchData& raise, const SwitchData& lower)
{
  // An input that is not available counts as not held, whatever its state reads.
  return raise.Available() && lower.Available() && raise.On() && lower.On();
}

// The survey switch asks for zeroing: all three flags set.
bool SurveyPressed(const SwitchData& survey)
{
  return survey.Available() && survey.State[1] && survey.On();
}

// A 2D elevation sensor on the right: mount point 2 or 6.
bool OnRight(C2DElevationSensor& sensor)
{
  const int mount = static_cast<int>(sensor.MountPoint());
  return mount == 2 || mount == 6;
}

} // namespace

} // namespace tow_scraper_guidance

using namespace tow_scraper_guidance;

// ---- Drawing lock ----

double CTowScraper::ScraperSeparation()
{
  // The lock guards the separation and both control ticks, which the two cycles write. The value
  // is the last one found by the front cycle and stays as it was while either position is invalid.
  std::lock_guard hold(m_drawingLock);
  return m_scraperSeparation;
}

// Both ticks are read under one lock, so the pair belongs to the same moment.
void CTowScraper::ControlTicks(DWORD& front, DWORD& rear)
{
  std::lock_guard hold(m_drawingLock);
  front = m_frontControlTick;
  rear = m_rearControlTick;
}

// ---- Control cycles ----

bool CTowScraper::CalcControlData()
{
  // The result tells only whether the front bowl's calculation worked. In 2D mode, or with an
  // invalid front position, the method still returns true but sends nothing and leaves the ticks
  // alone.
  if (!m_frontScraper)
    return false;
  if (!m_frontScraper->CalcControlData(&m_primarySensor->ElevationIterator()))
    return false;
  if (!In2DMode() && m_primarySensor->PositionDataValid(true)) {
    m_frontScraper->SendControlData();
    const DWORD now = Now();
    DWORD rearTick = 0;
    {
      std::lock_guard hold(m_drawingLock);
      m_frontControlTick = now;
      // A tick of 0 means the rear cycle has not run yet. Compared as it stands, it would look
      // long overdue; seeding it with the current time gives the rear bowl its full 200 ms from
      // here.
      if (m_rearControlTick == 0)
        m_rearControlTick = now;
      // The tick is copied out so that the zero data is sent after the drawing lock has been
      // released.
      rearTick = m_rearControlTick;
    }
    // A rear bowl whose receiver has gone quiet stops moving.
    if (m_rearSensor && m_rearScraper && now - rearTick > kSilenceAfterMs)
      m_rearScraper->SendZeroData();
    // The separation is horizontal only: receivers 3 apart in northing and 4 in easting give 5,
    // whatever their elevations. It is refreshed only when both receivers deliver a position.
    CGeoPoint front, rear;
    if (m_rearSensor && m_rearSensor->PositionDataValid(true) && m_primarySensor->GetPosition(front) &&
        m_rearSensor->GetPosition(rear)) {
      const double separation =
          std::hypot(front.Northing() - rear.Northing(), front.Easting() - rear.Easting());
      std::lock_guard hold(m_drawingLock);
      m_scraperSeparation = separation;
    }
  }
  return true;
}

// Runs one rear bowl cycle for each event of the rear receiver: position, heading, design
// calculation, then output. It mirrors CalcControlData(), each cycle stamping its own tick and
// checking the age of the other's.
void CTowScraper::EventOccurred(HANDLE event)
{
  if (event != m_rearSensorEvent || !m_rearSensor || !m_rearScraper)
    return;
  if (CalcControlConditionNotMet())
    return;
  CGeoPoint position;
  if (!m_rearSensor->GetPosition(position))
    return;
  // The rear bowl follows its own path while its receiver is good enough for a bearing; otherwise
  // it borrows the heading of the machine.
  if (position.Ok3DGrid() &&
      m_rearSensor->PositionDataValid(m_rearSensor->NeedAPreciseFixForHeadingCalcs())) {
    // The extrapolation works on a copy, so the path gets the extrapolated point while
    // UpdateTrans() below still gets the position as received.
    CGeoPoint extrapolated = position;
    m_rearSensor->ExtrapolatePosition(0, 0.0, extrapolated);
    m_rearPath.UpdatePosition(extrapolated, m_rearSensor->SensorPath().MinPosTolerance());
    m_rearScraper->SetHeading(m_rearPath.Bearing());
  } else {
    m_rearScraper->SetHeading(Bearing());
  }
  m_rearScraper->UpdateTrans(position, m_rearSensor->Name(), 0.0, 0.0, false, 0.0, 0.0);

  const bool success = m_rearScraper->CalcControlData(&m_rearSensor->ElevationIterator());
  // Only a successful calculation sends data and renews the rear tick. If calculations keep
  // failing, the tick ages and the front cycle starts sending the rear bowl zero data after 200
  // ms.
  if (success) {
    m_rearScraper->SendControlData();
    const DWORD now = Now();
    DWORD frontTick = 0;
    {
      std::lock_guard hold(m_drawingLock);
      m_rearControlTick = now;
      frontTick = m_frontControlTick;
    }
    if (m_frontSensor && m_frontScraper && now - frontTick > kSilenceAfterMs)
      m_frontScraper->SendZeroData();
  }
  // The sensor is told only when the bowl enters or leaves the design area, not on each event.
  if (success != m_rearWithinDesignArea) {
    m_rearSensor->SetWithinDesignArea(success);
    m_rearWithinDesignArea = success;
  }
  // A failed calculation passes on the unset value, so an old cut is not kept on show; the windows
  // are notified in either case.
  m_rearSensor->UpdateCut(success ? m_rearScraper->GetElevation(SMP_IMPLEMENT_LEFT) : GEO_UNSET);
  NotifyAll(MM_GUIDANCE_UPDATED, 0, 0);
}

// ---- Heading ----

void CTowScraper::CalcHeading(double minimumMove)
{
  CPositionSensor* front = m_primarySensor;
  CGeoPoint latest;
  {
    // The position is copied under the lock, which is then released while the receiver is queried.
    CSingleLock hold(&m_positionLock, TRUE);
    latest = m_lastPosition;
  }
  if (latest.Ok3DGrid() && front->PositionDataValid(front->NeedAPreciseFixForHeadingCalcs())) {
    CSingleLock hold(&m_positionLock, TRUE);
    m_path.UpdatePosition(latest, minimumMove);
  }

  double speed = 0.0;
  // Only a heading found in this pass is turned for reversing: the one kept from an earlier pass
  // was turned then already.
  bool found = false;
  // Only a GNSS receiver yields a new heading here. With another kind of primary sensor m_heading
  // keeps its value, and found stays false.
  if (dynamic_cast<CGPS*>(front)) {
    // The middle of the front bowl's edge is the reference for the propulsion's override; without
    // it the receiver's own position serves.
    CGeoPoint reference;
    if (!m_frontScraper || !m_frontScraper->MidEdge(reference, true))
      front->GetPosition(reference);
    // The sources are tried in order: the propulsion's override, a working compass, the receiver's
    // own heading, then the direction of travel. GetHeading() fills h inside its condition, which
    // is why that branch has no body.
    double h = GEO_UNSET;
    double direction = 0.0;
    if (m_propulsion->OverrideHeading(reference, h)) {
      front->SetSimHeading(h);
    } else if (HasCompass() && m_headingSensor->InUse() && m_headingSensor->Enabled() &&
               m_headingSensor->Online()) {
      h = m_headingSensor->GetHeading();
    } else if (front->GetHeading(h)) {
    } else if (front->PosHorzVel_Dir(speed, direction, false)) {
      // The direction of travel is geodetic: a calibrated site turns it onto the site grid.
      h = direction;
      CSiteParameters* site = CSiteParameters::Instance();
      // For example, a travel direction of 1.50 with a site rotation of 0.02 gives 1.52 radians;
      // the sum is then normalised because it may run past a full turn.
      if (site && site->LocalizationIsCalibrated())
        if (jp_Calvoro::CStdTransform* localization = site->Localization()) {
          const double rotation = localization->HorizontalRotation();
          if (!Unset(rotation))
            h += rotation;
        }
      h = geo_normalised_bearing(h);
    } else {
      h = GEO_UNSET;
    }
    // When no source answers, the heading of the earlier pass stays in force.
    if (!Unset(h)) {
      CSingleLock hold(&m_positionLock, TRUE);
      m_heading = h;
      found = true;
    }
  }

  // Reversing: the reverse input when one is fitted, else the simulator's direction.
  const SwitchData reverse = m_switchStates ? m_switchStates->ReverseSwitch() : SwitchData{};
  // Either the reverse switch object or the switch box can provide the input, and either one being
  // on counts as reversing.
  const bool installed =
      (m_reverseSwitch && m_reverseSwitch->ReverseSwitchInstalled()) || reverse.Available();
  if (installed) {
    const bool on = (m_reverseSwitch && m_reverseSwitch->ReverseSwitchEnabled()) || reverse.On();
    if (on != IsReversing() && speed > 0.0)
      SetDirection(on);
  } else {
    // Without a reverse input the machine counts as going forward unless an active simulator says
    // otherwise.
    SetDirection(SimulatorActive() && front->SimReversing());
  }
  double heading;
  {
    CSingleLock hold(&m_positionLock, TRUE);
    // Half a turn is added to a fresh heading only: 0.50 becomes about 3.64. Turning a kept
    // heading again on the next pass would bring it back to 0.50 and flip the bowl each time.
    if (found && IsReversing())
      m_heading = geo_normalised_bearing(m_heading + std::numbers::pi);
    heading = m_heading;
  }
  if (m_frontScraper && !Unset(heading))
    m_frontScraper->SetHeading(heading);
}

// ---- Cut/fill ----

double CTowScraper::FrontCutFill()
{
  return m_frontScraper ? m_frontScraper->GetElevation(SMP_IMPLEMENT_LEFT) : GEO_UNSET;
}

// The rear bowl, too, is read at its left mount point, as in the UpdateCut() call of
// EventOccurred(). RightCutFill() goes through SideCutFill() and its lateral offset instead.
double CTowScraper::RearCutFill()
{
  return m_rearScraper ? m_rearScraper->GetElevation(SMP_IMPLEMENT_LEFT) : GEO_UNSET;
}

// On this machine left stands for the front bowl and right for the rear one; a side whose bowl is
// absent falls back to the base class.
double CTowScraper::LeftCutFill()
{
  if (!m_frontScraper)
    return CMachine::LeftCutFill();
  return SideCutFill(false);
}

double CTowScraper::RightCutFill()
{
  if (!m_rearScraper)
    return CMachine::RightCutFill();
  return SideCutFill(true);
}

// Finds one bowl's cut or fill by the first method that fits: fixed cross slope, the elevation at
// the mount point, the surface intersection at the edge, or the design under a point along the
// edge. The unset value means there is nothing valid to show.
double CTowScraper::SideCutFill(bool right)
{
  CScraper* scraper = right ? m_rearScraper : m_frontScraper;
  CPositionSensor* sensor = right ? m_rearSensor : m_primarySensor;
  if (!scraper || !sensor || !sensor->PositionDataValid(true))
    return GEO_UNSET;
  CSlopeSensor* cross = scraper->CrossSlopeSensor();
  // A cross slope sensor in use but without a valid reading makes the bowl's attitude unknown, so
  // no value is given.
  if (cross && cross->InUse() && !cross->SlopeValid())
    return GEO_UNSET;
  double slope = 0.0;
  // The slope error is turned into a height across the blade: a width of 4.0 and an error of 0.02
  // radians give about 0.08. This comes before the design area test because it needs no design
  // surface.
  if (scraper->FixedCrossSlopeInUse() && scraper->RightSidePrimary() == right &&
      scraper->GetCrossSlope(slope))
    return scraper->Width() * std::tan(slope - scraper->GetFixedCrossSlope(true));
  if (!scraper->IsWithinDesignArea())
    return GEO_UNSET;
  // An unset lateral offset means the value at the mount point, zero means exactly at the edge,
  // and other values mean a point along the edge.
  const double lateral = right ? RightGradeLateralOffset() : LeftGradeLateralOffset();
  if (Unset(lateral))
    return scraper->GetElevation(right ? SMP_IMPLEMENT_RIGHT : SMP_IMPLEMENT_LEFT);
  if (lateral == 0.0) {
    CGeoLine& edge =
        right ? scraper->GetSurfaceIntersectAtRightEdge() : scraper->GetSurfaceIntersectAtLeftEdge();
    const double distance = edge.GridSlopeDistance();
    if (Unset(distance))
      return GEO_UNSET;
    // The distance has no direction of its own, so the sign comes from the line's ends: from 100.0
    // down to 99.8 it is negative.
    return edge.EndPt().Elevation() < edge.StartPt().Elevation() ? -distance : distance;
  }
  CGeoPoint left, rightEdge;
  if (!scraper->LeftEdge(left, true, false) || !scraper->RightEdge(rightEdge, true, false))
    return GEO_UNSET;
  // The line starts at the side's own edge, so the lateral offset runs from there towards the
  // opposite edge.
  CGeoLine across = right ? CGeoLine(rightEdge, left) : CGeoLine(left, rightEdge);
  CGeoPoint point;
  across.GridSlopePoint(lateral, point);
  // The surface query gets a copy, so that point keeps the elevation of the blade for the
  // subtraction below.
  CGeoPoint design = point;
  const double elevation = m_primarySensor->ElevationIterator().FastElevation(design);
  if (Unset(elevation))
    return GEO_UNSET;
  // Design minus blade: a design at 101.25 over a blade at 101.00 gives 0.25, to be filled, and a
  // negative result is a cut.
  return elevation - point.Elevation();
}

double CTowScraper::RightGradeElevationOffset()
{
  if (!m_rearSensor)
    return CMachine::RightGradeElevationOffset();
  // Outside 2D mode the rear receiver's offset applies, except in the three combinations whose
  // right side is not driven by a 3D elevation. Those, and 2D mode, go on to the slope and 2D
  // sensor tests below.
  const unsigned combination = m_currentCombination;
  if (!In2DMode() && combination != kComboElevation3DElevation2D && combination != kComboElevation2DSlope3D &&
      combination != kComboSlope3DElevation2D)
    return m_rearSensor->AdditionalElevationOffset();
  // A side controlled by slope has no elevation offset to report.
  if (SlopeOnRight())
    return 0.0;
  for (C2DElevationSensor* sensor : m_2DElevationSensors)
    if (sensor && OnRight(*sensor))
      return sensor->ElevationOffset(false);
  return 0.0;
}

// ---- Knobs and automatic control ----

void CTowScraper::KnobLeft(double delta)
{
  // With slope or a 2D sensor on the left, the knob belongs to the base class; only otherwise does
  // it move the front receiver's offset.
  if (SlopeOnLeft() || Elevation2DOnLeft()) {
    CMachine::KnobLeft(delta);
    return;
  }
  // The knob's step is subtracted: an offset of 0.10 and a delta of 0.02 give 0.08. KnobRight()
  // uses the same sign.
  m_primarySensor->SetElevationOffset(m_primarySensor->AdditionalElevationOffset() - delta);
}

void CTowScraper::KnobRight(double delta)
{
  if (!m_rearSensor) {
    CMachine::KnobRight(delta);
    return;
  }
  m_rearSensor->SetElevationOffset(m_rearSensor->AdditionalElevationOffset() - delta);
}

// Left and right act separately on the front and rear bowls only in the combination with two 3D
// elevations. Receiver and bowl of a side are set together so that they agree on the mode.
void CTowScraper::SetAuto(bool left, bool right)
{
  if (m_currentCombination != kComboElevationElevation3D || !m_frontScraper) {
    CMachine::SetAuto(left, right);
    return;
  }
  m_primarySensor->UpdateAuto(left);
  if (m_rearSensor)
    m_rearSensor->UpdateAuto(right);
  m_frontScraper->SetElevationAuto(left);
  if (m_rearScraper)
    m_rearScraper->SetElevationAuto(right);
}

bool CTowScraper::ElevationAuto()
{
  return (m_frontScraper && m_frontScraper->ElevationAuto()) ||
         (m_rearScraper && m_rearScraper->ElevationAuto());
}

// ---- Sensor buttons ----

void CTowScraper::PopulateSensorButtonList()
{
  // Without a complete rear bowl the base class builds the list, and four combinations are then
  // taken out again.
  if (!m_rearScraper || !m_rearSensor) {
    CMachine::PopulateSensorButtonList();
    if (m_sensorButtonList)
      for (unsigned id : {kComboSlopeElevation2D, kComboElevation3DElevation2D, kComboElevation2DElevation3D,
                          kComboCrossSlopeElevation3D})
        m_sensorButtonList->RemoveButtonCombination(id);
    m_defaultCombination = kComboElevationCrossSlope3D;
    if (m_sensorButtonList)
      m_sensorButtonList->SetDefaultCombination(kComboElevationCrossSlope3D);
    return;
  }
  if (m_sensorButtonList) {
    std::vector<SensorButtonID> buttons;
    for (CPositionSensor* sensor : {m_primarySensor, m_rearSensor})
      buttons.push_back(SensorButtonID{sensor->Name(), SMP_IMPLEMENT_MIDDLE, 0, true, true, false});
    // Each bowl's receiver drives its own bowl in elevation.
    m_sensorButtonList->AddButtonCombination(kComboElevationElevation3D, buttons);
    // The combination is added first, so that the default names one the list already holds.
    m_sensorButtonList->SetDefaultCombination(kComboElevationElevation3D);
  }
  // The default is kept in the machine as well, even when there is no button list.
  m_defaultCombination = kComboElevationElevation3D;
}

// ---- Light bars ----

void CTowScraper::SetupLightBars()
{
  if (!m_rearScraper || !m_rearSensor || !m_frontScraper) {
    CMachine::SetupLightBars();
    return;
  }
  // All bars are detached first, so that running the setup again does not attach a bar twice or
  // leave it at an old place.
  m_frontScraper->RemoveLightBars();
  m_rearScraper->RemoveLightBars();
  m_propulsion->RemoveLightBars();
  {
    CSingleLock lock(&m_lightBarLock, TRUE);
    for (const LightBarEntry& entry : m_lightBars) {
      if (!entry.lightBar)
        continue;
      // The configured name decides the owner: the left bar goes to the front bowl and the right
      // bar to the rear one. A bar with another name is attached to nothing.
      const CString& position = entry.settings.Name;
      if (position == L"Implement Left")
        m_frontScraper->AddLeftLightBar(entry.lightBar);
      else if (position == L"Implement Right")
        m_rearScraper->AddRightLightBar(entry.lightBar);
      else if (position == L"Slope")
        m_frontScraper->AddSlopeLightBar(entry.lightBar);
      else if (position == L"CutFill")
        m_frontScraper->AddCutFillLightBar(entry.lightBar);
      else if (position == L"Steering")
        m_propulsion->AddSteeringLightBar(entry.lightBar);
    }
  }
  // The bars start dark after being handed out; this runs once the light bar lock has been
  // released.
  TurnOffLightBars();
}

void CTowScraper::UpdateLightBars(bool within)
{
  if (!m_rearScraper || !m_rearSensor)
    CMachine::UpdateLightBars(within);
  // With two bowls each bowl updates its own bars.
}

void CTowScraper::TurnOffLightBars()
{
  CMachine::TurnOffLightBars();
  if (m_rearScraper) {
    m_rearScraper->TurnOffElevationLightBars();
    m_rearScraper->TurnOffSlopeLightBars();
  }
}

// ---- Offset presets ----

void CTowScraper::OffsetChange(bool front, int step)
{
  // front chooses whose locked cross slope is saved and whose hold is released. The slots
  // themselves are shared, and both receivers' offsets are saved and restored whichever bowl
  // asked.
  CScraper* target = front ? m_frontScraper : m_rearScraper;
  if (!target || !m_rearScraper || !m_rearSensor)
    return;
  CSlopeSensor* cross = target->CrossSlopeSensor();

  // 1. The active slot keeps what it leaves.
  PresetSetPoint& leaving = m_presetSetPoints[m_activePresetSetPoint];
  // Saving comes before the slot index moves, so adjustments made since the last change are found
  // again when the cycle returns here.
  leaving.combination = m_currentCombination;
  double locked = 0.0;
  leaving.lockedCrossSlope = cross && cross->LockedSlope(locked, false) ? locked : GEO_UNSET;
  leaving.additionalElevationOffset = m_primarySensor->AdditionalElevationOffset();
  leaving.rightElevationOffset = m_rearSensor->AdditionalElevationOffset();

  // 2, 3. The next slot, the hold released, the windows told and the operator too.
  m_activePresetSetPoint = (m_activePresetSetPoint + step) % 3;
  // Three slots are cycled, so a step of 1 from slot 2 leads to slot 0. The hold flag is cleared
  // before the notification, so a window that reads it then sees the finished change.
  if (front)
    m_offsetChangePending.store(false);
  else
    m_rearPresetHold = false;
  NotifyAll(MM_OFFSET_CHANGE, 0, 0);
  _successbeep();

  // 4. The new slot applies.
  const PresetSetPoint preset = m_presetSetPoints[m_activePresetSetPoint];
  // The combination goes first and the stored offsets last, so that the slot's offsets stand at
  // the end. A combination of 0 leaves the locked slope untouched.
  ComboIDChange(preset.combination);
  if (cross && !Unset(preset.lockedCrossSlope) && preset.combination != 0)
    cross->SetLockedSlope(true, preset.lockedCrossSlope);
  m_primarySensor->SetElevationOffset(preset.additionalElevationOffset);
  m_rearSensor->SetElevationOffset(preset.rightElevationOffset);
}

// ---- Switches ----

void CTowScraper::ZeroSide(bool rear)
{
  CPositionSensor* sensor = rear ? m_rearSensor : m_primarySensor;
  CScraper* scraper = rear ? m_rearScraper : m_frontScraper;
  // Subtracting the present reading makes the current blade height the new zero: an offset of 0.05
  // with a reading of 0.20 becomes -0.15.
  const double offset = sensor->AdditionalElevationOffset() -
                        scraper->GetElevation(static_cast<SensorMountPoint>(sensor->MountPosition()));
  sensor->SetElevationOffset(offset);
  CSiteParameters* site = CSiteParameters::Instance();
  // The surface iterators carry an offset of their own, so they are given the same value as the
  // receiver.
  if (site && site->m_pSurfaceIterators && site->m_pProject) {
    const std::uint16_t count = site->m_pProject->NumberOfSurfaces(kAllSurfaces);
    for (std::uint16_t i = 0; i < count; ++i)
      site->m_pSurfaceIterators[i].SetAdditionalOffset(offset);
  }
}

void CTowScraper::HandleSwitches()
{
  if (!m_rearScraper || !m_rearSensor) {
    CMachine::HandleSwitches();
    return;
  }
  CSwitchControlInterface* switches = m_switchStates;
  if (!switches)
    return;
  // The lock covers the whole poll, since the hold timers and latches in state carry over from one
  // call to the next.
  CSingleLock hold(&m_switchLock, TRUE);
  TowSwitchState& state = m_towSwitchState;
  const DWORD now = Now();
  // Unsigned, so that the tick counter's wrap-around does no harm; the press counts of a
  // skipped call stay with the switch box for the next poll.
  if (now - state.lastPoll < EventTiming().SwitchInterval)
    return;
  state.lastPoll = now;

  // 1, 2.
  SetAuto(switches->AutoLeftSwitch().On(), switches->AutoRightSwitch().On());
  // The switches are read once into locals, so that the bumps, zeroing and presets of this poll
  // all judge the same readings.
  const SwitchData raiseLeft = switches->RaiseLeftSwitch();
  const SwitchData lowerLeft = switches->LowerLeftSwitch();
  const SwitchData momentaryLeft = switches->MomentaryLeftSwitch();
  const SwitchData surveyLeft = switches->SurveyLeftSwitch();
  const SwitchData raiseRight = switches->RaiseRightSwitch();
  const SwitchData lowerRight = switches->LowerRightSwitch();
  const SwitchData momentaryRight = switches->MomentaryRightSwitch();
  const SwitchData surveyRight = switches->SurveyRightSwitch();

  // 3. Bumps.
  const bool adjustOpen = m_sensorAdjustOpen.load();
  if (!adjustOpen) {
    const double step = GradeSetPointIncrement();
    // Each counted press is one step, so presses between two polls are not lost: a count of 3 with
    // a step of 0.01 moves the offset by 0.03.
    const auto bump = [step](CPositionSensor* sensor, const SwitchData& s, double sign) {
      if (!sensor || !s.Available() || s.Count == 0)
        return;
      sensor->SetElevationOffset(sensor->AdditionalElevationOffset() + sign * s.Count * step);
      if (CAudioReporter* reporter = CAudioReporter::Instance())
        reporter->Announce(kBeepReport, 0.0);
    };
    bump(m_primarySensor, raiseLeft, 1.0);
    bump(m_primarySensor, lowerLeft, -1.0);
    bump(m_rearSensor, raiseRight, 1.0);
    bump(m_rearSensor, lowerRight, -1.0);
  }

  // 4, 5. Zeroing: once per press, or once per hold of raise and lower together.
  bool changed = false;
  const SwitchData* survey[2] = {&surveyLeft, &surveyRight};
  const SwitchData* raise[2] = {&raiseLeft, &raiseRight};
  const SwitchData* lower[2] = {&lowerLeft, &lowerRight};
  for (int side = 0; side < 2; ++side) {
    ZeroHold& zero = state.zero[side];
    const bool held = BothHeld(*raise[side], *lower[side]);
    // The clock starts on the first poll that finds both switches down and is not restarted while
    // they stay down.
    if (held && !zero.holding) {
      zero.holding = true;
      zero.start = now;
    }
    const bool wanted = SurveyPressed(*survey[side]) ||
                        (held && zero.holding && now - zero.start > EventTiming().SwitchHoldTime);
    if (wanted) {
      // The latch makes a long press zero once only; without it each further poll would zero again
      // and save the settings again.
      if (!zero.done) {
        zero.done = true;
        ZeroSide(side == 1);
        // The change is only noted here, so that one save at the end covers both sides and both
        // presets.
        changed = true;
      }
    } else if (!SurveyPressed(*survey[side]) && !held) {
      // Both ways of asking must be released before the side can zero again. Letting go early also
      // clears the clock, so short holds do not add up.
      zero.holding = false;
      zero.done = false;
    }
  }

  // 6, 7. Presets on the momentary switches.
  const auto preset = [&](const SwitchData& s, bool front) {
    // A switch is armed by its release and disarmed by a preset change, so holding it down moves
    // on by one slot only.
    bool& armed = state.armed[front ? 0 : 1];
    const bool holdFlag = front ? m_offsetChangePending.load() : m_rearPresetHold.load();
    const auto setHold = [&](bool on) {
      if (front)
        m_offsetChangePending.store(on);
      else
        m_rearPresetHold = on;
    };
    if (!s.Available() || !s.On()) {
      // Released before the hold time was up: the pending change is dropped, and the windows are
      // told so.
      if (holdFlag) {
        setHold(false);
        NotifyAll(MM_OFFSET_CHANGE, 0, 0);
      }
      armed = true;
      return;
    }
    if (!armed)
      return;
    // With this flag set the preset changes at once; otherwise the switch has to be held for the
    // hold time.
    if (s.State[1]) {
      OffsetChange(front, 1);
      armed = false;
      changed = true;
    } else if (!holdFlag) {
      // The first poll of a hold only raises the flag, notes the time and tells the windows; a
      // later poll makes the change. With a hold time of 1000 ms, a hold begun at 5000 changes the
      // preset on the first poll after 6000.
      setHold(true);
      state.holdStart = now;
      NotifyAll(MM_OFFSET_CHANGE, 0, 0);
    } else if (now - state.holdStart > EventTiming().SwitchHoldTime && !adjustOpen) {
      OffsetChange(front, 1);
      armed = false;
      changed = true;
    }
  };
  preset(momentaryLeft, true);
  preset(momentaryRight, false);

  // 8.
  if (changed)
    SaveXML(true);
}
