// The dual paver's per-position control step: the travel speed and stopped state, the control
// calculation of the current mode, the network's slope readings, the design cross slope under
// both screed edges, the cross-slope display offset and the second side for the controller.
#include "rigvane/pavers/DualPaver.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/ImplementOffsetControl.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/machine_controllers/WirtgenVAra.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/elevation2d/2DElevationSensor.h"
#include "pemrin/SensorMountPoint.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/GeoTypes.h"

#include <cmath>

namespace {

// The speed average covers the last ten samples, so a change of speed takes ten new samples to
// show in full.
constexpr std::size_t kSpeedSamples = 10;
// Speeds strictly below this count as standing still: 0.009 does, 0.01 does not.
constexpr double kStoppedSpeed = 0.01;

// Appends a sample and drops the oldest ones beyond kSpeedSamples, so with ten stored the eleventh
// pushes out the first.
void Push(std::deque<double>& samples, double value)
{
  samples.push_back(value);
  while (samples.size() > kSpeedSamples)
    samples.pop_front();
}

double Mean(const std::deque<double>& samples)
{
  // Without samples the mean is 0, which also avoids a division by zero.
  if (samples.empty())
    return 0.0;
  double sum = 0.0;
  for (double value : samples)
    sum += value;
  return sum / static_cast<double>(samples.size());
}

} // namespace

// Derives the travel speed from the receiver's averaged velocity or, without a receiver, from the
// change in stationing, and passes it to the propulsion. It dereferences m_screed, so
// CalcControlData calls it only after its check for a screed.
void CDualPaver::UpdateSpeed()
{
  const bool zuzizoru = m_controlInterfaceName == L"Zuzizoru";
  const auto setSpeed = [&](double speed) {
    m_controlSpeed = speed;
    m_propulsion->SetVelocity(speed);
    // A low speed alone does not count as stopped: the elevation-0 setting or this control
    // interface must also ask for it. Otherwise both flags are cleared even at speed 0.
    const bool stopped = (Elevation0WhenVelocity0() || zuzizoru) && std::fabs(speed) < kStoppedSpeed;
    m_screed->SetStopped(stopped);
    m_propulsion->SetStopped(stopped);
  };
  CGPS* receiver = m_primarypzGPS ? m_primarypzGPS : m_primaryGPS;
  if (receiver) {
    const double north = receiver->PosVelocityN();
    const double east = receiver->PosVelocityE();
    // The deque holds east components here but whole speeds in the stationing branch below.
    Push(m_speedSamples, east);
    Push(m_northSpeedSamples, north);
    const double e = Mean(m_speedSamples);
    const double n = Mean(m_northSpeedSamples);
    // The components are averaged before the length is taken, so jitter at standstill cancels out.
    // North samples alternating between 0.02 and -0.02 give 0, while averaging their lengths would
    // give 0.02 and never look stopped.
    setSpeed(std::sqrt(n * n + e * e));
    return;
  }
  // With no receiver this interface keeps the speed and the stopped flags as they were last set.
  if (zuzizoru)
    return;
  const DWORD now = Now();
  const double station = Stationing();
  // A tick of 0 means there is no earlier reading, and a station of 0 at either end is not used
  // for a difference.
  if (m_lastStationingTick != 0 && now - m_lastStationingTick > m_dualTiming.StationingInterval && station != 0.0 &&
      m_lastStationing != 0.0) {
    // The ticks are milliseconds, hence the factor 1000: a move of 0.05 in 500 ms gives 0.05 *
    // 1000 / 500 = 0.1 per second. The absolute value makes travel against the stationing count as
    // positive too.
    Push(m_speedSamples, std::fabs(station - m_lastStationing) * 1000.0 / static_cast<double>(now - m_lastStationingTick));
    setSpeed(Mean(m_speedSamples));
  }
  m_lastStationingTick = now;
  m_lastStationing = station;
}

// Height difference across the screed's width for a slope error given in radians, positive when
// the target is the larger. A target of 0.03 and a measured 0.02 on a width of 8 give tan(0.01) *
// 8, about 0.08.
double CDualPaver::SlopeDz(double target, double measured) const { return std::tan(target - measured) * m_screed->Width(); }

