/*
 * Shows one axis's four valve results for correction and hands them to the sheet. Each activation
 * reads them from the receiver into the members, and data exchange carries them between members
 * and edits in both directions. Typing in the third or fourth edit either recomputes the other
 * from m_ratio, when linked, or forms a new ratio from the two. m_bUpdating guards the page's own
 * writes, because setting an edit's text raises the same change notice as typing.
 */
#include "rigvane/calibration/AutoCalibrateBladeResultDlg.h"
#include "dovrel/gnss/GPS.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

#include <cmath>

using namespace valve_calibration;

IMPLEMENT_DYNCREATE(CAutoCalibrateBladeResultDlg, CWizardPage)

BEGIN_MESSAGE_MAP(CAutoCalibrateBladeResultDlg, CWizardPage)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_EN_CHANGE(CAutoCalibrateBladeResultDlg::kResult3, &CAutoCalibrateBladeResultDlg::OnChangeThird)
ON_EN_CHANGE(CAutoCalibrateBladeResultDlg::kResult4, &CAutoCalibrateBladeResultDlg::OnChangeFourth)
END_MESSAGE_MAP()

CAutoCalibrateBladeResultDlg::CAutoCalibrateBladeResultDlg() : CWizardPage(IDD, nullptr) {}

CAutoCalibrateBladeResultDlg::CAutoCalibrateBladeResultDlg(CGPS* gps, bool slope, int page)
    : CWizardPage(IDD, nullptr), m_pGPS(gps), m_bSlope(slope), m_nPage(page)
{
}

CAutoCalibrateBladeResultDlg::~CAutoCalibrateBladeResultDlg() = default;

double CAutoCalibrateBladeResultDlg::Ratio(int third, int fourth)
{
  if (fourth == 0)
    return 0.0;
  return static_cast<double>(third) / static_cast<double>(fourth);
}

namespace {

// A real truncated towards zero, or INT_MAX (empty) when it is no integer value.
int Truncated(double value)
{
  // These checks must come before the cast, since converting a NaN or an out-of-range double to
  // int is undefined. INT_MAX itself is refused as a result because it stands for an empty edit,
  // so the largest value returned is 2147483646.
  if (!std::isfinite(value))
    return INT_MAX;
  const double whole = std::trunc(value);
  if (whole >= static_cast<double>(INT_MAX) || whole < static_cast<double>(INT_MIN))
    return INT_MAX;
  return static_cast<int>(whole);
}

} // namespace

int CAutoCalibrateBladeResultDlg::DivideByRatio(int value, double ratio)
{
  if (ratio == 0.0)
    return INT_MAX;
  // With ratio 1.5, 45 gives 30 and 100 gives 66, the fraction being dropped.
  return Truncated(static_cast<double>(value) / ratio);
}

int CAutoCalibrateBladeResultDlg::MultiplyByRatio(int value, double ratio)
{
  return Truncated(static_cast<double>(value) * ratio);
}

int CAutoCalibrateBladeResultDlg::SlopeThird(int third, int fourth)
{
  // Tested first because the mean would hide an empty value: INT_MAX and 10 would average to
  // 1073741828, which looks like a real result.
  if (third == INT_MAX || fourth == INT_MAX)
    return INT_MAX;
  // In 64 bits: two large results must not overflow their sum.
  return static_cast<int>((static_cast<long long>(third) + fourth) / 2);
}

void CAutoCalibrateBladeResultDlg::DoDataExchange(CDataExchange* pDX)
{
  CWizardPage::DoDataExchange(pDX);
  // The order depends on the direction. Members go into the edit objects before the controls are
  // filled from them, and come back only after the controls have been read; otherwise stale values
  // would be passed on.
  if (!pDX->m_bSaveAndValidate) {
    m_result1Edit.m_value = m_nResult1;
    m_result2Edit.m_value = m_nResult2;
    m_result3Edit.m_value = m_nResult3;
    m_result4Edit.m_value = m_nResult4;
  }
  DDX_IntegerControl(pDX, static_cast<int>(kResult1), m_result1Edit);
  DDX_IntegerControl(pDX, static_cast<int>(kResult2), m_result2Edit);
  DDX_IntegerControl(pDX, static_cast<int>(kResult3), m_result3Edit);
  DDX_IntegerControl(pDX, static_cast<int>(kResult4), m_result4Edit);
  DDX_V21CheckBoxControl(pDX, static_cast<int>(kLink), m_linkBox);
  DDX_DescriptionControl(pDX, static_cast<int>(kIndicator), m_indicator);
  if (pDX->m_bSaveAndValidate) {
    m_nResult1 = m_result1Edit.m_value;
    m_nResult2 = m_result2Edit.m_value;
    m_nResult3 = m_result3Edit.m_value;
    m_nResult4 = m_result4Edit.m_value;
  }
}

