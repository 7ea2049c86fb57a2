/*
 * Edits one audible-guidance record through m_record, the page's working copy. OnSetActive reloads
 * it, ShowRecord spreads it over the controls' members in display units, and UpdateData draws
 * them; on leaving, TakeControls converts back and OnKillActive stores the result. The per-band
 * arrays are all indexed by Band, so control ids, edits and record fields must keep the order
 * above, on, below. Next refuses a band with a chosen tone and an empty field, while the test
 * buttons play what the controls hold without touching the record.
 */
#include "rigvane/setup/AudibleGuidanceDlg.h"

#include "pemrin/AudibleGuidance.h"
#include "pemrin/AudioReporter.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "zentha/GeoTypes.h"

#include <cmath>
#include <memory>

namespace audible_page {

constexpr UINT kSheetTitle = 14078;          // "Audible Guidance"
constexpr UINT kNone = 13707;                // "None"
constexpr UINT kNullValueNotAllowed = 13713; // "Null value not allowed"
constexpr UINT kToneLabel = 14821;           // "Tone :" (labels 14821-14823)
constexpr UINT kOnLabel = 14824;             // "On(s):" (labels 14824-14826)
constexpr UINT kOffLabel = 14827;            // "Off(s):" (labels 14827-14829)
constexpr int kTones = 8;
constexpr int kSecondsDecimals = 1;
// The on-grade band is not shown: it is always written as this.
constexpr double kOnGradeLimit = 0.1;
constexpr const wchar_t* kTestBitmap = L"AGENABLED";

// Milliseconds of a seconds value: its size, truncated.
DWORD Milliseconds(double seconds) { return static_cast<DWORD>(std::fabs(seconds) * 1000.0); }

// What a real edit with `decimals` shows for `value`.
CString Shown(double value, int decimals)
{
  CString text;
  // An unset value gives the empty string, so an edit left empty matches it in ExchangeSeconds.
  if (value != GEO_UNSET)
    text.Format(L"%0.*f", decimals, value);
  return text;
}

} // namespace audible_page

using namespace audible_page;

BEGIN_MESSAGE_MAP(CAudibleGuidanceDlg, CRigvanePage)
  ON_BN_CLICKED(CAudibleGuidanceDlg::kTestButton[CAudibleGuidanceDlg::Above], &CAudibleGuidanceDlg::OnTestAbove)
  ON_BN_CLICKED(CAudibleGuidanceDlg::kTestButton[CAudibleGuidanceDlg::OnGrade], &CAudibleGuidanceDlg::OnTestOnGrade)
  ON_BN_CLICKED(CAudibleGuidanceDlg::kTestButton[CAudibleGuidanceDlg::Below], &CAudibleGuidanceDlg::OnTestBelow)
  ON_WM_PAINT()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CAudibleGuidanceDlg::CAudibleGuidanceDlg() : CRigvanePage(IDD) {}

// Defined here because the header only forward-declares VU21BitmapButton, and destroying the
// unique_ptr members needs the complete type.
CAudibleGuidanceDlg::~CAudibleGuidanceDlg() = default;

// On saving, the edit's text is compared with what the old value would show; if they match, the
// old value is put back. So 0.34 s, shown as 0.3, returns as 0.34 and is stored as 340 ms, not
// 300.
void CAudibleGuidanceDlg::ExchangeSeconds(CDataExchange* dx, UINT id, CRealEdit& edit)
{
  if (!dx->m_bSaveAndValidate) {
    DDX_RealControl(dx, static_cast<int>(id), edit);
    return;
  }
  // Taken before the exchange below, which overwrites m_value with the rounded number.
  const double before = edit.m_value;
  CString text;
  GetDlgItemText(static_cast<int>(id), text);
  DDX_RealControl(dx, static_cast<int>(id), edit);
  // Re-reading the one-decimal display would cut 250 ms to 200 on a mere pass through the page.
  if (text == Shown(before, kSecondsDecimals))
    edit.m_value = before;
}

void CAudibleGuidanceDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  for (int b = 0; b < kBands; ++b) {
    DDX_V21ComboControl(dx, static_cast<int>(kToneCombo[b]), m_tones[b]);
    ExchangeSeconds(dx, kOnEdit[b], m_onTimes[b]);
    ExchangeSeconds(dx, kOffEdit[b], m_offTimes[b]);
  }
  DDX_LengthControl(dx, kAboveFrom, m_aboveFrom);
  DDX_LengthControl(dx, kAboveTo, m_aboveTo);
  DDX_LengthControl(dx, kBelowFrom, m_belowFrom);
  DDX_LengthControl(dx, kBelowTo, m_belowTo);
  DDX_PercentControl(dx, kVolume, m_volume);
}

