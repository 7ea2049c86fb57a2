// The antenna attitude of a receiver: from the heading-device and attitude sentences the receiver
// sends in its stream, and from the baseline vector of a second receiver of a two-receiver
// heading system, solved against the machine's antenna mounting vector under the site
// calibration. The results are the antenna orientation and pitch and a slope for the slope
// sensor on the antenna mount.
//
// A sentence whose checksum does not match is dropped whole: its values would otherwise steer the
// blade slope.
#include "dovrel/gnss/GPS.h"

#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/slope/SlopeSensor.h"
#include "morvath/Geo7PTrans.h"
#include "morvath/StdTransform.h"
#include "project/SiteParameters.h"
#include "tessam/GeoPoint.h"
#include "zentha/Ellipsoid.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

bool AnyUnset(const geo_llh& p)
{
  return p.lat == JGPS_UnsetDouble || p.lon == JGPS_UnsetDouble || p.height == JGPS_UnsetDouble;
}

} // namespace

bool CGPS::ReadSentence(char* buffer, std::size_t limit, int& lastRead)
{
  lastRead = -1;
  if (!buffer || limit == 0 || !Comms())
    return false;
  return m_streamFramer.ReadSentence(buffer, limit, lastRead);
}

bool CGPS::ReadAndDecodeNMEA(char* buffer, std::size_t limit)
{
  int lastRead = 0;
  if (!ReadSentence(buffer, limit, lastRead))
    return false;
  DecodeNMEASentence(buffer, limit);
  return true;
}

void CGPS::DecodeNMEASentence(const char* sentence, std::size_t limit)
{
  unsigned checksum = 0;
  gps_VisorData visor;
  gps_AttitudeSentence attitude;
  const bool isVisor = ParseVisorSentence(sentence, visor, checksum);
  if (!isVisor && !ParseAttitudeSentence(sentence, attitude, checksum))
    return;
  if (NMEASentenceChecksum(sentence, limit) != static_cast<int>(checksum)) {
    Trace(isVisor ? "CGPS::ReadAndDecodeNMEA VHD checksum mismatch\r\n" : "CGPS::ReadAndDecodeNMEA ATT checksum mismatch\r\n");
    return;
  }
  const double heading = isVisor ? visor.Heading : attitude.Heading;
  const double pitch = (isVisor ? visor.Pitch : attitude.Pitch) * kDegree;
  // "nan", "inf" or a number beyond a float is no angle: it would steer the blade slope too.
  if (!std::isfinite(heading) || !std::isfinite(pitch)) {
    Trace(isVisor ? "CGPS::ReadAndDecodeNMEA VHD angle not finite\r\n"
                  : "CGPS::ReadAndDecodeNMEA ATT angle not finite\r\n");
    return;
  }
  if (isVisor) {
    std::lock_guard lock(m_csPosition);
    m_visor = visor;
  }
  m_dAntennaOrientation.store(heading * kDegree);
  m_dAntennaPitch.store(pitch);
  double machineHeading = 0.0, machinePitch = 0.0, roll = 0.0;
  GetMachineAttitude(machineHeading, machinePitch, roll);
  // The attitude sentence adds the configured pitch offset on the pitch axis and validates.
  AntennaSlope(AntennaCrossSlope(pitch, machinePitch), !isVisor, !isVisor);
  if (Connected())
    NotifyAll(PSM_ATTITUDE_UPDATED, 0, 0);
}

void CGPS::AntennaSlope(double crossSlope, bool withPitchOffset, bool validate)
{
  CSlopeSensor* sensor = m_pDualSlopeSensor.get();
  if (!sensor)
    return;
  // A second receiver that is not this heading system's own sets the slope itself, on either
  // axis, and whether it is valid.
  if (m_pAuxiliaryGPS && !m_pAuxiliaryGPS->IsAnAuxiliaryOstrevelSlave())
    return;
  if (sensor->Axis() == SLOPE_AXIS_MAIN) {
    const double offset = withPitchOffset ? m_dDualSlopeOffset.load() : 0.0;
    sensor->NewSlope(-(crossSlope + offset));
  } else {
    sensor->NewSlope(crossSlope);
  }
  if (validate)
    sensor->SetSlopeValid(true);
}

void CGPS::GetVisorData(gps_VisorData& out) const
{
  out = Locked(m_visor);
}

