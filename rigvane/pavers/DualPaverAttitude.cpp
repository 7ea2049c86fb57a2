// The dual paver's screed attitude and controller status after each position change: the body
// slopes from the screed, the screed placed from whichever sensors are valid, the sensor of each
// screed side, the Tervasc stations' online and offline times, the two-prism separation check and
// the two "Blade Cross" slope sensors; and the placement of a machine without 3D position.
#include "rigvane/pavers/DualPaver.h"

#include "dovrel/can/Vurmel.h"
#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/machine_controllers/Zuzizoru.h"
#include "dovrel/totalstation/TotalStation.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "pemrin/SensorMountPoint.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "project/SiteParameters.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoSurface.h"

#include <Poco/Logger.h>

#include <cmath>
#include <cstdio>

// Places the screed and the body from a position and passes the resulting slopes, elevations and
// validity flags on to the controllers. CalcMainCrossSlope is the hub: it reads the screed's
// slopes, places the left and right sides, then calls the Report methods and CheckPrismSeparation,
// which rely on that placement. The validity of the two sensors is read once near its top and
// handed down to most of them. CalcMainCrossSlope2D is the separate entry for a machine without 3D
// position. State passes between the methods through the screed, the controllers and members such
// as m_sensorMount.
CGeoPoint CDualPaver::DefaultSitePoint()
{
  CGeoPoint point(0.0, 0.0, 0.0);
  CSiteParameters* site = CSiteParameters::Instance();
  // If the site, its project or the current surface is missing, the point stays at 0, 0, 0, so a
  // caller gets coordinates in every case.
  CQJ3File* project = site ? site->m_pProject : nullptr;
  if (project && project->CurrentSurface())
    project->CurrentSurface()->DefaultPositionOnSurface(point, nullptr);
  return point;
}

