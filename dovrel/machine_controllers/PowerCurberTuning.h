// What the two curber controllers share beside their protocols: the tuning they keep in the
// machine file's one curber record (six multipliers, handed out truncated; the half track length;
// the pzGPS loss time-out; steering, cross-track, in-radius and elevation gains), the valve
// operations, which edit nothing but the front (raise) and rear (lower) elevation gains in
// hundredths and refuse the rest, and the cab-menu entry whose keypad edits the loss time-out.
//
// Threads: the tuning sits under its own lock; the machine model's thread reads a copy each time
// it forms a command, the pages and menus edit it on the UI thread.
#pragma once

#include "dovrel/machine_controllers/FrontRearValveGains.h"

#include <atomic>
#include <mutex>
#include <vector>

class CNumericKeypad;
class CWnd;
struct MenuTree;
struct XMLPowerCurber;

class CPowerCurberTuning : public CElevationGainsOnlyValve {
public:
  struct Values {
    // [0] front, [1] rear.
    double elevationMultiplier[2];
    double crossTrackMultiplier[2];
    double steeringMultiplier[2];
    double halfTrackLength;
    DWORD nopzTimeout = 2000;
    double steeringGain[2] = {1.0, 1.0};
    double crossTrackGain[2] = {1.0, 1.0};
    double inRadiusGain[2] = {1.0, 1.0};
    double elevationGain[2] = {1.0, 1.0};
  };

  CPowerCurberTuning(double elevationMultiplier, double crossTrackMultiplier, double steeringMultiplier,
                     double halfTrackLength);
  ~CPowerCurberTuning() override;
  CPowerCurberTuning(const CPowerCurberTuning&) = delete;
  CPowerCurberTuning& operator=(const CPowerCurberTuning&) = delete;

  Values Tuning() const;
  // Runs `edit` on the tuning under its lock.
  template <class Edit> void EditTuning(Edit&& edit)
  {
    std::lock_guard hold(m_tuningLock);
    edit(m_tuning);
  }

  void SetElevationMultiplierFront(int multiplier);
  int ElevationMultiplierFront();
  void SetElevationMultiplierRear(int multiplier);
  int ElevationMultiplierRear();
  void SetCrossTrackMultiplierFront(int multiplier);
  int CrossTrackMultiplierFront();
  void SetCrossTrackMultiplierRear(int multiplier);
  int CrossTrackMultiplierRear();
  void SetSteeringMultiplierFront(int multiplier);
  int SteeringMultiplierFront();
  void SetSteeringMultiplierRear(int multiplier);
  int SteeringMultiplierRear();
  // The whole track length; half of it is kept.
  void SetTrackLength(double length);
  double TrackLength();

  // ---- CValveControlInterface ----
  // Raise and lower elevation gains, in hundredths (every other valve operation refuses).
  bool SetRaiseElevationValveGain(WORD gain) override;
  WORD RaiseElevationValveGain() override;
  bool SetLowerElevationValveGain(WORD gain) override;
  WORD LowerElevationValveGain() override;

protected:
  // Every value of the record (its own defaults where the file has none) into the tuning, and
  // back.
  void TuningFromRecord(const XMLPowerCurber& record);
  void TuningToRecord(XMLPowerCurber& record) const;

  // The cab menu: the loss-time entry at `firstId` while pzGPS is in use; returns firstId + 1.
  int LossTimeMenuIDs(int firstId, std::vector<MenuTree>& menus, bool usingpzGPS);
  // Opens the keypad preset with `timeoutMs` for the remembered id; false for another id.
  bool LossTimeMenuRequest(UINT id, CWnd** dialog, CWnd* parent, DWORD timeoutMs);
  // Ends the keypad: true for the remembered id; with OK and whole seconds typed, `timeoutMs`
  // takes them and `changed` is set.
  bool LossTimeEndMenuRequest(UINT id, int result, bool& changed, DWORD& timeoutMs);

private:
  mutable std::mutex m_tuningLock;
  Values m_tuning;
  std::atomic<int> m_menuId{0};
  // UI thread.
  CNumericKeypad* m_keypad = nullptr;
};
