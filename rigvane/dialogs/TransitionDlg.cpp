/*
 * Shows the entry and exit transition values in edits and hands them back through public members,
 * which can be filled from a CPropulsion and returned to one with WriteTo. Shares and deviations
 * are multiplied by 100 on the way into the percent edits and pass through ShareOf on the way out,
 * so an untouched one does not lose its decimals. OnInitDialog sets the auto-adjust box before it
 * calls OnAutoAdjust, which reads the box to enable the deviation controls.
 */
#include "rigvane/dialogs/TransitionDlg.h"

#include "dovrel/propulsion/Propulsion.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/MessageMap.h"

#include <cwchar>

namespace {

constexpr UINT IDS_ENTRY_LENGTH = 13833, IDS_PERCENT_BEFORE = 13751, IDS_MAX_DEVIATION = 13640;
constexpr UINT IDS_EXIT_LENGTH = 13834, IDS_AUTO_ADJUST = 13120, IDS_TITLE = 14211;

// An id without a string resource yields an empty text and so a blank label.
CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// The share an OK leaves of one the dialog was given as `given`. The percent edit shows whole
// percent and reads that back once its text is saved or it has had the focus; a share still at
// what it shows was left alone, and keeps its fraction of a percent.
double ShareOf(const CPercentEdit& edit, double given)
{
  CString shown;
  shown.Format(L"%0.*f", 0, given * 100.0);
  // For a given 0.333 the edit starts at 33.3 and shows "33": reading back either returns 0.333
  // itself, while 40 returns 0.4. The exact comparison works because OnInitDialog forms the same
  // product, given * 100.0. Typing 33 by hand therefore also keeps 0.333.
  if (edit.m_value == given * 100.0 || edit.m_value == std::wcstod(shown.GetString(), nullptr))
    return given;
  return edit.m_value / 100.0;
}

} // namespace

BEGIN_MESSAGE_MAP(CTransitionDlg, VU21GenericDlg)
ON_BN_CLICKED(CTransitionDlg::kOk, &CTransitionDlg::OnOK)
ON_BN_CLICKED(CTransitionDlg::kCancel, &CTransitionDlg::OnCancel)
ON_BN_CLICKED(CTransitionDlg::kAutoAdjust, &CTransitionDlg::OnAutoAdjust)
END_MESSAGE_MAP()

CTransitionDlg::CTransitionDlg(double entryLength, double entryPercentBefore, double exitLength,
                               double exitPercentBefore, double entryMaxDeviation, double exitMaxDeviation,
                               bool autoAdjust, bool autoAdjustAllowed, CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_dEntryLength(entryLength),
      m_dEntryPercentBefore(entryPercentBefore), m_dEntryMaxDeviation(entryMaxDeviation),
      m_dExitLength(exitLength), m_dExitPercentBefore(exitPercentBefore),
      m_dExitMaxDeviation(exitMaxDeviation), m_bAutoAdjust(autoAdjust),
      m_bAutoAdjustAllowed(autoAdjustAllowed)
{
}

// Six doubles in a row are passed by position, so a swapped pair would still compile: entry length
// and ratio, exit length and ratio, then the two errors. Ratios and errors are taken over as
// fractions, unscaled.
CTransitionDlg::CTransitionDlg(const CPropulsion& p, CWnd* parent, UINT centreControlId)
    : CTransitionDlg(p.TransitionEntryMaxLength(), p.TransitionEntryRatio(), p.TransitionExitMaxLength(),
                     p.TransitionExitRatio(), p.TransitionEntryMaxError(), p.TransitionExitMaxError(),
                     p.IsTransitionAutoAdjustEnabled(), p.AllowTransitionAutoAdjust(), parent,
                     centreControlId)
{
}

// Reads the members and not the edits, so it gives the user's values only after OnOK has copied
// them; after a cancel it writes what the members held before.
void CTransitionDlg::WriteTo(CPropulsion& p) const
{
  p.SetTransitionEntryMaxLength(m_dEntryLength);
  p.SetTransitionEntryRatio(m_dEntryPercentBefore);
  p.SetTransitionExitMaxLength(m_dExitLength);
  p.SetTransitionExitRatio(m_dExitPercentBefore);
  p.SetTransitionEntryMaxError(m_dEntryMaxDeviation);
  p.SetTransitionExitMaxError(m_dExitMaxDeviation);
  p.SetTransitionAutoAdjustEnabled(m_bAutoAdjust);
}

void CTransitionDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  DDX_LengthControl(dx, kEntryLength, m_entryLength);
  DDX_LengthControl(dx, kExitLength, m_exitLength);
  DDX_PercentControl(dx, kEntryPercentBefore, m_entryPercentBefore);
  DDX_PercentControl(dx, kEntryMaxDeviation, m_entryMaxDeviation);
  DDX_PercentControl(dx, kExitPercentBefore, m_exitPercentBefore);
  DDX_PercentControl(dx, kExitMaxDeviation, m_exitMaxDeviation);
}

