// CParkBullyPage: what the diagnostics pages of the two track-paver controllers that speak the
// Park Bully command frames share. Ten times a second (timer 69) a page shows the frame bytes it
// is given as two lower-case hex digits -- a byte's field is rewritten only when the byte changed
// -- the elevation commands raw and as vertical distances, the steering commands, leg angles and
// cross-track errors, the velocity in feet per minute and the stopped and reversing states. Its
// eight edits (the six multipliers, the track length and the pzGPS loss time-out) write to the
// controller as soon as they change; a text that is no number leaves the controller's value.
//
// A concrete page links the page to its controller (ParkBullyPageLink) and may show more in
// RefreshMore.
#pragma once

#include "pemrin/TabbedDialogs.h"
#include "platform/base/String.h"

#include <functional>
#include <vector>

// The machine values a page shows besides the frame bytes.
struct ParkBullyPageValues {
  double frontLegAngle = 0.0, frontError = 0.0, rearLegAngle = 0.0, rearError = 0.0, velocity = 0.0;
  bool stopped = false, reversing = false;
  int sent[3] = {0, 0, 0}; // elevation, steering, stop
};

// How a page reads from and writes to its controller.
struct ParkBullyPageLink {
  // Multiplier `which`: 0 elevation front, 1 elevation rear, 2 cross-track front, 3 cross-track
  // rear, 4 steering front, 5 steering rear.
  std::function<int(int which)> multiplier;
  std::function<void(int which, int value)> setMultiplier;
  std::function<double()> trackLength;
  std::function<void(double)> setTrackLength;
  std::function<DWORD()> nopzTimeout;
  std::function<void(DWORD)> setNopzTimeout;
  std::function<void(std::vector<BYTE>&)> contents;
  std::function<void(ParkBullyPageValues&)> values;
};

// The settings half of a link for a controller with the usual multiplier, track-length and
// time-out operations.
template <class Controller> ParkBullyPageLink ParkBullySettingsLink(Controller* c)
{
  ParkBullyPageLink link;
  link.multiplier = [c](int which) {
    switch (which) {
    case 0:
      return c->ElevationMultiplierFront();
    case 1:
      return c->ElevationMultiplierRear();
    case 2:
      return c->CrossTrackMultiplierFront();
    case 3:
      return c->CrossTrackMultiplierRear();
    case 4:
      return c->SteeringMultiplierFront();
    default:
      return c->SteeringMultiplierRear();
    }
  };
  link.setMultiplier = [c](int which, int value) {
    switch (which) {
    case 0:
      c->SetElevationMultiplierFront(value);
      break;
    case 1:
      c->SetElevationMultiplierRear(value);
      break;
    case 2:
      c->SetCrossTrackMultiplierFront(value);
      break;
    case 3:
      c->SetCrossTrackMultiplierRear(value);
      break;
    case 4:
      c->SetSteeringMultiplierFront(value);
      break;
    default:
      c->SetSteeringMultiplierRear(value);
      break;
    }
  };
  link.trackLength = [c] { return c->TrackLength(); };
  link.setTrackLength = [c](double length) { c->SetTrackLength(length); };
  link.nopzTimeout = [c] { return c->NopzTimeout(); };
  link.setNopzTimeout = [c](DWORD ms) { c->SetNopzTimeout(ms); };
  link.contents = [c](std::vector<BYTE>& bytes) { c->GetPacketContents(bytes); };
  return link;
}

class CParkBullyPage : public VU21TabDialog {
public:
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriodMs = 100;
  // The edits: elevation, cross-track and steering multipliers (front, rear), track length,
  // pzGPS loss time-out.
  static constexpr UINT kMultiplierIds[6] = {15494, 15504, 15455, 15458, 15841, 15844};
  static constexpr UINT kTrackLength = 15877;
  static constexpr UINT kNopzTimeout = 15725;
  // The elevation bytes, then the four steering bytes.
  static constexpr UINT kElevationByteIds[8] = {15424, 15425, 15426, 15427, 15428, 15429, 15430, 15431};
  static constexpr UINT kSteeringByteIds[4] = {15845, 15846, 15847, 15848};
  static constexpr UINT kSentIds[3] = {15432, 15442, 15862};
  // The raw elevation words 0 to 3 and the distances they stand for.
  static constexpr UINT kRawElevation[4] = {15496, 15498, 15505, 15508};
  static constexpr UINT kElevation[4] = {15497, 15499, 15506, 15509};
  static constexpr UINT kRawFrontSteering = 15853;
  static constexpr UINT kRawRearSteering = 15858;
  static constexpr UINT kFrontLegAngle = 15854;
  static constexpr UINT kRearLegAngle = 15859;
  static constexpr UINT kFrontError = 15855;
  static constexpr UINT kRearError = 15860;
  static constexpr UINT kVelocity = 15909;
  static constexpr UINT kStopped = 15863;
  static constexpr UINT kReversing = 15756;

  // `byteIds[i]` shows content byte i (0: not shown). The controller outlives the page.
  CParkBullyPage(UINT templateId, VU21GenericDlg* owner, ParkBullyPageLink link, std::vector<UINT> byteIds);
  ~CParkBullyPage() override;

  BOOL OnInitDialog() override;
  // One refresh, as the timer runs it.
  void Refresh();

protected:
  // What a concrete page shows beyond the shared fields, from the same contents.
  virtual void RefreshMore(const std::vector<BYTE>&) {}

  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnEditChange(UINT id);
  DECLARE_MESSAGE_MAP()

private:
  bool ReadInt(UINT id, long long& value);
  bool ReadReal(UINT id, double& value);

  ParkBullyPageLink m_link;
  std::vector<UINT> m_byteIds;
  std::vector<BYTE> m_shown;
  std::vector<bool> m_shownOnce;
  bool m_filling = false;
};