// Needs both sensor pointers set, because they are used without a null check; a sensor the paver
// does not have is represented by m_noPositionSensor. The order matters: slopes feed the
// placement, and the placement feeds the reports.
void CDualPaver::CalcMainCrossSlope(CGeoPoint& point)
{
  if (!m_screed) {
    CMachine::CalcMainCrossSlope(point);
    return;
  }
  // 1, 2. Body slopes from the screed; the sides' design state to the controller.
  m_screed->GetCrossSlope(m_crossSlope);
  m_screed->GetMainSlope(m_mainSlope);
  if (m_paverController) {
    m_paverController->SetOutOfDesign(static_cast<ImplementControlPosition>(0), !m_screed->LeftInDesign());
    m_paverController->SetOutOfDesign(static_cast<ImplementControlPosition>(1), !m_screed->RightInDesign());
  }
  CString reason;
  const bool valid1 = m_primarySensor->PositionDataValid(reason, true);
  const bool valid2 = m_secondarySensor->PositionDataValid(reason, true);

  // 4. Two sensors of one kind give the cross slope between the screed edges.
  if (((m_primarypzGPS && m_rightpzGPS) || (m_primaryLPS && m_secondaryLPS)) && valid1 && valid2) {
    // This grade replaces the cross slope just read from the screed, and the placement below uses
    // it. If either edge cannot be had, the screed's own value stays.
    CGeoPoint left, right;
    if (m_screed->LeftEdge(left, true, false) && m_screed->RightEdge(right, true, false)) {
      CGeoLine line;
      // The line runs from left to right; swapping its ends would turn the sign of the cross
      // slope.
      line.Set(left, right);
      m_crossSlope = line.GeoidGrade();
    }
  }

  // 5. Placement.
  const CString primaryName = m_primarySensor->Name();
  const bool twin = m_primarySensor->TwinSensors();
  // An active simulator takes this branch even with neither sensor valid, so the fallbacks further
  // down never run while simulating.
  if (valid1 || SimulatorActive()) {
    m_screed->UpdateTrans(point, primaryName, m_mainSlope, m_crossSlope, twin, Bearing(), SectionViewMainSlope());
    // Until a right-side pass has placed it, the right side's frame is the screed's unplaced one,
    // and the control data worked out next would give it the design's whole elevation as its
    // error, which the first right-side pass then sends. It is placed here instead: at the right
    // receiver's position when it has one, else the screed's width east of the left side.
    if (!m_rightSidePlaced && m_sensorMount == SMP_DUAL_SENSORS && !m_secondarySensor->IsHeadingOnly()) {
      // The sensor's name tells UpdateTrans which side it is placing: the primary's name stands
      // for the left, the secondary's for the right.
      if (valid2) {
        CGeoPoint secondary;
        m_secondarySensor->GetPosition(secondary);
        m_screed->UpdateTrans(secondary, m_secondarySensor->Name(), m_mainSlope, m_crossSlope, false, Bearing(),
                              SectionViewMainSlope());
        m_rightSidePlaced = true;
      } else if (valid1) {
        // The flag is not set in this branch, so a later pass with a valid right receiver can
        // still place the side from its real position, unless the helper has set it.
        CGeoPoint primary;
        m_primarySensor->GetPosition(primary);
        PlaceRightFromPoint(primary);
      }
    }
  } else if (valid2) {
    // Only the right side is known: the left one stands the screed width west of it.
    CGeoPoint p;
    m_secondarySensor->GetPosition(p);
    // The shift is made in easting alone, whatever the bearing: with a width of 6.0, a right
    // sensor at easting 1006.0 puts the left side at 1000.0.
    p.SetGrid(p.Northing(), p.Easting() - m_screed->Width(), p.Elevation());
    m_screed->UpdateTrans(p, primaryName, m_mainSlope, m_crossSlope, twin, Bearing(), SectionViewMainSlope());
  } else {
    // With no position at all both sides still get a defined place: the left at the site's default
    // point, the right one screed width east of it. Only the local p is moved, so the body below
    // still works from the caller's point.
    CGeoPoint p = DefaultSitePoint();
    m_screed->UpdateTrans(p, primaryName, m_mainSlope, m_crossSlope, twin, Bearing(), SectionViewMainSlope());
    p.SetGrid(p.Northing(), p.Easting() + m_screed->Width(), p.Elevation());
    m_screed->UpdateTrans(p, m_secondarySensor->Name(), m_mainSlope, m_crossSlope, false, 0.0, 0.0);
  }
  // 6.
  UpdateBodyTrans(point);

  // 7. The simulator's slopes.
  if (SimulatorActive()) {
    // Read again because the placement has happened since the first reading. The whole main slope
    // goes to the body's sensor and the screed's own gets 0.
    double main = 0.0, cross = 0.0;
    m_screed->GetMainSlope(main);
    m_screed->GetCrossSlope(cross);
    if (CSlopeSensor* sensor = m_screed->MainSlopeSensor())
      sensor->SetDynamicSimulatedSlope(0.0);
    if (m_bodyMainSlopeSensor)
      m_bodyMainSlopeSensor->SetDynamicSimulatedSlope(main);
    // During playback the members keep the values worked out above; otherwise the simulated
    // machine takes the screed's slopes.
    if (!SimulatorInPlaybackMode()) {
      m_mainSlope = main;
      m_crossSlope = cross;
    }
  }

  // 8. The sensor of each screed side.
  const unsigned mode = m_currentCombination;
  // The second argument of SetStatus is true for the left side and false for the right. These
  // first branches update one side only and leave the other's status as it was.
  if (m_sensorMount == SMP_DUAL_SENSORS && mode == 13019) {
    m_screed->SetStatus(m_secondarySensor, false);
  } else if (m_sensorMount == SMP_DUAL_SENSORS && mode == 13018) {
    m_screed->SetStatus(m_primarySensor, true);
  } else if (m_sensorMount == SMP_IMPLEMENT_LEFT && mode == 13018) {
    m_screed->SetStatus(m_primarySensor, true);
  } else if (m_sensorMount == SMP_IMPLEMENT_RIGHT && mode == 13019) {
    m_screed->SetStatus(m_primarySensor, false);
  } else if (m_sensorMount == SMP_IMPLEMENT_LEFT_AND_RIGHT) {
    // One sensor serves the whole screed here, so its status goes to both sides.
    m_screed->SetStatus(m_primarySensor, false);
    m_screed->SetStatus(m_primarySensor, true);
  } else {
    // The primary sensor takes the side of its mount and the secondary the opposite one: for a
    // right mount the calls are primary with false, then secondary with true.
    const bool right = SensorMountPointIsRight(m_sensorMount);
    m_screed->SetStatus(m_primarySensor, !right);
    m_screed->SetStatus(m_secondarySensor, right);
  }

  // 9-14.
  ReportAuxController(valid1, valid2);
  Report2DSide(false);
  Report2DSide(true);
  ReportSecondarySensorsOnline();
  ReportControllerHolds(valid1, valid2);

  // 15. Two prisms: their separation must match the screed's.
  CheckPrismSeparation(point, valid1, valid2);

  // 16. Online and offline times of the Tervasc stations (the error text reads them).
  const DWORD now = Now();
  {
    // The lock covers both time maps for the whole loop, so a reader holding it never sees one
    // station's pair half updated.
    CSingleLock states(&m_lpsStateLock, TRUE);
    for (auto& [name, lps] : m_lpsByName) {
      // Indexing creates a missing entry as 0, which means "not yet seen in this state".
      unsigned& online = m_lpsStateA[name];
      unsigned& offline = m_lpsStateB[name];
      if (lps->IsConnected()) {
        // Only a change of state is stamped. A station connected at 1000 gets online 1000 and
        // keeps it; lost at 5000 it gets offline 5000; back at 8000, online 1000 is less than 5000
        // and becomes 8000.
        if (online == 0 || online < offline)
          online = now;
      } else if (offline == 0 || offline < online) {
        offline = now;
      }
    }
  }

  // 17.
  double cross = 0.0, main = 0.0;
  // Taken from the screed and not from m_crossSlope, which may hold the edge grade of step 4.
  m_screed->GetCrossSlope(cross);
  m_screed->GetMainSlope(main);
  m_leftBladeCrossSensor->NewSlope(cross);
  m_rightBladeCrossSensor->NewSlope(main);
}