bool CGPS::ReadAndDecodeAttitude(const std::uint8_t* text, std::size_t length)
{
  jgps_Baseline baseline;
  if (!DecodeJGPSBaseline(text, length, baseline))
    return false;
  const WORD fix = JGPSAttitudeFix(baseline.SolutionType);
  m_wAttitudeFix.store(fix);
  m_dBaselineRMS.store(baseline.RMS);
  if (!(fix & 0x08))
    return false;
  geo_llh first{};
  CGPS::GetWGS84(first);
  geo_vector xyz{};
  geo_llh second{};
  if (!AnyUnset(first) && _llh2xyz(&first, &xyz) == 1) {
    xyz.x += baseline.Vector.x;
    xyz.y += baseline.Vector.y;
    xyz.z += baseline.Vector.z;
    // A baseline that is infinite, or so long that the second antenna's coordinates square beyond
    // a double, has no second position to pass on or solve against.
    if (_xyz2llh(&xyz, &second, 0.001) == 1) {
      if (m_pAuxiliaryGPS) {
        WORD week = 0;
        DWORD ms = 0;
        GPSTime(week, ms);
        m_pAuxiliaryGPS->Notify10HzPosition(second, fix, ms);
      }
      CSiteParameters* site = CSiteParameters::Instance();
      if (site && site->LocalizationIsCalibrated()) {
        CGeoPoint a, b;
        if (jp_Calvoro::CStdTransform* localization = site->Localization()) {
          a.SetTransformation(*localization);
          b.SetTransformation(*localization);
        }
        a.SetWGS84(first);
        b.SetWGS84(second);
        const geo_nee grid{b.Northing() - a.Northing(), b.Easting() - a.Easting(), b.Elevation() - a.Elevation()};
        {
          std::lock_guard lock(m_csPosition);
          m_antennaGridVector = grid;
        }
        SolveAttitude({grid.east, grid.north, grid.elev});
      }
    }
  }
  CSlopeSensor* sensor = m_pDualSlopeSensor.get();
  // As for the attitude sentences: a second receiver of its own sets the slope and its validity.
  if (sensor && (!m_pAuxiliaryGPS || m_pAuxiliaryGPS->IsAnAuxiliaryOstrevelSlave())) {
    double heading = 0.0, machinePitch = 0.0, roll = 0.0;
    GetMachineAttitude(heading, machinePitch, roll);
    const double pitch = m_dAntennaPitch.load();
    if (sensor->Axis() == SLOPE_AXIS_MAIN) {
      sensor->NewSlope(m_dDualSlopeOffset.load() + pitch);
    } else {
      const double antennaOffset = CGPS::EbriskPitchOffset();
      sensor->NewSlope(AntennaCrossSlope(pitch, machinePitch) + antennaOffset);
    }
    sensor->SetSlopeValid(true);
  }
  if (Connected())
    NotifyAll(PSM_ATTITUDE_UPDATED, 0, 0);
  return true;
}

void CGPS::SolveAttitude(const geo_vector& grid)
{
  double heading = 0.0, pitch = 0.0, cross = 0.0;
  GetMachineAttitude(heading, pitch, cross);
  const bool pitchAxis = m_pDualSlopeSensor && m_pDualSlopeSensor->Axis() == SLOPE_AXIS_MAIN;
  if (!pitchAxis)
    cross = 0.0;
  const geo_vector mounting = DualAntennaVector();
  const double gridDirection = geo_vector_direction(grid);
  const double gridGradient = geo_vector_gradient(grid);
  int iterations = 0;
  for (;;) {
    if (++iterations > 11)
      break;
    CGeo7PTrans rotation(geo_nee{0.0, 0.0, 0.0}, cross, pitch, heading, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
    geo_vector rotated = mounting;
    rotation.RotateVector(rotated);
    double bearing = geo_normalised_bearing(gridDirection - geo_vector_direction(rotated));
    if (bearing > std::numbers::pi)
      bearing -= 2.0 * std::numbers::pi;
    const double gradient = gridGradient - geo_vector_gradient(rotated);
    if (std::fabs(bearing) < 0.001 && std::fabs(gradient) < 0.001) {
      m_dAntennaPitch.store(pitchAxis ? pitch : -cross);
      m_dAntennaOrientation.store(heading);
      break;
    }
    if (pitchAxis)
      pitch += gradient;
    else
      cross += gradient;
    heading = geo_normalised_bearing(heading + bearing);
  }
  StoreConvergenceIterations(iterations);
}