BOOL CAudibleGuidanceDlg::OnInitDialog()
{
  // Units and precision are set before the base call because MFC's dialog initialisation runs a
  // first UpdateData(FALSE), which already formats the edits.
  CQuantityUnits* units = CQuantityUnits::Instance();
  for (int b = 0; b < kBands; ++b) {
    m_onTimes[b].SetPrecision(kSecondsDecimals);
    m_offTimes[b].SetPrecision(kSecondsDecimals);
    m_onTimes[b].SetUnits(units);
    m_offTimes[b].SetUnits(units);
    m_tones[b].SetUnits(units);
  }
  for (CLengthEdit* edit : {&m_aboveFrom, &m_aboveTo, &m_belowFrom, &m_belowTo})
    edit->SetUnits(units);
  m_volume.SetUnits(units);
  CRigvanePage::OnInitDialog();
  gnss_page::SetLabels(*this, {{14121, 14121}, {14511, 14511}, {14163, 14163}, {14831, 14831}, {14830, 14830},
                               {14793, 14793}});
  // The three labels of a kind share one text: for b = 2, control 14823 gets string 14821.
  for (int b = 0; b < kBands; ++b)
    gnss_page::SetLabels(*this, {{kToneLabel + b, kToneLabel}, {kOnLabel + b, kOnLabel}, {kOffLabel + b, kOffLabel}});
  gnss_page::SetSheetTitle(*this, kSheetTitle);
  const CString none = gnss_page::Text(kNone);
  for (VU21ComboBox& combo : m_tones) {
    // "None" must be entry 0 and tone n entry n: ShowRecord, TakeControls and PlayTest use the
    // list index itself as the tone number.
    combo.AddString(none, 0, 0);
    for (int tone = 1; tone <= kTones; ++tone) {
      CString number;
      number.Format(L"%d", tone);
      combo.AddString(number, 0, static_cast<DWORD>(tone));
    }
  }
  for (int b = 0; b < kBands; ++b) {
    m_testButtons[b] = std::make_unique<VU21BitmapButton>(this, kTestButton[b], kTestBitmap, kTestBitmap, false);
    // The two flags make this a change of stacking order only; the four zeros are ignored.
    m_testButtons[b]->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  // The volume controls are hidden but still exist, since DoDataExchange goes on exchanging
  // kVolume.
  for (UINT id : {kVolumeLabel, kVolume})
    if (CWnd* control = GetDlgItem(static_cast<int>(id)))
      control->ShowWindow(SW_HIDE);
  return TRUE;
}

// Selects the tones directly in the combos but only fills the edits' members, so the caller must
// follow with UpdateData(FALSE).
void CAudibleGuidanceDlg::ShowRecord()
{
  const XMLAudibleGuidance& r = m_record;
  const DWORD tones[kBands] = {r.AboveGradeTone, r.OnGradeTone, r.BelowGradeTone};
  const DWORD on[kBands] = {r.AboveGradeToneOn, r.OnGradeToneOn, r.BelowGradeToneOn};
  const DWORD off[kBands] = {r.AboveGradeToneOff, r.OnGradeToneOff, r.BelowGradeToneOff};
  for (int b = 0; b < kBands; ++b) {
    // A tone beyond the list (a newer file's) shows no selection.
    m_tones[b].SetCurSel(tones[b] <= static_cast<DWORD>(kTones) ? static_cast<int>(tones[b]) : -1);
    // Stored milliseconds become seconds: 1500 shows as 1.5.
    m_onTimes[b].m_value = on[b] / 1000.0;
    m_offTimes[b].m_value = off[b] / 1000.0;
  }
  m_aboveFrom.m_value = r.AboveGradeFrom;
  m_aboveTo.m_value = r.AboveGradeTo;
  m_belowFrom.m_value = r.BelowGradeFrom;
  m_belowTo.m_value = r.BelowGradeTo;
  // The record holds a fraction, the edit a percentage: 0.8 becomes 80.
  m_volume.m_value = r.MasterVolume * 100.0;
}

BOOL CAudibleGuidanceDlg::OnSetActive()
{
  // Starting from a fresh record keeps values of an earlier activation from showing when the file
  // has no record.
  m_record = XMLAudibleGuidance();
  if (m_xml)
    m_xml->ExtractRecord(m_record, 0);
  ShowRecord();
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

// Starts from m_record as last read, so fields without a control here keep their values when the
// whole record is written.
void CAudibleGuidanceDlg::TakeControls()
{
  UpdateData(TRUE);
  XMLAudibleGuidance& r = m_record;
  // A tone beyond the list shows no selection and is kept as read until the user chooses one.
  DWORD tones[kBands] = {r.AboveGradeTone, r.OnGradeTone, r.BelowGradeTone};
  for (int b = 0; b < kBands; ++b)
    if (const int selected = m_tones[b].GetCurSel(); selected >= 0)
      tones[b] = static_cast<DWORD>(selected);
  r.AboveGradeTone = tones[Above];
  r.OnGradeTone = tones[OnGrade];
  r.BelowGradeTone = tones[Below];
  // The sign is dropped and fractions of a millisecond are cut: -1.5 s is stored as 1500.
  r.AboveGradeToneOn = Milliseconds(m_onTimes[Above].m_value);
  r.OnGradeToneOn = Milliseconds(m_onTimes[OnGrade].m_value);
  r.BelowGradeToneOn = Milliseconds(m_onTimes[Below].m_value);
  r.AboveGradeToneOff = Milliseconds(m_offTimes[Above].m_value);
  r.OnGradeToneOff = Milliseconds(m_offTimes[OnGrade].m_value);
  r.BelowGradeToneOff = Milliseconds(m_offTimes[Below].m_value);
  // Stored as a size, so an entry of -0.05 becomes 0.05.
  r.AboveGradeFrom = std::fabs(m_aboveFrom.m_value);
  r.AboveGradeTo = m_aboveTo.m_value; // a negative entry stays negative
  r.BelowGradeFrom = std::fabs(m_belowFrom.m_value);
  r.BelowGradeTo = std::fabs(m_belowTo.m_value);
  r.OnGradeFrom = kOnGradeLimit;
  r.OnGradeTo = kOnGradeLimit;
  // Enabled and MasterVolume stay as read.
}

BOOL CAudibleGuidanceDlg::OnKillActive()
{
  TakeControls();
  if (m_xml)
    m_xml->ModifyRecord(m_record, true, 0);
  return CRigvanePage::OnKillActive();
}

// Judges the members, so the caller must run UpdateData(TRUE) first. The on-grade band has no
// range edits and is complete once both times are set.
bool CAudibleGuidanceDlg::BandIncomplete(Band band) const
{
  auto empty = [](double value) { return value == GEO_UNSET; };
  if (empty(m_onTimes[band].m_value) || empty(m_offTimes[band].m_value))
    return true;
  if (band == Above)
    return empty(m_aboveFrom.m_value) || empty(m_aboveTo.m_value);
  if (band == Below)
    return empty(m_belowFrom.m_value) || empty(m_belowTo.m_value);
  return false;
}

LRESULT CAudibleGuidanceDlg::OnWizardNext()
{
  UpdateData(TRUE);
  // A band with no tone (entry 0) or no selection (-1) may have empty fields. The first incomplete
  // band gives the message, and returning -1 keeps the wizard on this page.
  for (Band band : {Above, OnGrade, Below})
    if (m_tones[band].GetCurSel() > 0 && BandIncomplete(band)) {
      V21MessageBoxB(0, kNullValueNotAllowed, MB_ICONERROR, this);
      return -1;
    }
  return CRigvanePage::OnWizardNext();
}


// Plays the values now in the controls, so a setting can be heard before it is stored. No tone, no
// selection or an empty time plays nothing.
void CAudibleGuidanceDlg::PlayTest(Band band)
{
  UpdateData(TRUE);
  const int tone = m_tones[band].GetCurSel();
  const double on = m_onTimes[band].m_value;
  const double off = m_offTimes[band].m_value;
  if (tone <= 0 || on == GEO_UNSET || off == GEO_UNSET)
    return;
  CAudioReporter* reporter = CAudioReporter::Instance();
  // Either pointer may be null; the button then does nothing.
  CAudibleGuidance* guidance = reporter ? reporter->AudibleGuidance() : nullptr;
  if (guidance)
    guidance->PlayTestTone(static_cast<uint32_t>(tone), Milliseconds(on), Milliseconds(off), kTestRepetitions);
}

void CAudibleGuidanceDlg::OnTestAbove() { PlayTest(Above); }

void CAudibleGuidanceDlg::OnTestOnGrade() { PlayTest(OnGrade); }

void CAudibleGuidanceDlg::OnTestBelow() { PlayTest(Below); }

// The CPaintDC must stay although nothing is drawn: its constructor and destructor call BeginPaint
// and EndPaint, which validate the window. Without them Windows would keep sending WM_PAINT.
void CAudibleGuidanceDlg::OnPaint()
{
  // Nothing of the page's own: the controls paint themselves.
  CPaintDC dc(this);
}

// The buttons go while the page's window still exists, before the base handles the message;
// TestButton returns null from then on.
void CAudibleGuidanceDlg::OnDestroy()
{
  for (std::unique_ptr<VU21BitmapButton>& button : m_testButtons)
    button.reset();
  CRigvanePage::OnDestroy();
}
