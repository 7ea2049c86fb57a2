// CTSElevationControlButton: the status tile of a total station that tracks the machine's prism
// and sends its position over a radio link. The face shows the station and the prism, each
// crossed out while its part of the chain is lost, the set cut and the cut with an up or down
// arrow, the slope offset and the first five characters of the sensor's name; in turn with these
// the text of the first fault.
//
// The decisions (colour, warning text, value texts) are the plain functions below, made from a
// copy of the state taken under the base's lock; the drawing follows them. This button's render
// cycle throttles at 110 ms by a plain unsigned difference; a render put off by it is drawn at
// the window's end, as for every sensor button.
#pragma once

#include "pemvis/SensorButton.h"

#include <atomic>
#include <map>
#include <memory>

class CQuantityUnits;

// The total-station button's own state.
struct TSOwnState {
  double setCut = 2e-308;
  double cut = 2e-308;
  bool positionDataValid = false;
  bool tracking = false;
  bool radioLink = true;
  bool supposedlyTracking = false;
  bool instrumentLevel = true;
  bool lowPrecisions = false;
  bool initialised = false;
  bool headingValid = false;
  bool drMode = false;
  CString name;
};

// What a render reads: the base's flags and the button's own state, copied together.
struct TSButtonState {
  SensorButtonState base;
  TSOwnState own;
};

// Whether a render at `now` after the last one at `last` is put off: within 109 ms, by the plain
// unsigned difference.
bool TSRenderThrottled(DWORD last, DWORD now);

enum class TSColourCase { Fault, LowPrecision, Normal };
struct TSFaceDecision {
  TSColourCase colourCase = TSColourCase::Normal;
  COLORREF colour = 0;
  // The normal case's warning: the cut unset or outside the design area.
  bool warning = false;
};
TSFaceDecision DecideTSFace(const TSButtonState& s);
// The warning text's id; 0 when no row applies.
UINT TSWarningTextID(const TSButtonState& s);

// Value texts in the user's units: the signed set cut, the unsigned cut (empty when unset, or
// under a warning without low precisions; the arrow is drawn exactly when it is not empty), the
// signed slope offset as a grade (empty inside +-0.000873 rad) and the name's first five
// characters.
CString TSSetCutText(const CQuantityUnits& units, double setCut);
CString TSCutText(const CQuantityUnits& units, double cut, bool warning, bool lowPrecisions);
CString TSSlopeText(const CQuantityUnits& units, double slopeOffset);
CString TSNameText(const CString& name);

class CTSElevationControlButton : public CSensorButton {
public:
  CTSElevationControlButton(CWnd* parent, UINT id);
  ~CTSElevationControlButton() override;

  bool IsElevation() override { return true; }
  bool IsSlope() override { return false; }

  // Setters for the drivers' threads; each stores under the state lock and requests a render,
  // except UpdateSupposedlyTracking and EnableDRmode.
  void UpdateSetCut(double setCut, double cut);
  void UpdatePositionDataValid(bool valid);
  void UpdateInstrumentIsLevel(bool level);
  void UpdateTracking(bool tracking);
  void UpdateSupposedlyTracking(bool tracking);
  void UpdateRadioLink(bool link);
  void UpdateLowPrecisions(bool low);
  void UpdateInitialisedState(bool initialised);
  void UpdateHeadingValid(bool valid);
  void SetName(CString name);
  void EnableDRmode(bool enable);
  bool IsTracking() const { return m_tracking.load(); }
  bool RadioLinkConnected() const { return m_radioLink.load(); }

  // A copy of the state as a render takes it.
  TSButtonState TSState() const;
  // What the last render decided and drew (window's thread).
  UINT LastWarningTextID() const { return m_lastWarningID; }
  bool LastRenderShowedWarning() const { return m_lastShowedWarning; }
  const std::vector<CString>& LastValueTexts() const { return m_drawnValues; }
  // The arrow the last render drew (0 for none) and whether the crosses stood over the station
  // and the prism.
  UINT LastArrow() const { return m_lastArrow; }
  bool LastStationCrossed() const { return m_lastStationCross; }
  bool LastPrismCrossed() const { return m_lastPrismCross; }

protected:
  void RenderButton() override;
  bool RenderThrottled(DWORD last, DWORD now) const override { return TSRenderThrottled(last, now); }
  DWORD RenderInterval() const override { return 110; }

private:
  struct Picture;
  template <class Store> void Store(Store store, bool post);
  void LoadPicture(UINT id);
  CSize SizeOf(UINT id) const;
  void Draw(CDC& dc, UINT id, int x, int y, int w, int h, COLORREF key);
  void DrawValue(CDC& dc, const CString& text, int left, int top, int right, int bottom);
  void DrawContent(CDC& dc, const TSButtonState& s, bool warning);

  TSOwnState m_own; // under m_stateLock
  std::atomic<bool> m_tracking{false};
  std::atomic<bool> m_radioLink{true};
  std::atomic<bool> m_drMode{false};

  // Chosen at construction by the large and wide flags.
  UINT m_station;
  UINT m_prism;
  UINT m_cross;
  UINT m_upArrow;
  UINT m_downArrow;
  std::map<UINT, std::unique_ptr<Picture>> m_pictures;

  // Window's thread.
  UINT m_lastWarningID = 0;
  bool m_lastShowedWarning = false;
  std::vector<CString> m_drawnValues;
  UINT m_lastArrow = 0;
  bool m_lastStationCross = false;
  bool m_lastPrismCross = false;
};