bool CAutoCalibrateBladeResultDlg::Linked() const
{
  // False before the box has a window. The slope page unticks and hides its box, so its two values
  // are not linked.
  return m_linkBox.m_hWnd && m_linkBox.GetCheck() == BST_CHECKED;
}

void CAutoCalibrateBladeResultDlg::RefreshEdits()
{
  // The change notices arrive while the text is being set, inside UpdateData, so raising the flag
  // around the call is enough.
  m_bUpdating = true;
  UpdateData(FALSE);
  m_bUpdating = false;
}

void CAutoCalibrateBladeResultDlg::WriteLinked(CIntegerEdit& edit, int value)
{
  // Only the linked edit is written: the one being typed in keeps its text and caret.
  m_bUpdating = true;
  edit.m_value = value;
  if (edit.m_hWnd)
    edit.Refresh();
  m_bUpdating = false;
}

BOOL CAutoCalibrateBladeResultDlg::OnInitDialog()
{
  m_indicator.SetValue(AutoControlOn(m_pGPS) ? L"ON" : L"OFF");
  // Initialising the page may fill the edits, and that must not be handled as typing.
  m_bUpdating = true;
  CWizardPage::OnInitDialog();
  m_bUpdating = false;
  SetSheetTitle(m_pSheet);
  PostWizardButtons(m_pSheet, kNextButton);
  ShowItem(*this, kLink, !m_bSlope);
  m_linkBox.SetCheck(m_bSlope ? BST_UNCHECKED : BST_CHECKED);
  ShowIndicator(m_indicator, AutoControlOn(m_pGPS));
  // Decided once for the life of the page: in mastless mode the indicator and its caption are
  // hidden, and UpdateIndicator then returns early. Without a receiver they stay visible.
  m_bIndicatorVisible = !(m_pGPS && m_pGPS->MastlessMode());
  ShowItem(*this, kIndicator, m_bIndicatorVisible);
  ShowItem(*this, kIndicatorCaption, m_bIndicatorVisible);
  SetTimer(kResultTimer, m_timerPeriod, nullptr);
  return TRUE;
}

BOOL CAutoCalibrateBladeResultDlg::OnSetActive()
{
  // Preset to empty, so a value the receiver leaves untouched is shown as an empty edit.
  // Corrections typed on an earlier visit are replaced whenever the receiver answers.
  int r1 = INT_MAX, r2 = INT_MAX, r3 = INT_MAX, r4 = INT_MAX;
  const bool answered = m_pGPS && (m_bSlope ? m_pGPS->GetSlopeValveCalibrationResult(r1, r2, r3, r4)
                                            : m_pGPS->GetElevationValveCalibrationResult(r1, r2, r3, r4));
  if (!answered) {
    SetDlgItemText(static_cast<int>(kMessageText), kUnrecognisedCommandText);
    PostWizardButtons(m_pSheet, kNoButtons);
    return CWizardPage::OnSetActive();
  }
  // Must precede the ratio, which is formed from the averaged value: 30 and 20 make the third 25
  // and the ratio 1.25.
  if (m_bSlope)
    r3 = SlopeThird(r3, r4);
  m_nResult1 = r1;
  m_nResult2 = r2;
  m_nResult3 = r3;
  m_nResult4 = r4;
  // If either value is empty, the previous ratio is kept.
  if (r3 != INT_MAX && r4 != INT_MAX)
    m_ratio = Ratio(r3, r4);
  PostWizardButtons(m_pSheet, kNextButton);
  RefreshEdits();
  return CWizardPage::OnSetActive();
}

BOOL CAutoCalibrateBladeResultDlg::OnKillActive()
{
  UpdateData(TRUE);
  return CWizardPage::OnKillActive();
}

