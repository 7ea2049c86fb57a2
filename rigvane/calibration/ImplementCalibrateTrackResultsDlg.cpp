/*
 * Shows the track offsets in four fixed rows and converts between the sheet's signed values and
 * the positive distances the labels describe. Activation calculates, picks the layout from the
 * arrangement flags and then loads the rows; the order matters because the layout decides the sign
 * of row three. OnDestroy writes the rows back with the same flags, so these must not change in
 * between. Row four can stand for track 4 or track 2.
 */
#include "rigvane/calibration/ImplementCalibrateTrackResultsDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/calibration/ImplementCalibrateIds.h"
#include "rigvane/calibration/ImplementCalibratePageSupport.h"
#include "rigvane/calibration/ImplementCalibrateWizard.h"

namespace ids = implcal_ids;

namespace {

// Negated, an unset value would become a tiny number that shows as 0 and reads as set.
double Negated(double value)
{
  return value == GEO_UNSET ? GEO_UNSET : -value;
}

} // namespace

BEGIN_MESSAGE_MAP(CImplementCalibrateTrackResultsDlg, CWizardPage)
ON_BN_CLICKED(ids::kReset, &CImplementCalibrateTrackResultsDlg::OnReset)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CImplementCalibrateTrackResultsDlg::CImplementCalibrateTrackResultsDlg(int bitmapId, int pageIndex)
    : CWizardPage(ids::kTrackResultsPage, nullptr), m_bitmapId(bitmapId), m_pageIndex(pageIndex)
{
}

CImplementCalibrateTrackResultsDlg::~CImplementCalibrateTrackResultsDlg()
{
  delete m_reset;
}

// Hidden rows are exchanged too; showing or hiding a row does not affect its value.
void CImplementCalibrateTrackResultsDlg::DoDataExchange(CDataExchange* pDX)
{
  CWizardPage::DoDataExchange(pDX);
  for (int row = 0; row < 4; ++row) {
    DDX_LengthControl(pDX, ids::kTrackRows[row].ahead, m_ahead[row]);
    DDX_LengthControl(pDX, ids::kTrackRows[row].side, m_side[row]);
  }
}

BOOL CImplementCalibrateTrackResultsDlg::OnInitDialog()
{
  // As the base call below already displays the edits, they must have their units by then.
  for (int row = 0; row < 4; ++row) {
    m_ahead[row].SetUnits(CQuantityUnits::Instance());
    m_side[row].SetUnits(CQuantityUnits::Instance());
  }
  CWizardPage::OnInitDialog();
  implcal::SetSheetTitle(m_sheet, L"Track Calibration Result");
  ResetLabels();
  SetDlgItemText(ids::kTrackRows[0].aheadLabel, CString(L"1:") + L"Ahead");
  SetDlgItemText(ids::kTrackRows[1].aheadLabel, CString(L"2:") + L"Ahead");
  SetDlgItemText(ids::kTrackRows[2].aheadLabel, CString(L"3:") + L"Behind");
  SetDlgItemText(ids::kTrackRows[3].aheadLabel, CString(L"4:") + L"Behind");
  m_reset =
      new VU21BitmapButton(this, ids::kReset, L"Reset", static_cast<COLORREF>(-1), static_cast<COLORREF>(-1),
                           static_cast<COLORREF>(-1), nullptr, static_cast<COLORREF>(-1), 0, false);
  UpdateData(FALSE);
  return TRUE;
}

// Undoes the side captions a former ApplyLayout changed, such as "3: Right". The ahead captions
// are not restored here; the layouts that show row four set its caption themselves.
void CImplementCalibrateTrackResultsDlg::ResetLabels()
{
  SetDlgItemText(ids::kTrackRows[0].sideLabel, L"1: Left");
  SetDlgItemText(ids::kTrackRows[1].sideLabel, L"2: Right");
  SetDlgItemText(ids::kTrackRows[2].sideLabel, L"3: Left");
  SetDlgItemText(ids::kTrackRows[3].sideLabel, L"4: Right");
}

