/*
 * Collects three blade-to-surface distances on wizard pages and decides from them whether the
 * receiver's blade offsets 1 to 4 stay or are cleared. A distance page loads its slot of the
 * sheet's array when shown and writes it back on Next or Back, so the array carries the values
 * from page to page. The completed page reads the array when it becomes active and keeps its
 * decision in a flag. Yes, No and Finish act on that flag, so the decision has to come before
 * them.
 */
#include "rigvane/dozers/MastlessPitchPages.h"

#include "dovrel/gnss/GPS.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "platform/gui/PropSheet.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/dozers/MastlessCalibrationWizard.h"

#include <cmath>
#include <utility>

namespace {

using mastless_cal::kUnset;
using mastless_cal::Text;

constexpr COLORREF kDefault = static_cast<COLORREF>(-1);

// Raises a button in the z-order so that the template's controls do not cover it. The flags keep
// position, size and activation as they are, so the zero coordinates have no effect.
void ToTop(CWnd* window)
{
  if (window && window->GetSafeHwnd())
    window->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

} // namespace

// ---- the distance pages ----

BEGIN_MESSAGE_MAP(CMastlessPitchCompensationDlg, CMastlessCalibrationPage)
ON_BN_CLICKED(CMastlessPitchCompensationDlg::kUp, &CMastlessPitchCompensationDlg::OnUp)
ON_BN_CLICKED(CMastlessPitchCompensationDlg::kDown, &CMastlessPitchCompensationDlg::OnDown)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMastlessPitchCompensationDlg::CMastlessPitchCompensationDlg(CString title, CString text, CString secondText,
                                                             UINT bitmapId, int index, bool last)
    : CMastlessCalibrationPage(IDD, std::move(title), std::move(text), bitmapId, index, last, kTextPoints),
      m_strSecondText(std::move(secondText))
{
  m_distance.m_value = kUnset;
}

CMastlessPitchCompensationDlg::~CMastlessPitchCompensationDlg()
{
  DeleteArrows();
}

// Called before the buttons are created, when the window is destroyed and from the destructor.
// Deleting null does nothing, so resetting the pointers lets these calls follow one another
// without a double delete.
void CMastlessPitchCompensationDlg::DeleteArrows()
{
  delete m_pUp;
  m_pUp = nullptr;
  delete m_pDown;
  m_pDown = nullptr;
}

void CMastlessPitchCompensationDlg::DoDataExchange(CDataExchange* pDX)
{
  CMastlessCalibrationPage::DoDataExchange(pDX);
  DDX_VerticalDistanceControl(pDX, static_cast<int>(kDistance), m_distance);
}

BOOL CMastlessPitchCompensationDlg::OnInitDialog()
{
  CMastlessCalibrationPage::OnInitDialog();
  SetDlgItemText(static_cast<int>(kLabel), Text(kLabelText));
  InitTitleAndText();
  DeleteArrows();
  m_pUp = new VU21BitmapButton(this, kUp, L"SPININC", nullptr, false);
  m_pDown = new VU21BitmapButton(this, kDown, L"SPINDEC", nullptr, false);
  ToTop(m_pUp);
  ToTop(m_pDown);
  InitPicture();
  return TRUE;
}

double* CMastlessPitchCompensationDlg::SheetDistance()
{
  // Indices 0, 1 and 2 have a slot in the sheet. For another index, or without a sheet, callers
  // get null and skip the load or store.
  if (!m_pWizard || m_index < 0 || m_index >= static_cast<int>(m_pWizard->m_dPitchDistance.size()))
    return nullptr;
  return &m_pWizard->m_dPitchDistance[static_cast<size_t>(m_index)];
}

BOOL CMastlessPitchCompensationDlg::OnSetActive()
{
  const BOOL shown = CMastlessCalibrationPage::OnSetActive();
  PostWizardButtons();
  // The stored distance must be in the member before UpdateData(FALSE) copies it to the control.
  if (const double* distance = SheetDistance())
    m_distance.m_value = *distance;
  UpdateData(FALSE);
  return shown;
}

BOOL CMastlessPitchCompensationDlg::OnKillActive()
{
  UpdateData(TRUE);
  return CMastlessCalibrationPage::OnKillActive();
}

void CMastlessPitchCompensationDlg::Step(double delta)
{
  // What the operator typed counts from where it stands.
  UpdateData(TRUE);
  // An empty edit steps from 0, so a first press of Up gives 0.01 and a first press of Down gives
  // -0.01. A distance of 1.25 becomes 1.26 or 1.24.
  const double from = m_distance.m_value == kUnset ? 0.0 : m_distance.m_value;
  m_distance.m_value = from + delta;
  if (m_distance.GetSafeHwnd())
    m_distance.Refresh();
  UpdateData(FALSE);
}

void CMastlessPitchCompensationDlg::OnUp()
{
  Step(kStep);
}

void CMastlessPitchCompensationDlg::OnDown()
{
  Step(-kStep);
}

LRESULT CMastlessPitchCompensationDlg::OnWizardNext()
{
  UpdateData(TRUE);
  // An empty distance blocks Next: returning -1 keeps the wizard on this page, and the sheet's
  // slot is not written.
  if (m_distance.m_value == kUnset) {
    V21MessageBoxB(CMastlessPitchCompCompletedDlg::kCaption, kNullValue, MB_ICONSTOP, this);
    return -1;
  }
  if (double* distance = SheetDistance())
    *distance = m_distance.m_value;
  return MoveNext();
}

LRESULT CMastlessPitchCompensationDlg::OnWizardBack()
{
  UpdateData(TRUE);
  // Kept as it is, an empty distance too, so that the completed page sees what is missing.
  if (double* distance = SheetDistance())
    *distance = m_distance.m_value;
  return MoveBack();
}

void CMastlessPitchCompensationDlg::OnDestroy()
{
  // The buttons go while their parent window still exists, ahead of the base class's handling.
  DeleteArrows();
  CMastlessCalibrationPage::OnDestroy();
}

// ---- the completed page ----

const wchar_t* const CMastlessPitchCompCompletedDlg::kTitle = L"Pitch Compensation Completed";

BEGIN_MESSAGE_MAP(CMastlessPitchCompCompletedDlg, CMastlessCalibrationPage)
ON_BN_CLICKED(CMastlessPitchCompCompletedDlg::kYes, &CMastlessPitchCompCompletedDlg::OnYes)
ON_BN_CLICKED(CMastlessPitchCompCompletedDlg::kNo, &CMastlessPitchCompCompletedDlg::OnNo)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMastlessPitchCompCompletedDlg::CMastlessPitchCompCompletedDlg(CGPS* receiver, int index, bool last)
    : CMastlessCalibrationPage(IDD, kTitle, CString(), 0, index, last), m_pGPS(receiver)
{
}

CMastlessPitchCompCompletedDlg::~CMastlessPitchCompCompletedDlg()
{
  DeleteAnswers();
}

void CMastlessPitchCompCompletedDlg::DeleteAnswers()
{
  delete m_pYes;
  m_pYes = nullptr;
  delete m_pNo;
  m_pNo = nullptr;
}

std::optional<bool> CMastlessPitchCompCompletedDlg::NeededFor(const std::array<double, 3>& distances)
{
  for (double distance : distances)
    if (distance == kUnset)
      return std::nullopt;
  // Compares the pairs 0-1, 0-2 and 1-2, because close neighbours do not make the outer two agree:
  // 1.000, 1.006 and 1.012 differ by 0.006 at each step but by 0.012 overall, which gives true.
  // The negated test also makes a NaN difference count as needing compensation.
  for (size_t i = 0; i < distances.size(); ++i)
    for (size_t j = i + 1; j < distances.size(); ++j)
      if (!(std::fabs(distances[i] - distances[j]) < kAgreement))
        return true;
  return false;
}

DWORD CMastlessPitchCompCompletedDlg::WizardButtons() const
{
  // Automatic mode takes precedence over the page's position. A last page in manual mode gets Back
  // without Finish, since clearing there goes through Yes or No.
  if (m_bAutomatic)
    return PSWIZB_FINISH;
  if (m_last)
    return PSWIZB_BACK;
  return WizardButtonsFor(m_index, m_last);
}

BOOL CMastlessPitchCompCompletedDlg::OnInitDialog()
{
  CMastlessCalibrationPage::OnInitDialog();
  InitTitleAndText();
  DeleteAnswers();
  m_pYes = new VU21BitmapButton(this, kYes, Text(kYesText), kDefault, kDefault, kDefault, nullptr, kDefault, 0, false);
  m_pNo = new VU21BitmapButton(this, kNo, Text(kNoText), kDefault, kDefault, kDefault, nullptr, kDefault, 0, false);
  ToTop(m_pYes);
  ToTop(m_pNo);
  if (m_bAutomatic) {
    m_pYes->ShowWindow(SW_HIDE);
    m_pNo->ShowWindow(SW_HIDE);
  }
  return TRUE;
}

BOOL CMastlessPitchCompCompletedDlg::OnSetActive()
{
  const BOOL shown = CMastlessCalibrationPage::OnSetActive();
  implcal::PostWizardButtons(m_pWizard, WizardButtons());
  Decide();
  return shown;
}

// Made anew each time the page is shown; a missing distance keeps what was decided before.
void CMastlessPitchCompCompletedDlg::Decide()
{
  if (!m_pWizard)
    return;
  const std::optional<bool> needed = NeededFor(m_pWizard->m_dPitchDistance);
  // The flag starts as true, so if a full set of distances has never been seen, Finish in
  // automatic mode clears nothing.
  if (!needed)
    return;
  m_bCompensationNeeded = *needed;
  UINT text = 0;
  if (m_bAutomatic)
    text = m_bCompensationNeeded ? kNecessaryAutomatic : kNotNecessaryAutomatic;
  else
    text = m_bCompensationNeeded ? kNecessary : kNotNecessary;
  SetDlgItemText(static_cast<int>(kInstruction), Text(text));
}

void CMastlessPitchCompCompletedDlg::ConfirmAndClear()
{
  // Both callers have checked m_pGPS, which is used here without a test of its own. An answer
  // other than Yes leaves the offsets alone.
  if (V21MessageBoxB(kCaption, kClearQuestion, kClearStyle, this) == IDYES)
    m_pGPS->ResetMaxBladeOffsets1to4();
}

void CMastlessPitchCompCompletedDlg::OnYes()
{
  // Yes accepts the recommendation on the page. When compensation was found necessary, accepting
  // means keeping the offsets, so nothing is done.
  if (m_pGPS && !m_bCompensationNeeded)
    ConfirmAndClear();
}

void CMastlessPitchCompCompletedDlg::OnNo()
{
  // No rejects the recommendation, so the flag is tested the other way round from OnYes: refusing
  // necessary compensation is what clears the offsets.
  if (m_pGPS && m_bCompensationNeeded)
    ConfirmAndClear();
}

BOOL CMastlessPitchCompCompletedDlg::OnWizardFinish()
{
  UpdateData(TRUE);
  if (m_bAutomatic && m_pGPS && !m_bCompensationNeeded)
    m_pGPS->ResetMaxBladeOffsets1to4();
  return TRUE;
}

LRESULT CMastlessPitchCompCompletedDlg::OnWizardBack()
{
  UpdateData(TRUE);
  return MoveBack();
}

void CMastlessPitchCompCompletedDlg::OnDestroy()
{
  DeleteAnswers();
  CMastlessCalibrationPage::OnDestroy();
}
