/*
 * Holds the front and rear tuning values in memory and moves them between the machine file record,
 * the operator's edits and the code that forms commands. Setters change values under m_tuningLock,
 * while Tuning() hands out a complete copy, so a calculation can work on one consistent set
 * without keeping the lock. The loss-time menu methods are tied together by the id that
 * LossTimeMenuIDs stores: opening and ending the keypad both compare against it, so the menu has
 * to be built first.
 */
#include "dovrel/machine_controllers/PowerCurberTuning.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/sensor/MenuTree.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/machinefile/XMLControllerRecords.h"

#include <climits>

using controller_values::ClampedInt;

// Front and rear start out equal. These four values have no initialisers in Values, so they must
// be set here; the gains and the loss time-out keep their defaults of 1.0 and 2000.
CPowerCurberTuning::CPowerCurberTuning(double elevationMultiplier, double crossTrackMultiplier,
                                       double steeringMultiplier, double halfTrackLength)
{
  m_tuning.elevationMultiplier[0] = m_tuning.elevationMultiplier[1] = elevationMultiplier;
  m_tuning.crossTrackMultiplier[0] = m_tuning.crossTrackMultiplier[1] = crossTrackMultiplier;
  m_tuning.steeringMultiplier[0] = m_tuning.steeringMultiplier[1] = steeringMultiplier;
  m_tuning.halfTrackLength = halfTrackLength;
}

CPowerCurberTuning::~CPowerCurberTuning()
{
  // The keypad belongs to this object. It is null when no keypad was ever opened, and deleting
  // null does nothing.
  delete m_keypad;
}

CPowerCurberTuning::Values CPowerCurberTuning::Tuning() const
{
  // The copy is made before the guard lets go, so it cannot mix values from before and after an
  // edit. The mutex is not recursive: calling this from inside an EditTuning callback would lock
  // it twice.
  std::lock_guard hold(m_tuningLock);
  return m_tuning;
}

// Multipliers are kept as reals and read back truncated (clamped into an int).
#define CURBER_MULTIPLIER(Name, member, index)                                                               \
  void CPowerCurberTuning::Set##Name(int multiplier)                                                         \
  {                                                                                                          \
    std::lock_guard hold(m_tuningLock);                                                                      \
    m_tuning.member[index] = multiplier;                                                                     \
  }                                                                                                          \
  int CPowerCurberTuning::Name()                                                                             \
  {                                                                                                          \
    std::lock_guard hold(m_tuningLock);                                                                      \
    return ClampedInt(m_tuning.member[index], INT_MIN, INT_MAX);                                             \
  }
// Index 0 is the front, 1 the rear. A multiplier of 1500.7 from the record reads back as 1500, so
// setting what was just read drops the fraction.
CURBER_MULTIPLIER(ElevationMultiplierFront, elevationMultiplier, 0)
CURBER_MULTIPLIER(ElevationMultiplierRear, elevationMultiplier, 1)
CURBER_MULTIPLIER(CrossTrackMultiplierFront, crossTrackMultiplier, 0)
CURBER_MULTIPLIER(CrossTrackMultiplierRear, crossTrackMultiplier, 1)
CURBER_MULTIPLIER(SteeringMultiplierFront, steeringMultiplier, 0)
CURBER_MULTIPLIER(SteeringMultiplierRear, steeringMultiplier, 1)
#undef CURBER_MULTIPLIER

void CPowerCurberTuning::SetTrackLength(double length)
{
  std::lock_guard hold(m_tuningLock);
  // A length of 6.4 is kept as 3.2, the form in which the record and the steering calculation use
  // it.
  m_tuning.halfTrackLength = length / 2.0;
}

double CPowerCurberTuning::TrackLength()
{
  std::lock_guard hold(m_tuningLock);
  return m_tuning.halfTrackLength * 2.0;
}

bool CPowerCurberTuning::SetRaiseElevationValveGain(WORD gain)
{
  std::lock_guard hold(m_tuningLock);
  // Index 0 of elevationGain serves as the raise gain here and as the front gain in the record, so
  // an edit of one is an edit of the other. A gain of 125 is stored as 1.25.
  m_tuning.elevationGain[0] = gain / 100.0;
  return true;
}

WORD CPowerCurberTuning::RaiseElevationValveGain()
{
  std::lock_guard hold(m_tuningLock);
  // The record can hold a gain that does not fit a WORD, so the value is clamped before the cast:
  // 700.0 gives 70000 and reads as 65535, where a bare cast would wrap to 4464. A negative gain
  // reads as 0.
  return static_cast<WORD>(ClampedInt(m_tuning.elevationGain[0] * 100.0, 0, 0xFFFF));
}

