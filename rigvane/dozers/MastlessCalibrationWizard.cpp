/*
 * Holds the values the calibration pages share, owns those pages, judges the finished result and
 * supplies the clock for their settling rule. Pages enter through AddOwnedPage, which links them
 * back to the sheet so that they can reach its values, clock and test. The cancel question is a
 * message box with its buttons relabelled, so its answers still arrive as the standard OK and
 * Cancel results.
 */
#include "rigvane/dozers/MastlessCalibrationWizard.h"

#include "platform/base/WinTime.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/dozers/MastlessCalibrationPage.h"
#include "zentha/Geodesy.h"

#include <cmath>

namespace mastless_cal {

CString Text(UINT id)
{
  CString text;
  // An id missing from the string table leaves the text empty; no error is raised.
  text.LoadString(id);
  return text;
}

} // namespace mastless_cal

using mastless_cal::Text;

CMastlessCalibrationWizard::CMastlessCalibrationWizard(int kind, double startValue)
    : m_dBodyYawOffset(startValue), m_nKind(kind), m_dReferenceHeadingOffset(startValue)
{
}

CMastlessCalibrationWizard::~CMastlessCalibrationWizard()
{
  // The sheet's window goes before the pages it shows.
  if (GetSafeHwnd())
    DestroyWindow();
}

bool CMastlessCalibrationWizard::MeetsSpecification() const
{
  // For kind 2, an offset of -0.015 rad passes and 0.02 rad fails against 0.01745.
  switch (m_nKind) {
  case mastless_cal::kBladeAlignment:
    // The unset value is tiny, so an unset offset passes as the rule wants.
    return std::fabs(m_dBladeYawOffset) <= mastless_cal::kOneDegree;
  case mastless_cal::kBodyAlignment:
    return geo_grid_divergence(m_dBodyYawOffset, m_dReferenceHeadingOffset) <= mastless_cal::kOneDegree;
  default:
    return true;
  }
}

void CMastlessCalibrationWizard::AddOwnedPage(std::unique_ptr<CPropertyPage> page)
{
  if (!page)
    return;
  // Pages of other classes are added too, but get no link.
  if (auto* calibration = dynamic_cast<CMastlessCalibrationPage*>(page.get()); calibration && !calibration->m_pWizard)
    calibration->m_pWizard = this;
  page->m_psp.dwFlags &= ~static_cast<DWORD>(PSP_HASHELP);
  // The property sheet keeps only the raw pointer; moving the unique_ptr into m_pages afterwards
  // leaves the page's address unchanged and keeps it alive as long as the sheet.
  AddPage(page.get());
  m_pages.push_back(std::move(page));
}

CPropertyPage* CMastlessCalibrationWizard::OwnedPage(int index) const
{
  return index >= 0 && index < PageTotal() ? m_pages[static_cast<size_t>(index)].get() : nullptr;
}

CMastlessCalibrationPage* CMastlessCalibrationWizard::CalibrationPage(int index) const
{
  // An index out of range gives a null page, which dynamic_cast passes on as null.
  return dynamic_cast<CMastlessCalibrationPage*>(OwnedPage(index));
}

void CMastlessCalibrationWizard::UseWizardFlags()
{
  m_psh.dwFlags &= ~static_cast<DWORD>(PSH_HASHELP);
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  SetWizardMode();
}

unsigned CMastlessCalibrationWizard::TickCount() const
{
  return m_tickCount ? m_tickCount() : static_cast<unsigned>(GetTickCount());
}

CMastlessCancelDlg::CMastlessCancelDlg(CWnd* parent) : VU21MessageBox(Text(kCaption), Text(kText), kStyle, parent)
{
  OverrideButtonText(Text(kConfirm), Text(kBack), CString());
}

CMastlessCancelDlg::~CMastlessCancelDlg() = default;

bool CMastlessCancelDlg::Confirmed(CWnd* parent)
{
  CMastlessCancelDlg box(parent);
  // Only IDOK confirms, so closing the box any other way keeps the calibration going.
  return box.DoModal() == IDOK;
}
