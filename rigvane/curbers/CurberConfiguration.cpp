// CCurber: the layout told to the controller, the current mold, the active and spare long-link
// stations, the sensor-button combination, the machine text and the opening of comms.
#include "rigvane/curbers/Curber.h"

#include "dovrel/can/SNet.h"
#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/HydraulicLeg.h"
#include "dovrel/implement/Mold.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/machine_controllers/PowerCurber.h"
#include "dovrel/machine_controllers/WirtgenVAra.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/propulsion/3Track.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/SensorMountPoint.h"
#include "rigvane/views/SensorButtonList.h"

namespace {

// The mold's side: MountedOn 2 is the right side of the machine.
constexpr int kMoldOnRight = 2;
// The view whose machine text begins with the curber's own lines.
constexpr int kCurberTextView = 6;

} // namespace

// ---- Molds ----

bool CCurber::SetCurrentMold(const CString& name)
{
  // Without a mold or a leg nothing is touched, m_CurrentMold included. The false returned for an
  // unknown name is different: by then the geometry below has been reset.
  if (!m_Mold || !m_Leg)
    return false;
  const auto found = m_Molds.find(name);
  CGeoPoint mid;
  if (found == m_Molds.end()) {
    m_CurrentMold.Empty();
    m_Mold->SetAdditionalOffsets(0.0, 0.0, 0.0);
    // An unknown name leaves a stand-by geometry behind: no offsets, a length of 0.01 and a width
    // barely above zero, so neither size is ever exactly 0.
    m_Mold->SetLength(0.01);
    m_Mold->SetWidth(2e-308);
    double frontAhead = 0.0;
    double frontRight = 0.0;
    LegOffset(L"Front Left Leg", frontAhead, frontRight);
    // The leg goes back by the distance the front left leg stands ahead: 2.5 ahead gives -2.5. The
    // distance starts at 0.0 for a machine on which LegOffset finds no such leg.
    m_Leg->SetAdditionalOffsets(-frontAhead, 0.0, 0.0);
    m_Mold->MidEdge(mid, false);
    CGeoPoint other = mid;
    m_propulsion->SetAdditionalOffsets(0.0, 0.0, mid, other, m_Mold->Length());
    return false;
  }
  const XMLMold& mold = found->second;
  m_CurrentMold = name;
  m_Mold->SetAdditionalOffsets(mold.Ahead, mold.Right, mold.Above);
  m_Mold->SetLength(mold.Length);
  m_Mold->SetWidth(mold.Width);
  // The leg sits at the mold's rear end: a mold 1.0 ahead and 3.0 long puts it at 1.0 - 3.0 =
  // -2.0, with the same right and above offsets as the mold.
  m_Leg->SetAdditionalOffsets(mold.Ahead - mold.Length, mold.Right, mold.Above);
  // Asked for only after the mold has its new offsets and sizes, so that the propulsion gets a
  // point of this mold and not of the previous one. The same point is passed twice.
  m_Mold->MidEdge(mid, false);
  CGeoPoint other = mid;
  m_propulsion->SetAdditionalOffsets(mold.Ahead, mold.Right, mid, other, m_Mold->Length());
  // A mold reaching behind the rear left leg moves the control point to the steering offset.
  double rearAhead = 0.0;
  double rearRight = 0.0;
  if (LegOffset(L"Rear Left Leg", rearAhead, rearRight) && -mold.Ahead < rearAhead)
    m_propulsion->SetMoveControlPoint(m_propulsion->SteerOffsetAhead());
  return true;
}

// ---- Controller layout ----

void CCurber::UpdateTrackConfigurationData()
{
  // No steering interface counts as not single-sided.
  m_SingleSideSteering = m_SteeringInterface && m_SteeringInterface->SingleSideSteering();
}