namespace {

ImplementControlPosition Position(int position) { return static_cast<ImplementControlPosition>(position); }

} // namespace

// Fills the auxiliary controller's values and flags first and sends last, so that the sends follow
// this pass's data.
void CDualPaver::ReportAuxController(bool valid1, bool valid2)
{
  CImplementControlInterface* aux = m_controllerAux;
  if (!aux)
    return;
  // With a heading-only secondary on a right mount the primary is the sensor that measures the
  // right side, so its values go to position 1 and the others to position 0.
  const bool exchanged = m_secondarySensor->IsHeadingOnly() && m_sensorMount == SMP_IMPLEMENT_RIGHT;
  const int posL = exchanged ? 1 : 0;
  const int posR = exchanged ? 0 : 1;
  const auto side = [&](int position, bool valid, double elevation, double cross, double main) {
    // An invalid side is overwritten with zeros; skipping it would leave the previous pass's
    // values in the controller.
    aux->SetImplementElevation(Position(position), valid ? elevation : 0.0, false);
    aux->SetImplementCrossSlope(Position(position), valid ? cross : 0.0, true);
    aux->SetImplementMainSlope(Position(position), valid ? main : 0.0, true);
  };
  side(posL, valid1, m_screed->GetLeftElevation(), m_screed->LeftDesignCrossSlope(), m_screed->LeftDesignMainSlope());
  side(posR, valid2, m_screed->GetRightElevation(), m_screed->RightDesignCrossSlope(),
       m_screed->RightDesignMainSlope());
  m_primarySensor->SetStatus(aux);
  m_secondarySensor->SetStatus(aux);
  CString reason;
  bool ok0 = m_primarySensor->PositionDataValid(reason, true);
  bool ok1 = m_secondarySensor->PositionDataValid(reason, true);
  // Implement mounts are judged by the screed's design area as a whole. Otherwise each side must
  // pass both of its own design tests, so one side can be off the design while the other stays OK.
  if (m_sensorMount == SMP_IMPLEMENT_LEFT || m_sensorMount == SMP_IMPLEMENT_RIGHT ||
      m_sensorMount == SMP_IMPLEMENT_LEFT_AND_RIGHT) {
    ok0 = ok0 && m_screed->IsWithinDesignArea();
    ok1 = ok1 && m_screed->IsWithinDesignArea();
  } else {
    ok0 = ok0 && m_screed->LeftInDesign() && m_screed->LeftInDesign2();
    ok1 = ok1 && m_screed->RightInDesign() && m_screed->RightInDesign2();
  }
  aux->Set3DSensorOK(Position(0), ok0);
  aux->Set3DSensorOK(Position(1), ok1);
  aux->SendElevationData();
  aux->SendSecondaryElevationData();
}

