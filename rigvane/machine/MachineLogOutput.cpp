// The machine's position log record and its ASCII data output, both written after a position
// pass on the event thread, and the 16-bit packing of the logged component angles.
//
// EnableMachineLogging(true) opens a position log set in "\Logs" under the data root, on the
// machine's clock; each guidance pass then hands it one record (DoMachineLogging), which the set
// throttles to the 100 ms interval. A record carries the machine-side site client's activity,
// operator, delay and material ids (0 without a site client).
#include "rigvane/machine/Machine.h"

#include "dovrel/comms/AsciiIO.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "morvath/StdTransform.h"
#include "pemrin/QuantityUnits.h"
#include "platform/base/File.h"
#include "project/SiteParameters.h"
#include "rigvane/machine/MachineLogOutput.h"
#include "rigvane/machine/MachinePositionLog.h"
#include "rigvane/machine/MachineSiteLink.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoNavIterator.h"
#include "zentha/Paths.h"

#include <cmath>

namespace {

constexpr double kLogPi = 3.14159265358979323846;
constexpr double kLogHalfTurnSteps = 32768.0;
// The least time between two logged positions, milliseconds.
constexpr UINT kMachineLogInterval = 100;

} // namespace

std::int16_t PackLogAngle(double radians)
{
  if (!std::isfinite(radians))
    return 0;
  // Into [-pi, pi): pi and more would not fit the 16 bits.
  double wrapped = std::fmod(radians + kLogPi, 2 * kLogPi);
  if (wrapped < 0)
    wrapped += 2 * kLogPi;
  wrapped -= kLogPi;
  const double scaled = wrapped * kLogHalfTurnSteps / kLogPi;
  const double rounded = std::trunc(scaled + (scaled > 0 ? 0.5 : -0.5));
  // Just under pi rounds up to a half turn, which is -pi.
  if (rounded >= kLogHalfTurnSteps)
    return INT16_MIN;
  if (rounded < -kLogHalfTurnSteps)
    return INT16_MIN;
  return static_cast<std::int16_t>(rounded);
}

double UnpackLogAngle(std::int16_t value) { return value * kLogPi / kLogHalfTurnSteps; }

char AsciiPositionQuality(CPositionSensor* sensor)
{
  if (CGPS* gps = dynamic_cast<CGPS*>(sensor)) {
    const WORD fix = gps->PosFix();
    if (fix & 0x20)
      return 'M';
    if (fix & 0x10)
      return 'F';
    if (fix & 0x08)
      return 'I';
    if (fix & 0x04)
      return 'D';
    if (fix & 0x02)
      return 'S';
    return '?';
  }
  if (CHalvexRoboticTS* station = dynamic_cast<CHalvexRoboticTS*>(sensor); station && station->IsTracking())
    return 'T';
  return '?';
}

// ---- Position log ----

bool CMachine::EnableMachineLogging(bool enable)
{
  CSingleLock hold(&m_eventProcessingLock, TRUE);
  if (!enable) {
    delete m_positionLog;
    m_positionLog = nullptr;
    return true;
  }
  if (m_positionLog)
    return true;
  // Without a data root the folder would be one at the top of the file system.
  if (!_halvexOrvanPath()[0])
    return false;
  const CString folder = CString(_halvexOrvanPath()) + L"\\Logs";
  ::CreateDirectoryW(folder.GetString(), nullptr);
  CMachinePositionLog::Seams seams;
  seams.now = [this] { return JavaNow(); };
  auto log =
      std::make_unique<CMachinePositionLog>(CQuantityUnits::Instance(), folder, 0, 0, std::move(seams));
  if (!log->Open(this, kMachineLogInterval))
    return false;
  m_positionLog = log.release();
  return true;
}

