// CHobriskElevationControlButton: the status tile of the Hobrisk system, a main sensor, a secondary
// sensor and an optional compass. The face shows the three pictures crossed out for what is
// offline, the set value and, from the middle of the button, the cut as an arrow and magnitude;
// red with the first fault's text in turn while the secondary sensors are offline, the dogbone is
// not calibrated or the excavator controller is not connected; amber with low precisions.
//
// The decisions are plain functions of a state copy; the drawing follows them.
#pragma once

#include "pemvis/SensorButton.h"
#include "pemvis/SensorPictures.h"

class CQuantityUnits;

struct HobriskOwnState {
  double set = 2e-308;
  double cut = 2e-308;
  bool compassOnline = false;
  bool compassInUse = false;
  bool lowPrecisions = false;
};

struct HobriskFaceDecision {
  COLORREF colour = SENSOR_COLOR_OK;
  bool warning = false;
  UINT textID = 0; // the failure text (faults only)
};
HobriskFaceDecision DecideHobriskFace(const SensorButtonState& base, const HobriskOwnState& own);

struct HobriskPictureDecision {
  bool mainCrossed = false;
  bool secondaryCrossed = false;
  bool compassShown = false;
  bool compassCrossed = false;
  UINT arrow = 0; // 0 for none (cut unset)
};
HobriskPictureDecision DecideHobriskPictures(const SensorButtonState& base, const HobriskOwnState& own);

class CHobriskElevationControlButton : public CSensorButton {
public:
  CHobriskElevationControlButton(CWnd* parent, UINT id);
  ~CHobriskElevationControlButton() override;

  bool IsElevation() override { return true; }
  bool IsSlope() override { return false; }

  // Store under the state lock; only UpdateLowPrecisions requests a render.
  void UpdateSetCut(double set, double cut);
  void UpdateCompassInUse(bool inUse);
  void UpdateCompassOnline(bool online);
  void UpdateLowPrecisions(bool low);

  HobriskOwnState HobriskState() const;
  // What the last render decided and drew (window's thread).
  const HobriskFaceDecision& LastFace() const { return m_lastFace; }
  bool LastRenderShowedWarning() const { return m_lastShowedWarning; }
  const HobriskPictureDecision& LastPictures() const { return m_lastPictures; }
  const std::vector<CString>& LastValueTexts() const { return m_drawnValues; }

protected:
  void RenderButton() override;

private:
  template <class Change> void Store(Change change, bool post);
  void DrawContent(CDC& dc, const SensorButtonState& base, const HobriskOwnState& own);
  void DrawValue(CDC& dc, const CString& text, const CRect& box);

  HobriskOwnState m_own; // under m_stateLock
  SensorPictures m_pictures;

  HobriskFaceDecision m_lastFace;
  bool m_lastShowedWarning = false;
  HobriskPictureDecision m_lastPictures;
  std::vector<CString> m_drawnValues;
};