// Runs one control pass: speed first, then the edge elevations by the current mode, then the
// slopes and the second side that displays and controllers use. The result comes from the mode's
// branch alone; the later steps do not change it.
bool CDualPaver::CalcControlData()
{
  if (!m_screed)
    return CMachine::CalcControlData();
  bool result = false;
  UpdateSpeed();

  CSlopeSensor* cross = m_screed->CrossSlopeSensor();
  const unsigned mode = m_currentCombination;
  double locked = 0.0;
  // A locked slope takes the place of the design cross slope as the target wherever hasLocked is
  // tested below.
  const bool hasLocked = cross && cross->LockedSlope(locked, false);
  if (mode == 13009 || mode == 13008) {
    // In these two modes one edge is the reference with elevation 0 and the other follows from the
    // cross slope sensor: 13009 computes the left edge, 13008 the right. Without a slope reading
    // the result stays false.
    m_screed->RunBasicCalcControl(&m_primarySensor->ElevationIterator());
    double measured = 0.0;
    if (mode == 13009)
      m_screed->SetElevationRight(0.0);
    else
      m_screed->SetElevationLeft(0.0);
    if (cross && cross->GetSlope(measured)) {
      if (mode == 13009) {
        const double target = hasLocked ? locked : m_screed->RightDesignCrossSlope();
        // The arguments are swapped because the left edge is computed from the right, which turns
        // the sign: a measured 0.02 against a target of 0.03 on a width of 8 gives about -0.08.
        m_screed->SetElevationLeft(SlopeDz(measured, target));
      } else {
        const double target = hasLocked ? locked : m_screed->LeftDesignCrossSlope();
        const double dz = SlopeDz(target, measured);
        m_screed->SetElevationRight(dz);
        m_secondarySensor->UpdateCut(dz);
      }
      result = true;
      // The computed edge rests on a slope, so the sensors are marked as inside the design area
      // without asking the surface.
      m_primarySensor->SetWithinDesignArea(true);
      m_secondarySensor->SetWithinDesignArea(true);
      if (CSlopeSensor* main = m_screed->MainSlopeSensor())
        main->SetWithinDesignArea(true);
      cross->SetWithinDesignArea(true);
      m_screed->SetCrossSlopeLeft(m_screed->LeftDesignCrossSlope());
      m_screed->SetMainSlopeLeft(m_screed->LeftDesignMainSlope());
      m_screed->SetCrossSlopeRight(m_screed->RightDesignCrossSlope());
      m_screed->SetMainSlopeRight(m_screed->RightDesignMainSlope());
    }
  } else if (SensorFamily() == kQuolvern && !m_2DElevationSensors.empty() && m_2DElevationSensors.front()->IsStandalone()) {
    // Stays 0 if there is no locked slope and the screed supplies no value.
    double crossSlope = 0.0;
    if (!hasLocked)
      m_screed->GetCrossSlope(crossSlope);
    else
      crossSlope = locked;
    if (Slope3DOnLeft() || Slope3DOnRight()) {
      result = CMachine::CalcControlData();
    } else {
      m_screed->CalcControlData(&m_primarySensor->ElevationIterator());
      m_primarySensor->SetWithinDesignArea(true);
      m_secondarySensor->SetWithinDesignArea(true);
      m_screed->OverrideInDesign(true, true);
    }
    double mainSlope = 0.0;
    m_screed->GetMainSlope(mainSlope);
    // A single cross slope and a single main slope serve both sides in this branch.
    m_screed->SetCrossSlopeLeft(crossSlope);
    m_screed->SetCrossSlopeRight(crossSlope);
    m_screed->SetMainSlopeLeft(mainSlope);
    m_screed->SetMainSlopeRight(mainSlope);
  } else if (mode == 13019 && m_sensorMount == SMP_DUAL_SENSORS) {
    SetSimulatorHeightOffset(0.0);
    // This mode works on the secondary sensor's surface, sends its control data itself and
    // returns. The steps below are skipped, so the network slopes, design cross slopes and display
    // offset keep their values from an earlier pass.
    if (m_screed->CalcControlData(&m_secondarySensor->ElevationIterator())) {
      m_implement->SendControlData();
      return true;
    }
    return false;
  } else {
    result = CMachine::CalcControlData();
  }

  // Step 3: the network's slope readings.
  if (m_controlInterfaceName == L"Wirtgen") {
    if (auto* wirtgen = dynamic_cast<CWirtgenVAra*>(m_steeringControl))
      wirtgen->GetSlope(m_networkSlopes[0], m_networkSlopes[1], m_networkSlopes[2], m_networkSlopes[3]);
  } else {
    CSlopeSensor* main = m_screed->MainSlopeSensor();
    CSlopeSensor* rightMain = m_screed->RightMainSlopeSensor();
    // Both main slope sensors must be in use, so that the two sides are updated together; entries
    // 0 and 2 are not written here.
    if (main && main->InUse() && rightMain && rightMain->InUse()) {
      main->GetSlope(m_networkSlopes[1]);
      rightMain->GetSlope(m_networkSlopes[3]);
    }
  }

  // Step 4: the design cross slope under both edges.
  const auto edgeSlope = [&](bool left, CPositionSensor* sensor, double& slope) {
    // Reset first, so that an edge that cannot be computed leaves the slope unset instead of
    // showing the previous pass's value.
    slope = GEO_UNSET;
    CGeoPoint edge, hit;
    const bool found = left ? m_screed->LeftEdge(edge, true, false) : m_screed->RightEdge(edge, true, false);
    if (!found)
      return;
    double along = GEO_UNSET;
    double across = GEO_UNSET;
    sensor->ElevationIterator().Intersection(edge, Bearing(), hit, along, across);
    slope = across;
  };
  // Each edge is intersected with its own sensor's surface: the left with the primary's, the right
  // with the secondary's.
  edgeSlope(true, m_primarySensor, m_leftDesignXSlope);
  edgeSlope(false, m_secondarySensor, m_rightDesignXSlope);

  // Step 5: the cross-slope display offset.
  const CImplementOffsetControl& offset = m_screed->GetCrossOffsetControl();
  if (cross) {
    // Under any other control type the sensor keeps the display offset it was last given.
    if (offset.GetControlType() == IMPLEMENT_OFFSET_SLOPE || offset.GetControlType() == IMPLEMENT_OFFSET_FIXED)
      cross->SetSlopeDisplayOffset(offset.GetSlopeOffset());
    else if (offset.GetControlType() == IMPLEMENT_OFFSET_HEIGHT)
      cross->SetSlopeDisplayOffset(std::tan(offset.GetHeightOffset() / m_screed->Width()));
  }

  // Step 6: the second side for the controller.
  const bool vara = m_controlInterfaceName == L"VAra";
  const auto targetSlope = [&]() {
    // The offset is applied only to the design slope; a locked slope is used exactly as it stands.
    return hasLocked ? locked : offset.ApplySlopeOffset(m_screed->LeftDesignCrossSlope(), m_screed->Width());
  };
  // For mode 13007, where the right side uses its own elevation instead of one derived from the
  // cross slope.
  const auto sameAsBoth = [&]() {
    m_screed->SetElevationRight(m_screed->GetRightElevation());
    m_screed->SetCrossSlopeRight(m_screed->RightDesignCrossSlope());
    m_screed->SetMainSlopeRight(m_screed->RightDesignMainSlope());
    m_secondarySensor->UpdateCut(m_screed->GetRightElevation());
  };
  CString reason;
  if (m_primaryGPS && (vara || m_controlInterfaceName == L"Gomaco G+") && m_sensorMount == SMP_IMPLEMENT_LEFT_AND_RIGHT) {
    double measured = 0.0;
    if (mode != 13007) {
      // With no slope reading the right elevation and the secondary cut keep what the steps above
      // gave them.
      if (cross && cross->GetSlope(measured)) {
        const double dz = SlopeDz(targetSlope(), measured);
        m_screed->SetElevationRight(dz);
        m_secondarySensor->UpdateCut(dz);
      }
    } else {
      sameAsBoth();
    }
    if (m_paverController) {
      const auto second = static_cast<ImplementControlPosition>(1);
      // The second position counts as good only with a valid primary position and the screed
      // inside the design; the reason text is not used.
      m_paverController->Set3DSensorOK(second,
                                       m_primarySensor->PositionDataValid(reason, true) && m_screed->IsWithinDesignArea());
      m_paverController->SetGPSOn(second, (m_primaryGPS->PosFix() & 0x10) != 0, false);
      m_paverController->Set5OrMoreSatellites(second, m_primaryGPS->PosNumberOfSVs() >= 5);
      // Sent after the status calls above, so that the flags for this position are up to date when
      // its elevation goes out.
      m_paverController->SendSecondaryElevationData();
    }
  } else if (m_primaryLPS && vara && (m_sensorMount == SMP_IMPLEMENT_LEFT || m_sensorMount == SMP_IMPLEMENT_RIGHT)) {
    // With a station only the mounted side is measured, so the opposite edge is the one derived
    // from the cross slope.
    double measured = 0.0;
    if (mode == 13007) {
      sameAsBoth();
    } else if (cross && cross->GetSlope(measured)) {
      const double dz = SlopeDz(targetSlope(), measured);
      if (m_sensorMount == SMP_IMPLEMENT_LEFT)
        m_screed->SetElevationRight(dz);
      else
        m_screed->SetElevationLeft(-dz);
    }
    if (m_paverController) {
      m_paverController->Set3DSensorOK(static_cast<ImplementControlPosition>(1),
                                       m_primarySensor->PositionDataValid(reason, true) && m_screed->IsWithinDesignArea());
      m_paverController->SendSecondaryElevationData();
    }
  }
  return result;
}
