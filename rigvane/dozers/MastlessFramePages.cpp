/*
 * Runs wizard pages that show live slopes from the sensors and let the user set the frame's slope
 * offset and the yaw offsets. Each page fills its controls in OnInitDialog, starts its live
 * readings in OnSetActive, repaints them in OnLiveTick and pulls the controls back with
 * UpdateData(TRUE) before it moves on. The pages share state through m_pWizard: the slope offset
 * typed on the frame calibration page is added to the slope on the frame/body page.
 * CMastlessOffsetPage holds the flow common to the frame/body and heading pages, which supply only
 * how an offset is shown, stored and sent and how the slope is shown.
 */
#include "rigvane/dozers/MastlessFramePages.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/dozers/MastlessCalibrationWizard.h"

#include <utility>

namespace {

using mastless_cal::kUnset;
using mastless_cal::Text;

void ShowItem(CWnd& page, UINT id, bool show)
{
  // GetDlgItem gives null for an id the dialog doesn't have, so such an id is skipped.
  if (CWnd* item = page.GetDlgItem(static_cast<int>(id)))
    item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

} // namespace

// ---- Frame alignment ----

CMastlessFrameAlignmentDlg::CMastlessFrameAlignmentDlg(CSlopeSensor* bladeCrossSlope, CSlopeSensor* bladeMainfall,
                                                       CSlopeSensor* bodyCrossSlope, CSlopeSensor* bodyMainSlope,
                                                       CString title, CString text, int index, bool last)
    : CMastlessCalibrationPage(IDD, std::move(title), std::move(text), 0, index, last),
      m_sensors{bladeCrossSlope, bladeMainfall, bodyCrossSlope, bodyMainSlope}
{
}

CMastlessFrameAlignmentDlg::~CMastlessFrameAlignmentDlg() = default;

void CMastlessFrameAlignmentDlg::DoDataExchange(CDataExchange* pDX)
{
  CMastlessCalibrationPage::DoDataExchange(pDX);
  // kEdits, m_edits and m_sensors are matched by index: slot i of each belongs to the same slope,
  // in the sensor order of the constructor's initializer. Reordering one means reordering the
  // others.
  for (size_t i = 0; i < m_edits.size(); ++i)
    DDX_PercentGradeControl(pDX, static_cast<int>(kEdits[i]), m_edits[i]);
}

BOOL CMastlessFrameAlignmentDlg::OnInitDialog()
{
  CMastlessCalibrationPage::OnInitDialog();
  for (size_t i = 0; i < kLabels.size(); ++i)
    SetDlgItemText(static_cast<int>(kLabels[i]), Text(kLabelTexts[i]));
  InitTitleAndText();
  for (CPercentGradeEdit& edit : m_edits)
    SetReadOnly(edit, true);
  return TRUE;
}

BOOL CMastlessFrameAlignmentDlg::OnSetActive()
{
  const BOOL shown = CMastlessCalibrationPage::OnSetActive();
  PostWizardButtons();
  StartLive();
  UpdateData(FALSE);
  return shown;
}

// A slot without a sensor is passed over, so its edit keeps what it held while the other slots go
// on updating.
void CMastlessFrameAlignmentDlg::OnLiveTick()
{
  for (size_t i = 0; i < m_sensors.size(); ++i) {
    if (!m_sensors[i])
      continue;
    m_edits[i].m_value = ReadSlope(m_sensors[i]);
    m_edits[i].Refresh();
  }
}

LRESULT CMastlessFrameAlignmentDlg::OnWizardNext()
{
  UpdateData(TRUE);
  return MoveNext();
}

LRESULT CMastlessFrameAlignmentDlg::OnWizardBack()
{
  UpdateData(TRUE);
  return MoveBack();
}

// ---- Frame calibration ----

BEGIN_MESSAGE_MAP(CMastlessFrameCalibrationDlg, CMastlessCalibrationPage)
ON_EN_CHANGE(CMastlessFrameCalibrationDlg::kValue, &CMastlessFrameCalibrationDlg::OnValueChange)
END_MESSAGE_MAP()

CMastlessFrameCalibrationDlg::CMastlessFrameCalibrationDlg(CSlopeSensor* frameSensor, CString title, CString text,
                                                           CString secondText, CString label, UINT bitmapId,
                                                           int index, bool last)
    : CMastlessCalibrationPage(IDD, std::move(title), std::move(text), bitmapId, index, last, kPoints),
      m_pSensor(frameSensor), m_secondText(std::move(secondText)), m_label(std::move(label))
{
}

CMastlessFrameCalibrationDlg::~CMastlessFrameCalibrationDlg() = default;

void CMastlessFrameCalibrationDlg::DoDataExchange(CDataExchange* pDX)
{
  CMastlessCalibrationPage::DoDataExchange(pDX);
  DDX_PercentGradeControl(pDX, static_cast<int>(kValue), m_value);
}

BOOL CMastlessFrameCalibrationDlg::OnInitDialog()
{
  CMastlessCalibrationPage::OnInitDialog();
  SetDlgItemText(static_cast<int>(kLabel), m_label);
  CreateSetButton(false);
  InitPicture();
  InitTitleAndText();
  CreateKnob();
  // The field starts read-only because it first serves as a live display; text changes count only
  // while m_editing is set.
  SetReadOnly(m_value, true);
  return TRUE;
}

BOOL CMastlessFrameCalibrationDlg::OnSetActive()
{
  const BOOL shown = CMastlessCalibrationPage::OnSetActive();
  PostWizardButtons();
  StartLive();
  UpdateData(FALSE);
  return shown;
}

// Shows the sensor's slope plus the wizard's offset: a reading of 2.0 with an offset of 0.5 shows
// 2.5. While the user is editing, the tick does nothing, since a refresh would overwrite the
// number being typed.
void CMastlessFrameCalibrationDlg::OnLiveTick()
{
  if (m_editing || !m_pSensor)
    return;
  const double slope = ReadSlope(m_pSensor);
  const double offset = m_pWizard ? m_pWizard->m_dFrameSlopeOffset : kUnset;
  // A sensor that cannot report leaves the display empty; an unset offset adds nothing.
  if (slope == kUnset || offset == kUnset)
    m_value.m_value = slope;
  else
    m_value.m_value = slope + offset;
  m_value.Refresh();
}

// Turns the typed slope into an offset against the sensor's reading at that moment: 3.0 typed over
// a reading of 2.0 stores 1.0, and the next live tick then shows 3.0 again. An edit control also
// sends EN_CHANGE when code sets its text, so the m_editing test keeps the live refreshes from
// rewriting the offset.
void CMastlessFrameCalibrationDlg::OnValueChange()
{
  if (!m_editing || !m_pSensor || !m_pWizard)
    return;
  FollowTyping(m_value);
  // Returning here keeps the offset that was stored before.
  if (m_value.m_value == kUnset)
    return;
  // A sensor that cannot report reads as the unset value, which subtracts nothing: the offset is
  // then the shown value itself.
  m_pWizard->m_dFrameSlopeOffset = m_value.m_value - ReadSlope(m_pSensor);
}

// Shared by Next, Back and Finish, which call it before leaving. It stores no offset, because
// OnValueChange has already written it to the wizard during typing.
void CMastlessFrameCalibrationDlg::Leave()
{
  UpdateData(TRUE);
  if (m_pSensor)
    m_pSensor->StopCalibration();
}

LRESULT CMastlessFrameCalibrationDlg::OnWizardNext()
{
  Leave();
  return MoveNext();
}

LRESULT CMastlessFrameCalibrationDlg::OnWizardBack()
{
  Leave();
  return MoveBack();
}

BOOL CMastlessFrameCalibrationDlg::OnWizardFinish()
{
  Leave();
  return TRUE;
}

// ---- Frame/body and heading pages ----

BEGIN_MESSAGE_MAP(CMastlessOffsetPage, CMastlessCalibrationPage)
ON_EN_CHANGE(CMastlessOffsetPage::kOffset, &CMastlessOffsetPage::OnOffsetChange)
END_MESSAGE_MAP()

CMastlessOffsetPage::CMastlessOffsetPage(CGPS* gps, CSlopeSensor* sensor, CString title, CString text,
                                         CString secondText, CString label, UINT bitmapId, int index, bool last)
    : CMastlessCalibrationPage(IDD, std::move(title), std::move(text), bitmapId, index, last), m_pGPS(gps),
      m_pSensor(sensor), m_secondText(std::move(secondText)), m_label(std::move(label))
{
}

CMastlessOffsetPage::~CMastlessOffsetPage() = default;

void CMastlessOffsetPage::DoDataExchange(CDataExchange* pDX)
{
  CMastlessCalibrationPage::DoDataExchange(pDX);
  DDX_PercentGradeControl(pDX, static_cast<int>(kSlope), m_slope);
  DDX_SignedDegreesControl(pDX, static_cast<int>(kOffset), m_offset);
}

BOOL CMastlessOffsetPage::OnInitDialog()
{
  CMastlessCalibrationPage::OnInitDialog();
  SetDlgItemText(static_cast<int>(kSlopeLabel), Text(kSlopeLabelText));
  SetDlgItemText(static_cast<int>(kOffsetLabel), kOffsetLabelText);
  CreateSetButton(true);
  // Without editing, the page keeps only its picture and texts: both fields, their labels and the
  // set button are hidden.
  if (CanEdit()) {
    SetReadOnly(m_slope, true);
    SetReadOnly(m_offset, true);
    m_offset.SetPrecision(kOffsetDecimals);
    ShowSheetOffset();
  } else {
    if (SetButton())
      SetButton()->ShowWindow(SW_HIDE);
    for (UINT id : {kSlope, kOffset, kSlopeLabel, kOffsetLabel})
      ShowItem(*this, id, false);
  }
  InitPicture();
  InitTitleAndText();
  return TRUE;
}

// Sets only the member; the text appears when OnSetActive calls UpdateData(FALSE).
void CMastlessOffsetPage::ShowSheetOffset()
{
  m_offset.m_value = ShownOffset();
}

BOOL CMastlessOffsetPage::OnSetActive()
{
  const BOOL shown = CMastlessCalibrationPage::OnSetActive();
  PostWizardButtons();
  if (CanEdit()) {
    StartLive();
    // Read again at each activation, since another page may have changed the same wizard field in
    // the meantime. It has to come before UpdateData(FALSE), which copies the member to the
    // control.
    ShowSheetOffset();
  }
  UpdateData(FALSE);
  return shown;
}

void CMastlessOffsetPage::OnLiveTick()
{
  if (!m_pSensor)
    return;
  m_slope.m_value = ShownSlope(ReadSlope(m_pSensor));
  m_slope.Refresh();
}

// Filters twice, first by text and then by value: going from "1.5" to "1.50" changes the text but
// not the number, so it stops at the second test.
void CMastlessOffsetPage::OnOffsetChange()
{
  // A redisplay showing the same text again, or the edit putting its unit to the number typed
  // when it loses the focus, is no change of the offset: only a text that stands for another
  // value restarts the settling time (and is sent).
  if (!TextChanged(m_offset, m_lastOffsetText))
    return;
  const double shown = m_offset.Typed();
  if (shown == m_lastShownOffset)
    return;
  m_lastShownOffset = shown;
  FollowTyping(m_offset);
  // This is where m_pGPS is tested for null; the SendOffset overrides use it without a test of
  // their own. A change made outside editing isn't sent, but it is still recorded below.
  if (m_pGPS && m_editing && m_offset.m_value != kUnset)
    SendOffset(m_offset.m_value);
  RecordChange();
}

// Needs UpdateData(TRUE) first, so that m_offset holds what the control shows.
void CMastlessOffsetPage::Store()
{
  // Hidden or emptied controls leave the sheet's value as it was.
  if (m_offset.m_value != kUnset)
    StoreOffset(m_offset.m_value);
}

LRESULT CMastlessOffsetPage::OnWizardBack()
{
  if (!MayLeave())
    return -1;
  UpdateData(TRUE);
  Store();
  return MoveBack();
}

LRESULT CMastlessOffsetPage::OnWizardNext()
{
  // Returning -1 keeps the wizard on this page. A page that can't be edited has nothing to wait
  // for and moves on at once.
  if (CanEdit() && !MayLeave())
    return -1;
  UpdateData(TRUE);
  if (CanEdit())
    Store();
  return MoveNext();
}

// FALSE keeps the wizard open. The offset is stored before FinishWithTest runs, so the wizard
// already holds the new value even when that call returns false.
BOOL CMastlessOffsetPage::OnWizardFinish()
{
  if (!CanEdit())
    return TRUE;
  if (!MayLeave())
    return FALSE;
  UpdateData(TRUE);
  Store();
  return FinishWithTest() ? TRUE : FALSE;
}

// ---- Frame/body ----

CMastlessFrameBodyCalibrationDlg::CMastlessFrameBodyCalibrationDlg(CGPS* gps, CSlopeSensor* frameSensor,
                                                                   double referenceHeadingOffset, CString title,
                                                                   CString text, CString secondText, CString label,
                                                                   UINT bitmapId, int index, bool last)
    : CMastlessOffsetPage(gps, frameSensor, std::move(title), std::move(text), std::move(secondText), std::move(label),
                          bitmapId, index, last),
      m_dReference(referenceHeadingOffset)
{
}

CMastlessFrameBodyCalibrationDlg::~CMastlessFrameBodyCalibrationDlg() = default;

// The page shows the yaw offset relative to the reference: with a reference of 90 and a stored
// offset of 92 it shows 2. StoreOffset and SendOffset add the reference back, so typing 3 gives
// 93; the three must stay in step.
double CMastlessFrameBodyCalibrationDlg::ShownOffset() const
{
  return m_pWizard ? m_pWizard->m_dFrameYawOffset - m_dReference : kUnset;
}

void CMastlessFrameBodyCalibrationDlg::StoreOffset(double shown)
{
  if (m_pWizard)
    m_pWizard->m_dFrameYawOffset = m_dReference + shown;
}

void CMastlessFrameBodyCalibrationDlg::SendOffset(double shown)
{
  m_pGPS->SetFrameYawOffset(m_dReference + shown);
}

// Forms the same sum as the frame calibration page's live tick, so both pages show the same slope
// for the same reading and offset.
double CMastlessFrameBodyCalibrationDlg::ShownSlope(double sensorSlope) const
{
  const double offset = m_pWizard ? m_pWizard->m_dFrameSlopeOffset : kUnset;
  if (sensorSlope == kUnset || offset == kUnset)
    return sensorSlope;
  return sensorSlope + offset;
}

// ---- Heading ----

CMastlessHeadingCalibrationDlg::CMastlessHeadingCalibrationDlg(CGPS* gps, int offsetType, CSlopeSensor* sensor,
                                                               double, CString title, CString text,
                                                               CString secondText, CString label, UINT bitmapId,
                                                               int index, bool last)
    : CMastlessOffsetPage(gps, sensor, std::move(title), std::move(text), std::move(secondText), std::move(label),
                          bitmapId, index, last),
      m_type(offsetType)
{
}

CMastlessHeadingCalibrationDlg::~CMastlessHeadingCalibrationDlg() = default;

// Picks the wizard field this page edits, for both showing and storing. Without a wizard or with
// an unknown type it returns null, which shows as unset and stores nothing. A new type needs a
// case here and in SendOffset.
double* CMastlessHeadingCalibrationDlg::Field() const
{
  if (!m_pWizard)
    return nullptr;
  switch (m_type) {
  case kBlade:
    return &m_pWizard->m_dBladeYawOffset;
  case kBody:
    return &m_pWizard->m_dBodyYawOffset;
  case kFrame:
    return &m_pWizard->m_dFrameYawOffset;
  default:
    return nullptr;
  }
}

// Shows the field as it is, with no reference subtracted; the constructor's unnamed double is
// ignored.
double CMastlessHeadingCalibrationDlg::ShownOffset() const
{
  const double* field = Field();
  return field ? *field : kUnset;
}

void CMastlessHeadingCalibrationDlg::StoreOffset(double shown)
{
  if (double* field = Field())
    *field = shown;
}

void CMastlessHeadingCalibrationDlg::SendOffset(double shown)
{
  switch (m_type) {
  case kBlade:
    m_pGPS->SetYawOffset(shown);
    break;
  case kBody:
    m_pGPS->SetBodyYawOffset(shown);
    break;
  case kFrame:
    m_pGPS->SetFrameYawOffset(shown);
    break;
  default:
    break;
  }
}

double CMastlessHeadingCalibrationDlg::ShownSlope(double sensorSlope) const
{
  return sensorSlope;
}

// Asks for the square-blade confirmation only when the flag is set; a refusal returns false.
bool CMastlessHeadingCalibrationDlg::BeginEditing()
{
  return !m_bSquareBladeConfirmation || ConfirmSquareBlade(m_pGPS);
}
