/*
 * Runs a simulated total station: arrow keys swing its sensors and heading, and the settings calls
 * change local state without an instrument. The constructor opens the simulated link and the
 * destructor closes it. Pose changes are made under m_simLock, while mode flags are atomics that
 * can be read without it. The sister-brand flag set at construction later decides which survey
 * menu flags are reported.
 */
#include "dovrel/totalstation/TotalStationSimulator.h"

#include "dovrel/totalstation/MireloModels.h"
#include "platform/gui/WinUser.h"
#include "zentha/Geodesy.h"

namespace {

constexpr double kTwoDegrees = 0.03490658503988659;

} // namespace

CTotalStationSimulator::CTotalStationSimulator(CString name, CXMLMachineFile& file, void* wakeEvent,
                                               CGeoPoint& start, std::vector<CPositionSensorSimulator*> twins,
                                               CString modelIdentifier)
    : CStationSimulatorCore(name, file, wakeEvent, start, twins, true)
{
  OpenSensorComms(true);
  SetTargetHVD({GEO_UNSET, GEO_UNSET, GEO_UNSET});
  // The sister brand's models answer in its protocol mode.
  for (const CString& model : {CMireloObelvan::StaticIdentifier(), CWendrast::StaticIdentifier(),
                               CMireloNostrabel::StaticIdentifier()})
    if (modelIdentifier == model)
      SetSisterBrandMode(true);
}

CTotalStationSimulator::~CTotalStationSimulator()
{
  CloseComms();
}

CTotalStationSimulator& CTotalStationSimulator::operator=(const CTotalStationSimulator& other)
{
  if (this == &other)
    return *this;
  CHalvexRoboticTS::operator=(other);
  {
    // Both locks are taken together, so two threads assigning in opposite directions cannot
    // deadlock. m_bOwnThread and m_noise are not copied.
    std::scoped_lock hold(m_simLock, const_cast<CTotalStationSimulator&>(other).m_simLock);
    CPositionSensorSimulator::operator=(other);
  }
  m_bSisterBrand.store(other.m_bSisterBrand.load());
  m_bHasRadio.store(other.m_bHasRadio.load());
  return *this;
}

// --- Keys and settings ---

bool CTotalStationSimulator::KeyPressed(unsigned char key)
{
  std::lock_guard<std::recursive_mutex> hold(m_simLock);
  switch (key) {
  case VK_LEFT:
  case VK_NUMPAD4:
    RotateSensors(-kTwoDegrees);
    m_dHeading = geo_normalised_bearing(m_dHeading - kTwoDegrees);
    return true;
  case VK_RIGHT:
  case VK_NUMPAD6:
    RotateSensors(kTwoDegrees);
    m_dHeading = geo_normalised_bearing(m_dHeading + kTwoDegrees);
    return true;
  case 'L':
    if (m_bTargetLocked.load())
      StopFastPositioning();
    else
      StartFastPositioning();
    return true;
  default:
    return CPositionSensorSimulator::KeyPressed(key);
  }
}

bool CTotalStationSimulator::PositionDataValid(CString&, bool)
{
  return m_bPositionValid.load();
}

// --- Reflector ---

SENSOR_SETPRISMCONSTANT_Error CTotalStationSimulator::SetPrismConstant(double constant, bool apply)
{
  if (apply)
    m_prism.SetConstant(constant);
  return SENSOR_PRISM_CONSTANT_SET;
}

bool CTotalStationSimulator::SetReflectorType(int type, double constant, bool apply)
{
  // GEO_UNSET skips the range test. Otherwise a constant beyond 0.099 either way returns here,
  // leaving prism, type and reflectorless flag unchanged.
  if (constant != GEO_UNSET && (constant < -0.099 || constant > 0.099))
    return true;
  if (apply) {
    m_prism.SetConstant(constant);
    m_nReflectorType = type;
  }
  m_bReflectorless.store(type == 2);
  return true;
}

bool CTotalStationSimulator::SetReflectorlessMode(bool on)
{
  m_bReflectorless.store(on);
  return true;
}

UINT CTotalStationSimulator::GetSurveyMenuFlags()
{
  UINT f = CTotalStation::GetSurveyMenuFlags();
  if (!m_bSisterBrand.load())
    return f | 0x80u;
  f = (f & ~0x40u) | 0x6000000u;
  if (m_bSearchRequested.load())
    return (f & 0xddffffffu) | 0x10000000u | 0x80u;
  // Clears bits 25, 28 and 29 so that at most one is set again below. Base flags 0x40 with a known
  // RC channel and no tracking become 0x6000000, then 0x4000000, and finally 0x24000080. Bit 29 is
  // the one CTurnArrowDlg tests before it keeps its quick-lock button.
  f &= 0xcdffffffu;
  if (FastPositioningActive())
    return f | 0x80u;
  return f | (RCChannel() != TS_INT_UNSET ? 0x20000000u : 0x2000000u) | 0x80u;
}