void CCurber::SendTrackPositions()
{
  // The positions go to m_Controller, while SetupMachineConfiguration looks at
  // m_SteeringInterface: they are sent only if the first is a CWirtgenVAra and the second a CSNet.
  auto* vara = dynamic_cast<CWirtgenVAra*>(m_Controller);
  if (!vara)
    return;
  const wchar_t* const fourTracks[4] = {L"Rear Left Leg", L"Rear Right Leg", L"Front Left Leg", L"Front Right Leg"};
  // A three-track machine has one right leg, named for both right-hand positions (2 and 4), so the
  // controller is given four positions either way. The order of both tables must match the numbers
  // 1 to 4 cast below.
  const wchar_t* const threeTracks[4] = {L"Rear Left Leg", L"Right Leg", L"Front Left Leg", L"Right Leg"};
  for (int position = 1; position <= 4; ++position) {
    double ahead = 0.0;
    double right = 0.0;
    LegOffset(m_HasFourTracks ? fourTracks[position - 1] : threeTracks[position - 1], ahead, right);
    vara->SetTrackConfiguration(static_cast<WirtgenTrackOffset>(position), ahead, right);
  }
}

void CCurber::SetupMachineConfiguration()
{
  if (!m_Mold)
    return;
  const bool moldOnRight = m_Mold->MountedOn() == kMoldOnRight;
  // A CPowerCurber needs only the mold's side. A CSNet gets the full layout, and other interfaces
  // are told nothing.
  if (auto* powerCurber = dynamic_cast<CPowerCurber*>(m_SteeringInterface)) {
    powerCurber->SetMoldOnRight(moldOnRight);
    return;
  }
  auto* net = dynamic_cast<CSNet*>(m_SteeringInterface);
  if (!net)
    return;
  // The front sensor is 3 only for a station without a mold receiver in m_MoldpzGPS. The mounting
  // sent is this value plus one, so the pairs are 1 with 2 and 3 with 4.
  const int front = (!m_FrontStation || m_MoldpzGPS) ? 1 : 3;
  // Four tracks start at 8 and three at 4, and a mold on the right adds 1: three tracks with the
  // mold on the right give 5, four tracks with it on the left give 8.
  const int tracks = (moldOnRight ? 1 : 0) + (m_HasFourTracks ? 8 : 4);
  // A rear station wins over the receivers. The body receiver counts as 2 only while m_BodypzGPS
  // is not set; everything else is 1.
  const int rear = m_RearStation ? 3 : (!m_BodypzGPS && m_BodyGPS) ? 2 : 1;
  net->SetMachineConfiguration(static_cast<TSDMachineType>(3), static_cast<TSDSensorType>(front),
                               static_cast<TSDMounting>(front + 1), static_cast<TSDTrackConfiguration>(tracks),
                               static_cast<TSDSensorType>(rear));
  SendTrackPositions();
}

// ---- Comms ----

bool CCurber::OpenComms()
{
  // The body receiver reads through the implement receiver's cable: its connection dialog is
  // marked as opened so that it waits for nothing of its own.
  if (m_ImplementGPS && m_BodyGPS && m_ImplementGPS->Comms() && m_ImplementGPS->Comms()->GetCommsType() == SerialCable)
    m_BodyGPS->ConnectionDialog(CString(), nullptr);
  return CMachine::OpenComms();
}

// ---- Sensor buttons ----

void CCurber::PopulateSensorButtonList()
{
  if (!m_sensorButtonList)
    return;
  // Entry 0 is the mold's sensor and entry 1 the body's, the same roles SwapActivePositionSensors
  // keeps. Both sensors must exist by now, since their names are read here.
  std::vector<SensorButtonID> buttons(2);
  buttons[0].identifier = m_primarySensor->Name();
  buttons[0].mountPoint = SMP_MOLD;
  buttons[0].is3D = true;
  buttons[1].identifier = m_secondarySensor->Name();
  buttons[1].mountPoint = SMP_BODY;
  buttons[1].is3D = true;
  m_sensorButtonList->AddButtonCombination(kElevationCombination, buttons);
  m_currentCombination = kElevationCombination;
}

// ---- Stations ----