void CMachine::BuildMachineLogRecord(mblog_Position& record)
{
  record = mblog_Position();
  record.time = JavaNow();
  UINT sensorFlags = 0;
  m_primarySensor->UpdateVeskLogFlags(sensorFlags);
  record.flags = sensorFlags & kMachineLogSensorFlagsMask;
  CGeoPoint position;
  m_primarySensor->GetPosition(position);
  record.easting = position.Easting();
  record.northing = position.Northing();
  record.elevation = position.Elevation();
  record.mainSlope = m_mainSlope;
  record.crossSlope = m_crossSlope;
  record.zero = 0.0;
  {
    CSingleLock heading(&m_positionLock, TRUE);
    record.heading = m_heading;
  }
  record.velocity = Velocity();
  if (m_reversing)
    record.flags |= kMachineLogReversing;
  if (AsBuiltSurfaceUpdatesActive())
    record.flags |= kMachineLogAsBuiltActive;
  if (const CMachineSiteLink* site = CMachineSiteLink::Instance()) {
    // The log keeps 16 bits of each id.
    record.activity = static_cast<std::uint16_t>(site->MachineActivityId());
    record.operatorId = static_cast<std::uint16_t>(site->MachineOperatorId());
    record.delay = static_cast<std::uint16_t>(site->MachineDelayId());
    record.material = static_cast<std::uint16_t>(site->MachineMaterialId());
  }
  OnDoMachineLogging(&record);
}

// Runs on the event thread inside a pass (under the event-processing lock, as the switch does).
void CMachine::DoMachineLogging()
{
  if (!m_positionLog)
    return;
  mblog_Position record;
  BuildMachineLogRecord(record);
  m_positionLog->WritePosition(record, this);
}

void CMachine::EncodeLogAngles(mblog_Position* record, WORD values[5])
{
  if (!record || !values)
    return;
  for (int i = 0; i < 5; ++i)
    values[i] = static_cast<WORD>(PackLogAngle(record->componentAngles[i]));
}

void CMachine::DecodeLogAngles(mblog_Position* record, const WORD values[5])
{
  if (!record || !values)
    return;
  for (int i = 0; i < 5; ++i)
    record->componentAngles[i] = UnpackLogAngle(static_cast<std::int16_t>(values[i]));
}

// ---- ASCII data output ----

void CMachine::DoAsciiDataOutput()
{
  if (!m_asciiIO || !m_asciiIO->CommsIsConnected())
    return;
  CGeoPoint poi;
  PrimaryPointOfInterest(poi, true);
  // A point under the site localization, so that the output can give geodetic coordinates too.
  CGeoPoint output;
  CSiteParameters* site = CSiteParameters::Instance();
  if (jp_Calvoro::CStdTransform* localization = site ? site->Localization() : nullptr)
    output.SetTransformation(*localization);
  output.SetGrid(poi.Northing(), poi.Easting(), poi.Elevation());

  m_asciiIO->SetPosition(output, m_primarySensor->PosHorzRMS(), m_primarySensor->PosVertRMS(),
                         AsciiPositionQuality(m_primarySensor), m_reversing ? 'R' : 'F');
  if (CGPS* gps = dynamic_cast<CGPS*>(m_primarySensor))
    m_asciiIO->SetRadioLinkInfo(gps->LinkCorrectionAge(), gps->LinkQuality());
  m_asciiIO->SetBodyAttitude(m_bodyTrans, GEO_UNSET);
  m_asciiIO->SetComponentArmAttitude(m_componentFrames);
  m_asciiIO->SetImplementAttitude(m_implementTrans);

  CGeoNavIterator* navigation = PrimaryNavigationIterator();
  if (navigation) {
    CGeoPoint& target = navigation->TargetPt();
    const double distance = target.Ok3DGrid() ? CGeoLine(poi, target).GridSlopeDistance() : 0.0;
    m_asciiIO->SetTarget(navigation->TargetDescription(), navigation->SurfaceReference(),
                         navigation->AlignmentReference(), navigation->PatternReference(), distance);
  } else {
    m_asciiIO->SetTarget(L"", L"", L"", L"", 0.0);
  }
  m_asciiIO->SendPacket();
}