void CDualPaver::Report2DSide(bool right)
{
  const bool elevation2D = right ? Elevation2DOnRight() : Elevation2DOnLeft();
  const bool thickness = right ? ThicknessOnRight() : ThicknessOnLeft();
  if (!m_paverController || !(elevation2D || thickness))
    return;
  const ImplementControlPosition position = Position(right ? 1 : 0);
  // One invalid sensor on this side makes the whole side bad. If no sensor matches the side, the
  // value stays true.
  bool allOk = true;
  for (C2DElevationSensor* sensor : m_2DElevationSensors) {
    if (!sensor)
      continue;
    const int mount = sensor->MountPoint();
    if (right ? (mount != 2 && mount != 6) : (mount != 1 && mount != 5))
      continue;
    // Only standalone sensors supply an elevation here; if several match, the last in the list is
    // the one that remains.
    if (elevation2D && sensor->IsStandalone())
      m_paverController->SetImplementElevation(position, sensor->GetElevation(), false);
    if (!sensor->PositionIsValid())
      allOk = false;
  }
  m_paverController->SetpzGPSOn(position, allOk);
  m_paverController->SetCornerOfSorvikTx(position, false);
  m_paverController->SetLPSSystemInUse(position, false);
  // Overrides the design state that CalcMainCrossSlope set earlier in the pass: for a side on 2D
  // sensors, their validity decides.
  m_paverController->SetOutOfDesign(position, !allOk);
  // A side in thickness mode keeps its other sensor and satellite flags untouched.
  if (!thickness) {
    m_paverController->Set3DSensorOK(position, allOk);
    m_paverController->SetGPSOn(position, allOk, false);
    m_paverController->Set5OrMoreSatellites(position, allOk);
  }
  // A single sensor on the other side: that side's send goes out here.
  if (!right && m_sensorMount == SMP_IMPLEMENT_RIGHT && elevation2D) {
    m_screed->SendControlDataLeft();
    m_paverController->SendSecondaryElevationData();
  } else if (right && m_sensorMount == SMP_IMPLEMENT_LEFT && elevation2D) {
    m_screed->SendControlDataRight();
  }
}

void CDualPaver::ReportSecondarySensorsOnline()
{
  // With no cross slope sensor in use, the sensors keep the online state they last had.
  CSlopeSensor* cross = m_screed->CrossSlopeSensor();
  if (!cross || !cross->InUse())
    return;
  if (!Slope2DOnLeft() && !Slope3DOnLeft())
    m_primarySensor->SetSecondarySensorsOnline(cross->SlopeValid());
  // The placeholder sensor is left out, since there is no real receiver behind it to update.
  if (m_secondarySensor != static_cast<CPositionSensor*>(m_noPositionSensor) && !Slope2DOnRight() &&
      !Slope3DOnRight() && !Elevation3DOnLeft())
    m_secondarySensor->SetSecondarySensorsOnline(cross->SlopeValid());
}

// Runs after the 2D reports and covers the sides whose position or design is missing. The
// interface name picks the protocol, and the cast then confirms the object's type.
void CDualPaver::ReportControllerHolds(bool valid1, bool valid2)
{
  // With a single mounted sensor an invalid secondary is normal, so the right side is then judged
  // by its design state alone.
  const bool singleSide = m_sensorMount == SMP_IMPLEMENT_LEFT || m_sensorMount == SMP_IMPLEMENT_RIGHT;
  if (m_controlInterfaceName == L"Zuzizoru") {
    if (auto* zuzizoru = dynamic_cast<CZuzizoru*>(m_paverController)) {
      const bool heartbeat = zuzizoru->HeartbeatOK();
      m_primarySensor->SetControllerConnected(heartbeat);
      if (m_secondarySensor != static_cast<CPositionSensor*>(m_noPositionSensor))
        m_secondarySensor->SetControllerConnected(heartbeat);
      // A bad side is sent from here, each side by its own call, so both may go out in one pass.
      if (!valid1 || !m_screed->LeftInDesign())
        zuzizoru->SendElevationData();
      if (!((valid2 || singleSide) && m_screed->RightInDesign()))
        zuzizoru->SendSecondaryElevationData();
    }
  } else if (m_controlInterfaceName == L"CMI") {
    if (auto* cmi = dynamic_cast<CVurmel*>(m_paverController)) {
      const bool rightBad = !((valid2 || singleSide) && m_screed->RightInDesign());
      const bool leftBad = !(valid1 && m_screed->LeftInDesign());
      // Each bad side's two elevation positions hold at 0 (not valid).
      const auto hold = [cmi](int a, int b) {
        cmi->SetImplementElevation(Position(a), 0.0, false);
        cmi->SetImplementElevation(Position(b), 0.0, false);
      };
      if (rightBad)
        hold(4, 1);
      if (leftBad) {
        hold(3, 0);
        // A bad left side holds the right one too. Left bad alone sets 3, 0, 4 and 1; right bad
        // alone sets 4 and 1; with both bad, this test avoids setting 4 and 1 twice.
        if (!rightBad)
          hold(4, 1);
      }
    }
  }
}