BOOL CTransitionDlg::OnInitDialog()
{
  // The list type is spelled out because the pointers are to different edit classes, from which a
  // bare braced list has no common type to deduce.
  for (CQuantityEdit* edit :
       std::initializer_list<CQuantityEdit*>{&m_entryLength, &m_exitLength, &m_entryPercentBefore,
                                             &m_entryMaxDeviation, &m_exitPercentBefore, &m_exitMaxDeviation})
    edit->SetUnits(CQuantityUnits::Instance());
  m_entryLength.m_value = m_dEntryLength;
  m_exitLength.m_value = m_dExitLength;
  m_entryPercentBefore.m_value = m_dEntryPercentBefore * 100.0;
  m_entryMaxDeviation.m_value = m_dEntryMaxDeviation * 100.0;
  m_exitPercentBefore.m_value = m_dExitPercentBefore * 100.0;
  m_exitMaxDeviation.m_value = m_dExitMaxDeviation * 100.0;
  VU21GenericDlg::OnInitDialog();

  SetDlgItemText(kEntryLengthLabel, Text(IDS_ENTRY_LENGTH));
  SetDlgItemText(kEntryPercentBeforeLabel, Text(IDS_PERCENT_BEFORE));
  SetDlgItemText(kEntryMaxDeviationLabel, Text(IDS_MAX_DEVIATION));
  SetDlgItemText(kExitLengthLabel, Text(IDS_EXIT_LENGTH));
  SetDlgItemText(kExitPercentBeforeLabel, Text(IDS_PERCENT_BEFORE));
  SetDlgItemText(kExitMaxDeviationLabel, Text(IDS_MAX_DEVIATION));
  SetDlgItemText(kAutoAdjust, Text(IDS_AUTO_ADJUST));
  CString title = Text(IDS_TITLE);
  SetTitle(kTitle, title);
  SetOKCancelButtons(kOk, kCancel);

  // The box gets its state here, before OnAutoAdjust below reads it. m_bAutoAdjustAllowed only
  // locks the box: a ticked box that may not be changed stays ticked and keeps the deviations
  // enabled.
  CheckDlgButton(kAutoAdjust, m_bAutoAdjust ? BST_CHECKED : BST_UNCHECKED);
  UpdateData(FALSE);
  if (CWnd* box = GetDlgItem(kAutoAdjust))
    box->EnableWindow(m_bAutoAdjustAllowed);
  OnAutoAdjust();

  // Percent-only mode leaves the exit length, its percentage and their labels. The hidden edits
  // keep their values, and OnOK still reads them.
  const int show = m_bPercentOnly ? SW_HIDE : SW_SHOW;
  for (UINT id :
       {kAutoAdjust, kEntryLength, kEntryPercentBefore, kEntryMaxDeviation, kExitMaxDeviation,
        kEntryLengthLabel, kEntryPercentBeforeLabel, kEntryMaxDeviationLabel, kExitMaxDeviationLabel})
    if (CWnd* item = GetDlgItem(id))
      item->ShowWindow(show);
  if (m_bPercentOnly)
    SetDlgItemText(kExitPercentBeforeLabel, L"Percent");
  return TRUE;
}

void CTransitionDlg::OnAutoAdjust()
{
  const bool on = IsDlgButtonChecked(kAutoAdjust) == BST_CHECKED;
  for (UINT id : {kEntryMaxDeviation, kExitMaxDeviation, kEntryMaxDeviationLabel, kExitMaxDeviationLabel})
    if (CWnd* item = GetDlgItem(id))
      item->EnableWindow(on);
}

void CTransitionDlg::OnOK()
{
  UpdateData(TRUE);
  m_bAutoAdjust = IsDlgButtonChecked(kAutoAdjust) == BST_CHECKED;
  m_dEntryLength = m_entryLength.m_value;
  m_dExitLength = m_exitLength.m_value;
  // The second argument is still the fraction the dialog was opened with; ShareOf needs it before
  // the assignment replaces it.
  m_dEntryPercentBefore = ShareOf(m_entryPercentBefore, m_dEntryPercentBefore);
  m_dEntryMaxDeviation = ShareOf(m_entryMaxDeviation, m_dEntryMaxDeviation);
  m_dExitPercentBefore = ShareOf(m_exitPercentBefore, m_dExitPercentBefore);
  m_dExitMaxDeviation = ShareOf(m_exitMaxDeviation, m_dExitMaxDeviation);
  EndDialog(IDOK);
}

void CTransitionDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}