// Controls missing from the dialog are skipped.
void CImplementCalibrateTrackResultsDlg::ShowRow(int row, bool show)
{
  const ids::TrackRowIds& r = ids::kTrackRows[row];
  for (UINT id : {r.ahead, r.side, r.aheadLabel, r.sideLabel})
    if (CWnd* control = GetDlgItem(static_cast<int>(id)))
      control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// The flags are tested in order and the first match wins: m_trackTwoAtRear hides row two and shows
// track 2 in row four, even if m_thirdTrackRight is also set. With no flag set only the first two
// rows show. m_fourTracks starts out true, so it matters only when the earlier two are false.
void CImplementCalibrateTrackResultsDlg::ApplyLayout()
{
  const ids::TrackRowIds& fourth = ids::kTrackRows[3];
  bool shown[4] = {true, true, false, false};
  if (m_trackTwoAtRear) {
    SetDlgItemText(fourth.aheadLabel, CString(L"2:") + L"Behind");
    SetDlgItemText(fourth.sideLabel, CString(L"2:") + L"Right");
    shown[1] = false;
    shown[2] = shown[3] = true;
  } else if (m_thirdTrackRight) {
    SetDlgItemText(ids::kTrackRows[2].sideLabel, L"3: Right");
    // LoadRows and WriteRows read this to decide the sign of row three, so the layout has to be
    // applied before either runs.
    m_thirdSideIsRight = true;
    SetDlgItemText(fourth.aheadLabel, CString(L"4:") + L"Behind");
    SetDlgItemText(fourth.sideLabel, CString(L"4:") + L"Right");
    shown[2] = true;
  } else if (m_threeTracks || m_fourTracks) {
    SetDlgItemText(fourth.aheadLabel, CString(L"4:") + L"Behind");
    SetDlgItemText(fourth.sideLabel, CString(L"4:") + L"Right");
    shown[2] = shown[3] = true;
  }
  for (int row = 0; row < 4; ++row)
    ShowRow(row, shown[row]);
}

void CImplementCalibrateTrackResultsDlg::LoadRows()
{
  const ImplementOffsets& t1 = m_sheet->m_offsets[implcal_Track1Offset];
  const ImplementOffsets& t2 = m_sheet->m_offsets[implcal_Track2Offset];
  const ImplementOffsets& t3 = m_sheet->m_offsets[implcal_Track3Offset];
  const ImplementOffsets& t4 = m_sheet->m_offsets[implcal_Track4Offset];
  m_ahead[0].m_value = t1.ahead;
  m_side[0].m_value = Negated(t1.right);
  m_ahead[1].m_value = t2.ahead;
  m_side[1].m_value = t2.right;
  m_ahead[2].m_value = Negated(t3.ahead);
  m_side[2].m_value = m_thirdSideIsRight ? t3.right : Negated(t3.right);
  // With m_thirdTrackRight track 2 is loaded into rows two and four alike; the layout shows just
  // one of them.
  const ImplementOffsets& fourth = m_thirdTrackRight ? t2 : t4;
  m_ahead[3].m_value = Negated(fourth.ahead);
  m_side[3].m_value = fourth.right;
}

// Reverses LoadRows, so an untouched value passes two negations and returns with its own sign. A
// sign changed in one method must be changed in the other.
void CImplementCalibrateTrackResultsDlg::WriteRows()
{
  ImplementOffsets& t1 = m_sheet->m_offsets[implcal_Track1Offset];
  ImplementOffsets& t2 = m_sheet->m_offsets[implcal_Track2Offset];
  ImplementOffsets& t3 = m_sheet->m_offsets[implcal_Track3Offset];
  ImplementOffsets& t4 = m_sheet->m_offsets[implcal_Track4Offset];
  t1.ahead = m_ahead[0].m_value;
  t1.right = Negated(m_side[0].m_value);
  t3.ahead = Negated(m_ahead[2].m_value);
  t3.right = m_thirdSideIsRight ? m_side[2].m_value : Negated(m_side[2].m_value);
  // Here rows and tracks match one to one, hidden rows included.
  if (!m_thirdTrackRight) {
    t2.ahead = m_ahead[1].m_value;
    t2.right = m_side[1].m_value;
    t4.ahead = Negated(m_ahead[3].m_value);
    t4.right = m_side[3].m_value;
  } else if (m_trackTwoAtRear) {
    // Track 2 is read from the visible row four: 2.5 under Behind is stored as an ahead of -2.5.
    // Track 4's slot is left alone, as row four did not come from it.
    t2.ahead = Negated(m_ahead[3].m_value);
    t2.right = m_side[3].m_value;
  } else {
    // Row four also holds a copy of track 2 but is hidden, so the visible row two counts.
    t2.ahead = m_ahead[1].m_value;
    t2.right = m_side[1].m_value;
  }
}

BOOL CImplementCalibrateTrackResultsDlg::OnSetActive()
{
  implcal::PostWizardButtons(m_sheet, PSWIZB_BACK | PSWIZB_NEXT);
  ResetLabels();
  // ApplyLayout only ever sets this flag, so it must be cleared first or a former layout's sign
  // would persist.
  m_thirdSideIsRight = false;
  if (m_sheet) {
    m_sheet->Calculate();
    ApplyLayout();
    LoadRows();
  }
  UpdateData(FALSE);
  return CWizardPage::OnSetActive();
}

// Leaves the layout and its flag from the last activation in place and replaces typed values with
// the sheet's.
void CImplementCalibrateTrackResultsDlg::OnReset()
{
  if (!m_sheet)
    return;
  m_sheet->Calculate();
  LoadRows();
  UpdateData(FALSE);
}

BOOL CImplementCalibrateTrackResultsDlg::OnKillActive()
{
  UpdateData(FALSE);
  return CWizardPage::OnKillActive();
}

LRESULT CImplementCalibrateTrackResultsDlg::OnWizardBack()
{
  // Brings the typed text into the edits' values, from which WriteRows later reads.
  UpdateData(TRUE);
  return implcal::GoBack(m_sheet, m_pageIndex);
}

LRESULT CImplementCalibrateTrackResultsDlg::OnWizardNext()
{
  return implcal::GoNext(m_sheet, m_pageIndex);
}

void CImplementCalibrateTrackResultsDlg::OnDestroy()
{
  // Has to happen while the edits' values are still there; the controls themselves are not read
  // again.
  if (m_sheet)
    WriteRows();
  delete m_reset;
  m_reset = nullptr;
  CWizardPage::OnDestroy();
}
