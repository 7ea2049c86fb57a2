// What the implement calibration pages share: moving through the sheet by page position, the
// wizard buttons, the page picture, and the seams of the few waits the pages make (the live
// position display's period, the pauses between instrument commands), which the tests set.
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "platform/mfc/PropertySheet.h"

#include <functional>

namespace implcal {

// Back from the page at `index`: stays (-1) on the first page, else shows the page `step` before
// and answers 1. Without a sheet: 0.
LRESULT GoBack(CPropertySheet* sheet, int index, int step = 1);
// Next from the page at `index`: shows the page `step` after and answers 1. Without a sheet: 0.
LRESULT GoNext(CPropertySheet* sheet, int index, int step = 1);
// Posts the sheet's set-wizard-buttons message (Back 1, Next 2, Finish 4).
void PostWizardButtons(CPropertySheet* sheet, DWORD flags);
// The sheet's title.
void SetSheetTitle(CPropertySheet* sheet, const wchar_t* title);

// A page's illustration: a memory context made at dialog initialisation over the rectangle of the
// placeholder control, the bitmap loaded while the page is active, painted at its own size with
// pure blue left out.
class CCalibrationPicture {
public:
  CCalibrationPicture() = default;
  ~CCalibrationPicture() { Release(); }
  CCalibrationPicture(const CCalibrationPicture&) = delete;
  CCalibrationPicture& operator=(const CCalibrationPicture&) = delete;

  void Initialise(CWnd& page, UINT placeholderId);
  void Load(UINT bitmapId);
  void Unload();
  void Paint(CDC& dc);
  void Release();

  bool Loaded() const { return m_bitmap.GetSafeHandle() != nullptr; }
  const RECT& Rect() const { return m_rect; }

private:
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_old = nullptr;
  RECT m_rect{};
};

// The waits of the pages. Defaults: a 200 ms live display, real pauses.
struct CalibrationTiming {
  static UINT LivePeriod();
  static void SetLivePeriod(UINT ms);
  // Pauses the UI thread for `ms` through the seam (a test records instead of waiting).
  static void Pause(DWORD ms);
  // An empty function puts the real pause back.
  static void SetPause(std::function<void(DWORD)> pause);
};

} // namespace implcal