// Returns true both when the check passes and when it does not apply. The hub ignores the result;
// the outcome lives on in m_prismSeparationError.
bool CDualPaver::CheckPrismSeparation(CGeoPoint& point, bool valid1, bool valid2)
{
  // Cleared on each call, so the error ends by itself once the prisms agree again or the check no
  // longer applies.
  m_prismSeparationError = false;
  if (!IsTervasc(m_positionInput) || !m_primaryLPS || !m_secondaryLPS || !valid1 || !valid2 ||
      (m_sensorMount != SMP_DUAL_SENSORS && m_sensorMount != SMP_IMPLEMENT_LEFT_AND_RIGHT))
    return true;
  CGeoPoint secondary;
  m_secondaryLPS->GetPosition(secondary);
  CGeoLine line;
  line.Set(point, secondary);
  const double separation = line.GridHDistance();
  // The distance expected from the calibration: an auxiliary offset of 0.2, a width of 6.0 and a
  // sensor offset of 0.3 give 5.9.
  const double offsetSeparation =
      std::fabs(m_screed->AuxSensorOffsetRight() + m_screed->Width() - m_screed->SensorOffsetRight());
  const auto correction = [](CPositionSensor* sensor) {
    auto* station = dynamic_cast<CTotalStation*>(sensor);
    // A sensor that is not a total station has no transition correction and counts as 0.
    if (!station)
      return 0.0;
    const double e = station->GetTransitionEastingCorrection();
    const double n = station->GetTransitionNorthingCorrection();
    return std::sqrt(e * e + n * n);
  };
  const double primaryCorrection = correction(m_primaryLPS);
  const double secondaryCorrection = correction(m_secondaryLPS);
  // With 5.9 expected and a tolerance of 0.1, a measured 6.05 fails by 0.15. A correction longer
  // than half the expected distance, here 2.95, fails even when the separation fits.
  const bool failed = std::fabs(separation - offsetSeparation) > m_lpsPrismSeparationTolerance ||
                      primaryCorrection > 0.5 * offsetSeparation || secondaryCorrection > 0.5 * offsetSeparation;
  if (!failed)
    return true;
  // Elevation and steering are both stopped, each only if its interface exists.
  if (m_paverController)
    m_paverController->SendElevationStopPacket();
  if (m_steeringControl)
    m_steeringControl->SendSteeringStopPacket();
  char line_[200];
  std::snprintf(line_, sizeof line_,
                "separation %0.3f, offsetSeparation %0.3f, primaryCorrection %0.3f, secondaryCorrection %0.3f",
                separation, offsetSeparation, primaryCorrection, secondaryCorrection);
  Poco::Logger::get("rigvane.dualpaver").debug(line_);
  m_prismSeparationError = true;
  return false;
}

void CDualPaver::CalcMainCrossSlope2D(CGeoPoint& point)
{
  CMachine::CalcMainCrossSlope2D(point);
  if (!m_screed)
    return;
  // An exact 0, 0, 0 is taken as "no position"; with any other point the right side is left as the
  // base class call left it.
  if (point.Northing() == 0.0 && point.Easting() == 0.0 && point.Elevation() == 0.0) {
    double c1 = 0.0, c2 = 0.0, c3 = 0.0, c4 = 0.0, c5 = 0.0, c6 = 0.0;
    m_screed->GetDualCalibrationOffsets(c1, c2, c3, c4, c5, c6);
    // The right sensor relative to a left one at the origin, heading north: ahead difference,
    // width less the left offset plus the right one, height difference. Width 6.0 with offsets 0.3
    // and 0.2 gives easting 5.9.
    CGeoPoint q(c5 - c2, m_screed->Width() - c3 + c6, c4 - c1);
    m_screed->UpdateTrans(q, m_secondarySensor->Name(), 0.0, 0.0, false, 0.0, 0.0);
  }
}