void CCurber::SwapActivePositionSensors()
{
  // The event pass reads the stations swapped here (several times in one pass): no pass runs
  // meanwhile. The inhibit only asks the next passes to hold; it waits for none.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  InhibitControlLoop(true);
  if (m_FrontStation && IsStandby(m_FrontStation)) {
    // The first station in name order that is neither on standby nor the rear one takes over. If
    // there is none, the front station stays as it is.
    for (auto& [stationName, station] : m_Stations) {
      if (IsStandby(station) || station == m_RearStation)
        continue;
      // The station pointer, the primary sensor, the event and the mount position change together;
      // a sensor left with another role's event would wake the wrong handler.
      m_FrontStation = station;
      m_primarySensor = station;
      station->SetChangeEvent(m_positionEvent);
      station->SetMountPosition(SMP_MOLD);
      break;
    }
  }
  // This runs after the front swap and excludes the new front station, so one spare never fills
  // both places. With A (front) and B (rear) on standby and only C ready, C becomes the front and
  // B stays the rear.
  if (m_RearStation && IsStandby(m_RearStation)) {
    for (auto& [stationName, station] : m_Stations) {
      if (IsStandby(station) || station == m_FrontStation)
        continue;
      m_RearStation = station;
      m_secondarySensor = station;
      station->SetChangeEvent(m_CurberEvent);
      station->SetMountPosition(SMP_BODY);
      break;
    }
  }
  InhibitControlLoop(false);
}

bool CCurber::CollectTotalStations(std::vector<CTotalStation*>& stations)
{
  stations.clear();
  // Long-link input gives every station, spares included; other input gives the front station
  // alone. False means the list is empty.
  if (m_positionInput == kLongLinkInput) {
    for (auto& [stationName, station] : m_Stations)
      stations.push_back(station);
  } else if (m_FrontStation) {
    stations.push_back(m_FrontStation);
  }
  return !stations.empty();
}

CString CCurber::GetErrorMessage()
{
  // Only spares are reported, and telling them apart takes both active stations. The ticks come
  // from CalcMainCrossSlope.
  if (!m_FrontStation || !m_RearStation)
    return CString();
  const DWORD now = Now();
  const CString frontName = m_FrontStation->Name();
  const CString rearName = m_RearStation->Name();
  // Tick counts wrap: the age is an unsigned difference.
  const auto recent = [&](const std::map<CString, DWORD>& marks) {
    CString names;
    for (const auto& [stationName, tick] : marks) {
      if (stationName == frontName || stationName == rearName || tick == 0)
        continue;
      // A mark at 0xFFFFFF00 read at 0x00000100 is 0x200, or 512 ms, old, although its tick is the
      // larger number. Tick 0 was skipped above: the station never entered that state.
      if (now - tick < kStationReportMs) {
        if (!names.IsEmpty())
          names += L", ";
        names += stationName;
      }
    }
    return names;
  };
  CString online;
  CString offline;
  {
    std::lock_guard<std::mutex> lock(m_StationMarkLock);
    online = recent(m_StationOnlineTicks);
    offline = recent(m_StationOfflineTicks);
  }
  // Equal lists are both empty, or name the same stations as having gone both ways within the
  // report time; neither gives a message.
  if (online == offline)
    return CString();
  CString message;
  if (!online.IsEmpty())
    message = online + L": Now Online";
  if (!offline.IsEmpty()) {
    if (!message.IsEmpty())
      message += L", ";
    // Names of one state share one suffix: "A, B: Now Online, C: Now Offline".
    message += offline + L": Now Offline";
  }
  return message;
}

// ---- Machine text ----

void CCurber::GetMachineText(std::vector<CString*>& out, ContextSource source)
{
  std::vector<CString*> base;
  CMachine::GetMachineText(base, source);
  out.clear();
  // Five pointers to the one m_MachineText go ahead of the base lines. The caller gets the
  // member's address, not a copy of the text, so it must not outlive the curber.
  if (static_cast<int>(source) == kCurberTextView)
    out.insert(out.end(), 5, &m_MachineText);
  out.insert(out.end(), base.begin(), base.end());
}
