/*
 * Holds the page-changing helpers, the picture's drawing resources and the adjustable waits that
 * the calibration pages share. A picture goes through Initialise once per dialog, then Load and
 * Unload with each showing, and Release at the end.
 */
#include "rigvane/calibration/ImplementCalibratePageSupport.h"

#include "platform/base/WinTime.h"
#include "rigvane/setup/RigvanePage.h"

namespace implcal {

LRESULT GoBack(CPropertySheet* sheet, int index, int step)
{
  if (!sheet)
    return 0;
  if (index == 0)
    return -1;
  return sheet->SetActivePage(index - step) ? 1 : 0;
}

LRESULT GoNext(CPropertySheet* sheet, int index, int step)
{
  if (!sheet)
    return 0;
  // From index 3 with step 2 this shows page 5. The answer is 1 because 0 would let the sheet
  // advance by itself.
  sheet->SetActivePage(index + step);
  return 1;
}

void PostWizardButtons(CPropertySheet* sheet, DWORD flags)
{
  // Posted, not sent, so the sheet handles it after the current page activation has finished.
  if (sheet && sheet->GetSafeHwnd())
    ::PostMessageW(sheet->GetSafeHwnd(), PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

void SetSheetTitle(CPropertySheet* sheet, const wchar_t* title)
{
  if (sheet)
    sheet->SetTitle(title);
}

void CCalibrationPicture::Initialise(CWnd& page, UINT placeholderId)
{
  Release();
  CClientDC pageDC(&page);
  m_memDC.CreateCompatibleDC(&pageDC);
  if (CWnd* placeholder = page.GetDlgItem(static_cast<int>(placeholderId))) {
    CRect r;
    placeholder->GetWindowRect(&r);
    page.ScreenToClient(&r);
    m_rect = r;
  }
}

void CCalibrationPicture::Load(UINT bitmapId)
{
  Unload();
  // Id 0, a missing memory context or a failed load leaves m_old null, and the page simply has no
  // picture.
  if (bitmapId && m_memDC.GetSafeHdc() && m_bitmap.LoadBitmap(bitmapId))
    m_old = m_memDC.SelectObject(&m_bitmap);
}

void CCalibrationPicture::Unload()
{
  // GDI cannot properly delete a bitmap that is still selected into a context, so the old one goes
  // back first.
  if (m_old)
    m_memDC.SelectObject(m_old);
  m_old = nullptr;
  m_bitmap.DeleteObject();
}

void CCalibrationPicture::Paint(CDC& dc)
{
  if (Loaded())
    PaintSetupPagePicture(dc, m_memDC, m_bitmap, m_rect, kPictureTransparent);
}

void CCalibrationPicture::Release()
{
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_old);
}

namespace {

UINT g_livePeriod = 200;
std::function<void(DWORD)> g_pause;

} // namespace

UINT CalibrationTiming::LivePeriod()
{
  return g_livePeriod;
}

void CalibrationTiming::SetLivePeriod(UINT ms)
{
  g_livePeriod = ms;
}

void CalibrationTiming::Pause(DWORD ms)
{
  if (g_pause)
    g_pause(ms);
  else
    ::Sleep(ms);
}

void CalibrationTiming::SetPause(std::function<void(DWORD)> pause)
{
  g_pause = std::move(pause);
}

} // namespace implcal
