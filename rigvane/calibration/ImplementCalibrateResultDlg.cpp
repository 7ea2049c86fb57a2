/*
 * Runs one result page whose kind selects the texts, the sheet slot it works on and whether Next
 * or Finish follows. On activation the sheet calculates first, then its offsets and width are
 * copied into the edits' values and from there to the controls. The way back is separate:
 * OnDestroy copies the edits' values into the same slot. The sheet pointer is null after
 * construction and has to be set from outside; without it the page neither calculates nor stores.
 */
#include "rigvane/calibration/ImplementCalibrateResultDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/calibration/ImplementCalibrateIds.h"
#include "rigvane/calibration/ImplementCalibratePageSupport.h"
#include "rigvane/calibration/ImplementCalibrateWizard.h"

namespace ids = implcal_ids;

namespace {

struct ResultTexts {
  const wchar_t* title;
  const wchar_t* instruction;
  const wchar_t* widthLabel;
};

// Rear and front pages label the last value Length, yet it is still the sheet's m_width. A kind
// outside the enum gets the general wording.
ResultTexts TextsOf(int kind)
{
  switch (kind) {
  case implresult_Left:
    return {L"Left Side Calibration Result",
            L"The offsets from the left edge to the left sensor have been calculated.\r\nCarefully modify if "
            L"desired "
            L"and press Next.\r\nPress Reset to recalculate from measured points.",
            L"Width :"};
  case implresult_Right:
    return {
        L"Right Side Calibration Result",
        L"The offsets from the right edge to the right sensor have been calculated.\r\nCarefully modify if "
        L"desired and press Next.\r\nPress Reset to recalculate from measured points.",
        L"Width :"};
  case implresult_Rear:
    return {L"Rear Calibration Result",
            L"The offsets from the reference point to the rear sensor have been calculated.\r\nCarefully "
            L"modify if "
            L"desired and press Next.\r\nPress Reset to recalculate from measured points.",
            L"Length :"};
  case implresult_Front:
  case implresult_Front2:
    return {L"Front Calibration Result",
            L"The offsets from the reference point to the front sensor have been calculated.\r\nCarefully "
            L"modify if "
            L"desired and press Next.\r\nPress Reset to recalculate from measured points.",
            L"Length :"};
  default:
    return {L"Calibration Result",
            L"The offsets from edge to sensor have been calculated.\r\nCarefully modify if desired and press "
            L"Next.\r\nPress Reset to recalculate from measured points.",
            L"Width :"};
  }
}

} // namespace

BEGIN_MESSAGE_MAP(CImplementCalibrateResultDlg, CWizardPage)
ON_BN_CLICKED(ids::kReset, &CImplementCalibrateResultDlg::OnReset)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CImplementCalibrateResultDlg::CImplementCalibrateResultDlg(int kind, int pageIndex)
    : CWizardPage(ids::kResultPage, nullptr), m_kind(kind), m_pageIndex(pageIndex)
{
}

// Covers a page deleted without its OnDestroy having run; after OnDestroy the pointer is null and
// the delete does nothing.
CImplementCalibrateResultDlg::~CImplementCalibrateResultDlg()
{
  delete m_reset;
}

// Rear falls to the left slot and front to the right one, so a rear and a front page of one sheet
// keep apart: kind 3 uses implcal_LeftSensor, kind 4 implcal_RightSensor.
bool CImplementCalibrateResultDlg::ShowsRightSensor() const
{
  return m_kind == implresult_Right || m_kind == implresult_Front || m_kind == implresult_Front2;
}

void CImplementCalibrateResultDlg::DoDataExchange(CDataExchange* pDX)
{
  CWizardPage::DoDataExchange(pDX);
  DDX_VerticalDistanceControl(pDX, ids::kResultAbove, m_above);
  DDX_HorizontalDistanceControl(pDX, ids::kResultAhead, m_ahead);
  DDX_HorizontalDistanceControl(pDX, ids::kResultRight, m_right);
  DDX_HorizontalDistanceControl(pDX, ids::kResultWidth, m_width);
}