void CAutoCalibrateBladeResultDlg::OnChangeThird()
{
  if (m_bUpdating)
    return;
  UpdateData(TRUE);
  if (m_nResult3 == INT_MAX || m_nResult4 == INT_MAX)
    return;
  // With 30 and 20 read, the ratio is 1.5, and typing 46 as the third sets the fourth to 30. The
  // ratio is not formed again from the truncated pair, so rounding does not build up from one
  // keystroke to the next.
  if (Linked()) {
    m_nResult4 = DivideByRatio(m_nResult3, m_ratio);
    WriteLinked(m_result4Edit, m_nResult4);
  } else {
    // Unlinked edits form the ratio anew, so ticking the box later keeps the proportion of the
    // values then shown.
    m_ratio = Ratio(m_nResult3, m_nResult4);
  }
}

void CAutoCalibrateBladeResultDlg::OnChangeFourth()
{
  if (m_bUpdating)
    return;
  UpdateData(TRUE);
  if (m_nResult3 == INT_MAX || m_nResult4 == INT_MAX)
    return;
  if (Linked()) {
    // The reverse direction: with ratio 1.5, a fourth value of 21 gives 31. A ratio of 0 needs no
    // special case here, as it simply gives 0.
    m_nResult3 = MultiplyByRatio(m_nResult4, m_ratio);
    WriteLinked(m_result3Edit, m_nResult3);
  } else {
    m_ratio = Ratio(m_nResult3, m_nResult4);
  }
}

LRESULT CAutoCalibrateBladeResultDlg::OnWizardNext()
{
  if (!m_pGPS)
    return CWizardPage::OnWizardNext();
  // Reads the edits first, so the sheet receives what is on screen. An empty edit is handed over
  // as INT_MAX.
  UpdateData(TRUE);
  if (m_pSheet) {
    int* results = m_bSlope ? m_pSheet->m_slopeResult : m_pSheet->m_elevationResult;
    results[0] = m_nResult1;
    results[1] = m_nResult2;
    results[2] = m_nResult3;
    results[3] = m_nResult4;
  }
  return MoveTo(m_pSheet, m_nPage + 1);
}

LRESULT CAutoCalibrateBladeResultDlg::OnWizardBack()
{
  UpdateData(TRUE);
  if (m_nPage == 0)
    return -1;
  return MoveTo(m_pSheet, m_nPage - 1);
}

BOOL CAutoCalibrateBladeResultDlg::OnWizardCancel()
{
  if (m_bSlope) {
    if (m_pGPS)
      m_pGPS->StopSlopeValveCalibration();
    if (m_pSheet)
      m_pSheet->m_bSlopeCancelled = true;
  } else {
    if (m_pGPS)
      m_pGPS->StopElevationValveCalibration();
    if (m_pSheet)
      m_pSheet->m_bElevationCancelled = true;
  }
  // The page stays open after a cancel, so the edits and link box are hidden and the labels
  // blanked, leaving the cancelled message.
  for (UINT id : {kResult1, kResult2, kResult3, kResult4, kLink})
    ShowItem(*this, id, false);
  for (UINT id : kLabels)
    SetDlgItemText(static_cast<int>(id), L"");
  PostWizardButtons(m_pSheet, kFinishButton);
  if (m_pSheet)
    m_pSheet->m_bSaveResults = false;
  SetDlgItemText(static_cast<int>(kMessageText), kCancelledText);
  return FALSE;
}

void CAutoCalibrateBladeResultDlg::UpdateIndicator()
{
  if (!m_bIndicatorVisible)
    return;
  const bool on = AutoControlOn(m_pGPS);
  m_indicator.SetValue(on ? L"ON" : L"OFF");
  // The indicator is redrawn only on a change. The stored state starts at -1, so the first tick
  // always counts as one.
  if (m_nIndicatorShown != (on ? 1 : 0))
    ShowIndicator(m_indicator, on);
  m_nIndicatorShown = on ? 1 : 0;
}

void CAutoCalibrateBladeResultDlg::OnTimer(UINT_PTR nIDEvent)
{
  if (nIDEvent == kResultTimer)
    UpdateIndicator();
}

void CAutoCalibrateBladeResultDlg::OnDestroy()
{
  KillTimer(kResultTimer);
  CWizardPage::OnDestroy();
}
