// CFenmarlElevationControlButton: the status tile of the Fenmarl system, a tracking station and a
// receiver on the machine. The face shows the station (crossed out while it does not track) and
// the receiver (crossed out while communication is down), the set value on the upper half and the
// cut as an arrow and magnitude on the lower half; red while the system reports an error, dark
// green otherwise, with a failure text in turn while a warning stands.
//
// The face changes only when the owner calls Update(invalidate); the render requests of the
// setters only repaint the face bitmap that the last Update drew. Update may be called from any
// thread: its own tick and warning are kept under its own lock, and it draws under the face-bitmap
// lock. The decisions are plain functions of a state copy.
#pragma once

#include "pemvis/SensorButton.h"
#include "pemvis/SensorPictures.h"

// Dark green: the normal face of this button.
constexpr COLORREF FENMARL_COLOR_OK = RGB(0, 207, 0);

struct FenmarlOwnState {
  double set = 2e-308;
  double cut = 2e-308;
  bool positionDataValid = false;
  bool displayAuto = false; // this button's own; the base's flags of the same name are not used
  bool autoOn = false;
  bool tracking = false;
  bool errorStatus = false;
};

struct FenmarlFaceDecision {
  COLORREF colour = FENMARL_COLOR_OK;
  bool error = false;   // red; a new error starts a text turn
  bool warning = false; // the warning flag after this update
};
FenmarlFaceDecision DecideFenmarlFace(const FenmarlOwnState& own);
// The failure text of a text turn; 0 for none.
UINT FenmarlWarningTextID(const SensorButtonState& base, const FenmarlOwnState& own);

struct FenmarlPictureDecision {
  bool stationCrossed = false;
  bool receiverCrossed = false;
  UINT arrow = 0;
};
FenmarlPictureDecision DecideFenmarlPictures(const SensorButtonState& base, const FenmarlOwnState& own);

class CFenmarlElevationControlButton : public CSensorButton {
public:
  CFenmarlElevationControlButton(CWnd* parent, UINT id);
  ~CFenmarlElevationControlButton() override;

  bool IsElevation() override { return true; }
  bool IsSlope() override { return false; }

  // Each stores under the state lock and requests a render (a repaint of the last face).
  void UpdateSetCut(double set, double cut);
  void UpdatePositionDataValid(bool valid);
  void UpdateDisplayAuto(bool display);
  void UpdateAuto(bool on);
  void UpdateTracking(bool tracking);
  void UpdateErrorStatus(bool error);

  using CSensorButton::Update;
  // Draws the face (at most once per 150 ms) and, when `invalidate`, invalidates the window.
  void Update(bool invalidate);

  FenmarlOwnState FenmarlState() const;
  // What the last drawn Update decided (read after it returned).
  unsigned UpdateCount() const { return m_updates.load(); }
  bool LastShowedWarning() const { return m_lastShowedWarning; }
  UINT LastWarningTextID() const { return m_lastTextID; }
  const FenmarlPictureDecision& LastPictures() const { return m_lastPictures; }
  const std::vector<CString>& LastValueTexts() const { return m_drawnValues; }

private:
  template <class Change> void Store(Change change);
  void DrawFace(CDC& dc, const SensorButtonState& base, const FenmarlOwnState& own, DWORD now);
  void DrawValue(CDC& dc, const CString& text, const CRect& box);

  FenmarlOwnState m_own; // under m_stateLock
  SensorPictures m_pictures;
  // Chosen at construction by the large flag.
  UINT m_station;
  UINT m_receiver;
  UINT m_cross;

  // Under m_updateLock.
  CCriticalSection m_updateLock;
  DWORD m_lastUpdateTick = 0;
  SensorWarning m_fenmarlWarning;
  std::atomic<unsigned> m_updates{0};
  bool m_lastShowedWarning = false;
  UINT m_lastTextID = 0;
  FenmarlPictureDecision m_lastPictures;
  std::vector<CString> m_drawnValues;
};