BOOL CImplementCalibrateResultDlg::OnInitDialog()
{
  // The edits need their units before the base call, because MFC's OnInitDialog already runs a
  // data exchange that displays them.
  CQuantityUnits* units = CQuantityUnits::Instance();
  m_above.SetUnits(units);
  m_ahead.SetUnits(units);
  m_right.SetUnits(units);
  m_width.SetUnits(units);
  CWizardPage::OnInitDialog();
  SetDlgItemText(ids::kResultAboveLabel, L"Above");
  SetDlgItemText(ids::kResultAheadLabel, L"Ahead");
  SetDlgItemText(ids::kResultRightLabel, L"Right");
  const ResultTexts texts = TextsOf(m_kind);
  implcal::SetSheetTitle(m_sheet, texts.title);
  SetDlgItemText(ids::kInstruction, texts.instruction);
  SetDlgItemText(ids::kResultWidthLabel, texts.widthLabel);
  m_reset =
      new VU21BitmapButton(this, ids::kReset, L"Reset", static_cast<COLORREF>(-1), static_cast<COLORREF>(-1),
                           static_cast<COLORREF>(-1), nullptr, static_cast<COLORREF>(-1), 0, false);
  UpdateData(FALSE);
  return TRUE;
}

// Needs a non-null m_sheet, which both callers check. It changes the edits' values only; the
// caller must follow with UpdateData(FALSE) to show them.
void CImplementCalibrateResultDlg::LoadFromSheet()
{
  const ImplementOffsets& o =
      m_sheet->m_offsets[ShowsRightSensor() ? implcal_RightSensor : implcal_LeftSensor];
  m_above.m_value = o.above;
  m_ahead.m_value = o.ahead;
  m_right.m_value = o.right;
  m_width.m_value = m_sheet->m_width;
}

BOOL CImplementCalibrateResultDlg::OnSetActive()
{
  if (m_sheet) {
    // Calculate reports no result. When it stops on a warning the sheet's offsets are unchanged,
    // so the load below shows what the sheet held before.
    m_sheet->Calculate();
    LoadFromSheet();
    // Left and rear are followed by another page: kind 1 gets Back and Next, kind 5 gets Back and
    // Finish.
    const bool more = m_kind == implresult_Left || m_kind == implresult_Rear;
    implcal::PostWizardButtons(m_sheet, PSWIZB_BACK | (more ? PSWIZB_NEXT : PSWIZB_FINISH));
  }
  UpdateData(FALSE);
  return CWizardPage::OnSetActive();
}

// Typed corrections are dropped, since the load overwrites all four values. An offset whose edge
// was not measured returns to what the sheet holds.
void CImplementCalibrateResultDlg::OnReset()
{
  if (!m_sheet)
    return;
  m_sheet->Calculate();
  LoadFromSheet();
  UpdateData(FALSE);
}

BOOL CImplementCalibrateResultDlg::OnKillActive()
{
  UpdateData(FALSE);
  return CWizardPage::OnKillActive();
}

LRESULT CImplementCalibrateResultDlg::OnWizardBack()
{
  // Takes the typed text into the edits' values before the page changes.
  UpdateData(TRUE);
  return implcal::GoBack(m_sheet, m_pageIndex);
}

LRESULT CImplementCalibrateResultDlg::OnWizardNext()
{
  return implcal::GoNext(m_sheet, m_pageIndex);
}

void CImplementCalibrateResultDlg::OnDestroy()
{
  if (m_sheet) {
    // The slot choice must match LoadFromSheet, or a page would store its values under the other
    // sensor.
    ImplementOffsets& o = m_sheet->m_offsets[ShowsRightSensor() ? implcal_RightSensor : implcal_LeftSensor];
    o.above = m_above.m_value;
    o.ahead = m_ahead.m_value;
    o.right = m_right.m_value;
    // The width is a single value on the sheet, not one per sensor, so pages of all kinds write
    // the same member.
    m_sheet->m_width = m_width.m_value;
  }
  delete m_reset;
  // Cleared so that the destructor does not delete the button a second time.
  m_reset = nullptr;
  CWizardPage::OnDestroy();
}