bool CPowerCurberTuning::SetLowerElevationValveGain(WORD gain)
{
  std::lock_guard hold(m_tuningLock);
  // Index 1 is likewise both the lower gain and the rear elevation gain.
  m_tuning.elevationGain[1] = gain / 100.0;
  return true;
}

WORD CPowerCurberTuning::LowerElevationValveGain()
{
  std::lock_guard hold(m_tuningLock);
  return static_cast<WORD>(ClampedInt(m_tuning.elevationGain[1] * 100.0, 0, 0xFFFF));
}

void CPowerCurberTuning::TuningFromRecord(const XMLPowerCurber& r)
{
  // One lock spans the whole transfer, so a command formed meanwhile uses either the old tuning or
  // the new one. Values are taken as they stand, without a range check.
  std::lock_guard hold(m_tuningLock);
  Values& t = m_tuning;
  t.nopzTimeout = r.NopzTimeout;
  t.halfTrackLength = r.HalfTrackLength;
  const XMLMultipliers& m = r.Multipliers;
  t.steeringMultiplier[0] = m.SteeringFront;
  t.steeringMultiplier[1] = m.SteeringRear;
  t.crossTrackMultiplier[0] = m.CrossTrackFront;
  t.crossTrackMultiplier[1] = m.CrossTrackRear;
  t.elevationMultiplier[0] = m.ElevationFront;
  t.elevationMultiplier[1] = m.ElevationRear;
  t.steeringGain[0] = m.SteeringGainFront;
  t.steeringGain[1] = m.SteeringGainRear;
  t.crossTrackGain[0] = m.CrossTrackGainFront;
  t.crossTrackGain[1] = m.CrossTrackGainRear;
  t.inRadiusGain[0] = m.InRadiusCrossTrackGainFront;
  t.inRadiusGain[1] = m.InRadiusCrossTrackGainRear;
  t.elevationGain[0] = m.ElevationGainFront;
  t.elevationGain[1] = m.ElevationGainRear;
}

void CPowerCurberTuning::TuningToRecord(XMLPowerCurber& r) const
{
  // Mirror of TuningFromRecord: a value added to one must be added to the other, or it is lost
  // between saving and loading.
  std::lock_guard hold(m_tuningLock);
  const Values& t = m_tuning;
  r.NopzTimeout = t.nopzTimeout;
  r.HalfTrackLength = t.halfTrackLength;
  XMLMultipliers& m = r.Multipliers;
  m.SteeringFront = t.steeringMultiplier[0];
  m.SteeringRear = t.steeringMultiplier[1];
  m.CrossTrackFront = t.crossTrackMultiplier[0];
  m.CrossTrackRear = t.crossTrackMultiplier[1];
  m.ElevationFront = t.elevationMultiplier[0];
  m.ElevationRear = t.elevationMultiplier[1];
  m.SteeringGainFront = t.steeringGain[0];
  m.SteeringGainRear = t.steeringGain[1];
  m.CrossTrackGainFront = t.crossTrackGain[0];
  m.CrossTrackGainRear = t.crossTrackGain[1];
  m.InRadiusCrossTrackGainFront = t.inRadiusGain[0];
  m.InRadiusCrossTrackGainRear = t.inRadiusGain[1];
  m.ElevationGainFront = t.elevationGain[0];
  m.ElevationGainRear = t.elevationGain[1];
}

int CPowerCurberTuning::LossTimeMenuIDs(int firstId, std::vector<MenuTree>& menus, bool usingpzGPS)
{
  // The id is remembered and used up even when no entry is added, so the ids of later menu entries
  // do not shift when pzGPS is switched on or off.
  m_menuId = firstId;
  if (usingpzGPS)
    menus.push_back(controller_menus::PzLossTimeEntry(static_cast<UINT>(firstId)));
  return firstId + 1;
}

bool CPowerCurberTuning::LossTimeMenuRequest(UINT id, CWnd** dialog, CWnd* parent, DWORD timeoutMs)
{
  if (id != static_cast<UINT>(m_menuId.load()))
    return false;
  CWnd* opened = controller_menus::OpenTimeoutKeypad(m_keypad, parent, timeoutMs);
  // The caller may pass null when it has no use for the window.
  if (dialog)
    *dialog = opened;
  return true;
}

bool CPowerCurberTuning::LossTimeEndMenuRequest(UINT id, int result, bool& changed, DWORD& timeoutMs)
{
  if (id != static_cast<UINT>(m_menuId.load()))
    return false;
  // `changed` is raised here but not cleared, so a change the caller noted earlier survives a
  // cancelled keypad.
  if (controller_menus::CloseTimeoutKeypad(m_keypad, result, timeoutMs))
    changed = true;
  return true;
}
