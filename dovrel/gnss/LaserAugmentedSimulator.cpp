/*
 * Joins the GNSS simulator and the beam receiver over one shared CGPS base. The constructor holds
 * the simulation thread back until all bases are built, then marks the receiver connected and
 * aided; the destructor ends the threads again. Keys change the aiding and inside-beam flags and
 * pass the change on to the status button. Beam settings go into the same fields that the answers
 * of a real receiver fill, and the channel commands answer by a range check alone.
 */
#include "dovrel/gnss/LaserAugmentedSimulator.h"

#include "pemvis/GPSButtonFamily.h"
#include "project/SorvikTransmitterParams.h"

#include <atomic>

namespace {

constexpr unsigned char kAidingKey = 'L';
// This and the next value are Windows virtual-key codes, not the characters' own codes, which
// would be 59 and 46.
constexpr unsigned char kCompanionKey = 186; // ';'
constexpr unsigned char kInsideKey = 190;    // '.'
constexpr WORD kSimulatedFix = 0x3F;

std::atomic<bool> g_insideBeam{true};

bool ChannelInRange(unsigned channel)
{
  // Channels count from 1, so 0 and 5 are refused, and the resection and fixed-position commands
  // below then return false.
  return channel >= 1 && channel <= 4;
}

} // namespace

CpzGPSSimulator::CpzGPSSimulator(CString name, CXMLMachineFile& file, HANDLE positionEvent, CGeoPoint& initialPos,
                                 std::vector<CPositionSensorSimulator*> simulators, bool machinePlayback,
                                 const GPSSimulatorSeams& seams)
    : CGPS(name, file, positionEvent, &CpzGPS::CreateButton),
      CGPSSimulator(DeferThread{}, name, file, positionEvent, initialPos, std::move(simulators), machinePlayback,
                    &CpzGPS::CreateButton, {}, seams),
      CpzGPS(name, file, positionEvent)
{
  // Set before the held-back simulation thread is let go, so that the thread finds the aiding on
  // from its first step.
  m_bSorvikOn.store(true);
  ReleaseSimulationThread();
  CpzGPSSimulator::OpenSensorComms(true);
  SetGPSCommsState(COMMS_CONNECTED);
  // The first station that is set up supplies the transmitter position; without one the position
  // keeps its unset values.
  for (const CSorvikTransmitterParams& s : ProjectStations())
    if (s.m_stationSetUp) {
      std::lock_guard lock(m_beamLock);
      m_transmitterPosition = {s.m_latitude, s.m_longitude, s.m_height};
      break;
    }
}

CpzGPSSimulator::~CpzGPSSimulator()
{
  // The threads have to end while the whole object still exists: once this body is left, the
  // derived part goes and a virtual call would reach the base versions.
  StopSimulationThread();
  StopUpdateThreads();
  CpzGPS::CloseComms();
  StopThreads();
}

bool CpzGPSSimulator::InsideBeam()
{
  return g_insideBeam.load();
}

bool CpzGPSSimulator::OpenSensorComms(bool first)
{
  CGPSSimulator::OpenSensorComms(first);
  {
    std::lock_guard lock(PositionLock());
    SetGPSCommsState(COMMS_CONNECTED);
    m_bSorvikOn.store(true);
  }
  SetPosFix(kSimulatedFix);
  ShowConnected();
  return true;
}

void CpzGPSSimulator::ShowConnected()
{
  TellButton([](CpzGPSElevationControlButton& button) {
    button.UpdateSorvikActive(true);
    button.UpdateInsideSorvik(true);
    button.UpdateSorvikTxID(1);
  });
}

CSensorButton* CpzGPSSimulator::GetButton(CWnd* parent, UINT id)
{
  CSensorButton* button = CGPSSimulator::GetButton(parent, id);
  // A button made just now has not heard of the connection, which may have been opened before it
  // existed.
  if (CommsConnected())
    ShowConnected();
  return button;
}

bool CpzGPSSimulator::KeyPressed(unsigned char key)
{
  switch (key) {
  case kAidingKey: {
    const bool on = !m_bSorvikOn.load();
    m_bSorvikOn.store(on);
    CpzGPS::UpdateSorvikActive(on);
    return true;
  }
  case kCompanionKey:
    // The key counts as used even when there is no companion or the first one is not a
    // laser-augmented receiver; nothing changes then.
    if (!m_vecSimulators.empty())
      if (auto* other = dynamic_cast<CpzGPS*>(m_vecSimulators.front())) {
        other->SetSorvikOn(!other->GetSorvikOn());
        other->UpdateSorvikActive(other->GetSorvikOn());
      }
    return true;
  case kInsideKey: {
    const bool inside = !g_insideBeam.load();
    g_insideBeam.store(inside);
    TellButton([inside](CpzGPSElevationControlButton& button) { button.UpdateInsideSorvik(inside); });
    return true;
  }
  default:
    return CGPSSimulator::KeyPressed(key);
  }
}

bool CpzGPSSimulator::SetPZGpsConservatism(int gain)
{
  m_nConservatism.store(gain);
  return true;
}

bool CpzGPSSimulator::SetPZGpsTCor(float value)
{
  m_fTCOR.store(value);
  return true;
}

bool CpzGPSSimulator::ResetSorvikTransmitterResection(CSorvikReceiverParams*, unsigned channel)
{
  return ChannelInRange(channel);
}

bool CpzGPSSimulator::SetSorvikTransmitterPositionFixed(CSorvikReceiverParams*, unsigned channel, const geo_llh&)
{
  return ChannelInRange(channel);
}

bool CpzGPSSimulator::StartSorvikTransmitterResection(CSorvikReceiverParams*, unsigned channel, int)
{
  return ChannelInRange(channel);
}

bool CpzGPSSimulator::StopSorvikTransmitterResection(CSorvikReceiverParams*, unsigned channel, int, bool)
{
  return ChannelInRange(channel);
}

bool CpzGPSSimulator::GetSorvikTransmitterLocation(CSorvikReceiverParams*, unsigned, bool, geo_llh* position,
                                                   double* hrms, double* vrms)
{
  // Each output is optional, and a null pointer is skipped.
  if (position)
    *position = TransmitterPosition();
  if (hrms)
    *hrms = 0.01;
  if (vrms)
    *vrms = 0.01;
  return true;
}
