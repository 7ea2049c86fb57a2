/*
 * Runs the pages of a calibration sheet, which show a text or picture, can send numbered commands
 * through the wizard and move on once the controller has answered. The sheet calls OnSetActive,
 * OnWizardNext and OnKillActive; a page that has to wait returns -1 from Next to stay where it is
 * and starts its timer, and OnTimer then calls Tick until that can call Advance. Step pages wait
 * for a result to exist, measuring pages for the controller's values to agree with their edits.
 * m_pWizard may be null: then nothing is sent and no result is seen.
 */
#include "rigvane/dozers/VodozoriCalibrationWizardPages.h"

#include "pemrin/ControlFonts.h"
#include "pemrin/V21MessageBox.h"
#include "platform/gui/PropSheet.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/dozers/VodozoriCalibrationWizard.h"

#include <cmath>
#include <utility>

namespace {

constexpr UINT kIncomplete = 13651; // "Measurement information is not complete !"
constexpr UINT kSending = 14276;    // "Please Wait while dozer data is sent"
constexpr UINT kCaption = 14081;    // "Automatic Calibration"

// The parse of an edit's typed text, which the distance edits keep to themselves.
struct TextParser : CDistanceEdit {
  using CDistanceEdit::ParseText;
};

} // namespace

// ---- Common page ----

BEGIN_MESSAGE_MAP(CVodozoriCalibrationPage, CWizardPage)
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CVodozoriCalibrationPage::CVodozoriCalibrationPage(UINT templateId, int index, bool final, CString title,
                                                   CString text, UINT pictureId)
    : CWizardPage(templateId, nullptr), m_index(index), m_final(final), m_title(std::move(title)),
      m_text(std::move(text)), m_pictureId(pictureId)
{
}

CVodozoriCalibrationPage::~CVodozoriCalibrationPage() = default;

BOOL CVodozoriCalibrationPage::OnInitDialog()
{
  CWizardPage::OnInitDialog();
  implcal::SetSheetTitle(m_pWizard, m_title);
  // CreatePointFont takes tenths of a point, so 17 points are passed as 170. The control does not
  // copy the font, which is why it is a member and lives until OnDestroy. If it can't be created
  // the message keeps the template's font.
  if (CWnd* message = GetDlgItem(static_cast<int>(kMessage))) {
    if (m_messageFont.CreatePointFont(kMessagePoints * 10, _V21DialogFont()))
      message->SetFont(&m_messageFont);
  }
  ShowMessage(m_text);
  if (m_pictureId) {
    m_picture.Initialise(*this, kPicture);
    m_picture.Load(m_pictureId);
  }
  return TRUE;
}

BOOL CVodozoriCalibrationPage::OnKillActive()
{
  UpdateData(TRUE);
  StopTimer();
  return CWizardPage::OnKillActive();
}

LRESULT CVodozoriCalibrationPage::OnWizardBack()
{
  return implcal::GoBack(m_pWizard, m_index);
}

// Returning FALSE keeps the sheet open. A declined cancel returns before StopTimer, so a page that
// was waiting goes on waiting; a confirmed one sends the end command with value 0.
BOOL CVodozoriCalibrationPage::OnWizardCancel()
{
  if (!CVodozoriCancelDlg::Confirmed(m_pWizard))
    return FALSE;
  StopTimer();
  if (m_pWizard)
    m_pWizard->Send(vodozori_cal::kCommandEnd, 0.0, false);
  return TRUE;
}

void CVodozoriCalibrationPage::OnTimer(UINT_PTR nIDEvent)
{
  // A WM_TIMER already in the queue can still arrive after KillTimer, so the flag is tested as
  // well as the id; otherwise a late tick could advance a second time.
  if (nIDEvent == TimerId() && m_timerRunning)
    Tick();
}

void CVodozoriCalibrationPage::OnPaint()
{
  CPaintDC dc(this);
  m_picture.Paint(dc);
}

void CVodozoriCalibrationPage::OnDestroy()
{
  // The timer has to go while the window still exists, because StopTimer kills it only with a
  // valid handle.
  StopTimer();
  m_picture.Release();
  m_messageFont.DeleteObject();
  CWizardPage::OnDestroy();
}

void CVodozoriCalibrationPage::StartTimer()
{
  if (!m_hWnd)
    return;
  // Starting a timer that already runs replaces it, since the id is the same: the page with index
  // 2 uses 69 + 2 = 71 each time.
  SetTimer(TimerId(), m_pWizard ? m_pWizard->m_timerPeriod : vodozori_cal::kTickPeriod, nullptr);
  m_timerRunning = true;
}

void CVodozoriCalibrationPage::StopTimer()
{
  if (m_timerRunning && m_hWnd)
    KillTimer(TimerId());
  m_timerRunning = false;
}

void CVodozoriCalibrationPage::Buttons(DWORD flags)
{
  implcal::PostWizardButtons(m_pWizard, flags);
}

// Stops the timer before the page changes, so that no further tick acts on a page being left.
// OnWizardNext passes the result on to the sheet; the Tick methods ignore it.
LRESULT CVodozoriCalibrationPage::Advance()
{
  StopTimer();
  return implcal::GoNext(m_pWizard, m_index);
}

void CVodozoriCalibrationPage::ShowMessage(const CString& text)
{
  if (m_hWnd)
    SetDlgItemText(static_cast<int>(kMessage), text);
}

// ---- Class 1 and 2 ----

CVodozoriCalibrationStepPage::CVodozoriCalibrationStepPage(UINT templateId, int index, bool final, CString title,
                                                           CString text, UINT pictureId, int send, int wait)
    : CVodozoriCalibrationPage(templateId, index, final, std::move(title), std::move(text), pictureId),
      m_send(send), m_wait(wait)
{
}

CVodozoriCalibrationStepPage::~CVodozoriCalibrationStepPage() = default;

BOOL CVodozoriCalibrationStepPage::OnSetActive()
{
  const BOOL shown = CVodozoriCalibrationPage::OnSetActive();
  StopTimer();
  // The order of the cases matters. A first page that only waits gets a Next button and starts
  // waiting when it is pressed, while the same page at index 3 gets no buttons and starts its
  // timer here.
  if (m_final) {
    Buttons(PSWIZB_BACK | PSWIZB_FINISH);
  } else if (m_index == 0) {
    Buttons(PSWIZB_NEXT);
  } else if (m_wait >= 0 && m_send < 0) {
    // A page that only waits: nothing to press, it moves on by itself.
    Buttons(0);
    StartTimer();
  } else {
    Buttons(PSWIZB_BACK | PSWIZB_NEXT);
  }
  return shown;
}

LRESULT CVodozoriCalibrationStepPage::OnWizardNext()
{
  // While the wait runs, a second Next must not send the command again.
  if (TimerRunning())
    return -1;
  // The value sent is the page's place counted from one: index 2 sends 3. A negative m_send or
  // m_wait means that the page has no such command.
  if (m_send >= 0 && m_pWizard)
    m_pWizard->Send(m_send, m_index + 1, true);
  if (m_wait < 0)
    return Advance();
  Buttons(0);
  StartTimer();
  return -1;
}

void CVodozoriCalibrationStepPage::Tick()
{
  // Value gives exactly kUnset until there is a result, so a plain comparison is enough.
  if (m_pWizard && m_pWizard->Value(m_wait) != vodozori_cal::kUnset)
    Advance();
}

CVodozoriCalibration1Dlg::CVodozoriCalibration1Dlg(int index, bool final, CString title, CString text, int send,
                                                   int wait)
    : CVodozoriCalibrationStepPage(IDD, index, final, std::move(title), std::move(text), 0, send, wait)
{
}

CVodozoriCalibration1Dlg::~CVodozoriCalibration1Dlg() = default;

CVodozoriCalibration2Dlg::CVodozoriCalibration2Dlg(int index, CString title, CString text, UINT pictureId, int send,
                                                   int wait)
    : CVodozoriCalibrationStepPage(IDD, index, false, std::move(title), std::move(text), pictureId, send, wait)
{
}

CVodozoriCalibration2Dlg::~CVodozoriCalibration2Dlg() = default;

// ---- Class 3 and 4 ----

CVodozoriCalibrationMeasurePage::CVodozoriCalibrationMeasurePage(UINT templateId, int index, CString title,
                                                                 CString text, UINT pictureId)
    : CVodozoriCalibrationPage(templateId, index, false, std::move(title), std::move(text), pictureId)
{
}

CVodozoriCalibrationMeasurePage::~CVodozoriCalibrationMeasurePage() = default;

void CVodozoriCalibrationMeasurePage::DoDataExchange(CDataExchange* pDX)
{
  CVodozoriCalibrationPage::DoDataExchange(pDX);
  DDX_Control(pDX, static_cast<int>(kProgress), m_progress);
}

BOOL CVodozoriCalibrationMeasurePage::OnInitDialog()
{
  // Setting up the controls can raise EN_CHANGE; m_filling keeps OnCommand from taking that for an
  // entry and sending it.
  m_filling = true;
  CVodozoriCalibrationPage::OnInitDialog();
  m_progress.SetProgressRange(0, 100);
  m_filling = false;
  return TRUE;
}

BOOL CVodozoriCalibrationMeasurePage::OnSetActive()
{
  const BOOL shown = CVodozoriCalibrationPage::OnSetActive();
  StopTimer();
  Buttons(m_index == 0 ? PSWIZB_NEXT : PSWIZB_BACK | PSWIZB_NEXT);
  // What the controller holds already is shown, so a value it took needs no new entry; a value
  // the operator entered here before stays, since the controller may not have taken it yet.
  m_filling = true;
  for (int i = 0; i < ValueCount(); ++i) {
    CDistanceEdit& edit = Edit(i);
    // On the first showing this read comes before the page has sent anything, so a result already
    // there is the one the wizard keeps for restoring.
    if (!m_entered[static_cast<size_t>(i)])
      edit.m_value = m_pWizard ? m_pWizard->Value(Command(i)) : vodozori_cal::kUnset;
    // The value shown becomes the baseline for OnValueChange, so that the edit reformatting its
    // own text later does not count as a change.
    m_known[static_cast<size_t>(i)] = edit.m_value;
    if (edit.m_hWnd)
      edit.Refresh();
  }
  m_filling = false;
  m_progress.ShowWindow(SW_HIDE);
  m_progressCount = 0;
  m_progress.SetProgress(0);
  m_match.fill(false);
  ShowMessage(m_text);
  return shown;
}

// Gives the value as typed so far, which the edit's m_value need not hold yet. Without a window
// there is no text, and m_value is used.
double CVodozoriCalibrationMeasurePage::Typed(int i)
{
  CDistanceEdit& edit = Edit(i);
  if (!edit.m_hWnd)
    return edit.m_value;
  CString text;
  edit.GetWindowText(text);
  text.Trim();
  if (text.IsEmpty())
    return vodozori_cal::kUnset;
  // The using-declaration in TextParser makes ParseText reachable, but the member pointer still
  // belongs to CDistanceEdit, so it can be applied to this edit without a cast.
  return (edit.*(&TextParser::ParseText))(text.GetString());
}

BOOL CVodozoriCalibrationMeasurePage::OnCommand(WPARAM wParam, LPARAM lParam)
{
  if (HIWORD(wParam) == EN_CHANGE && !m_filling) {
    const UINT id = LOWORD(wParam);
    for (int i = 0; i < ValueCount(); ++i)
      if (EditId(i) == id) {
        OnValueChange(i);
        return TRUE;
      }
  }
  return CVodozoriCalibrationPage::OnCommand(wParam, lParam);
}

// Each change of a value goes to the controller at once, so it is compared there before Next.
// The edit changes its text by itself too (the typing form when it takes the focus, the display
// form when it leaves it or the keypad closes): only a value other than the one last known is a
// change. While the operator types, the value is the typed text; otherwise the edit's own.
void CVodozoriCalibrationMeasurePage::OnValueChange(int i)
{
  CDistanceEdit& edit = Edit(i);
  const bool typing = edit.m_hWnd && ::GetFocus() == edit.m_hWnd;
  const double value = typing ? Typed(i) : edit.m_value;
  double& known = m_known[static_cast<size_t>(i)];
  // An emptied edit sends nothing and leaves the known value as it was. With 1.250 known, a
  // redisplay as 1.250 stops here, while 1.251 goes on to be sent.
  if (value == vodozori_cal::kUnset || (known != vodozori_cal::kUnset && std::fabs(value - known) < 1e-9))
    return;
  // Stored before the send and also put in m_value, because CompareAll and the repeated sends in
  // Tick read it from there.
  known = value;
  edit.m_value = value;
  m_entered[static_cast<size_t>(i)] = true;
  if (m_pWizard)
    m_pWizard->Send(Command(i), value, false);
}

bool CVodozoriCalibrationMeasurePage::CompareAll()
{
  bool all = true;
  for (int i = 0; i < ValueCount(); ++i) {
    const double reported = m_pWizard ? m_pWizard->Value(Command(i)) : vodozori_cal::kUnset;
    const double measured = Edit(i).m_value;
    // Each flag is set even after an earlier mismatch, since Tick picks the value to send from
    // them. An unset value on either side is no match; 1.2500 against 1.2504 is one, 1.250 against
    // 1.251 is not.
    m_match[static_cast<size_t>(i)] =
        reported != vodozori_cal::kUnset && measured != vodozori_cal::kUnset && vodozori_cal::Matches(measured, reported);
    all = all && m_match[static_cast<size_t>(i)];
  }
  return all;
}

LRESULT CVodozoriCalibrationMeasurePage::OnWizardNext()
{
  UpdateData(TRUE);
  for (int i = 0; i < ValueCount(); ++i)
    if (Edit(i).m_value == vodozori_cal::kUnset) {
      V21MessageBoxB(kCaption, kIncomplete, MB_ICONSTOP, this);
      return -1;
    }
  // If the controller already reports every value the page moves on at once, without a timer.
  if (CompareAll())
    return Advance();
  // The buttons are left as they are, unlike on a step page: the operator can correct an edit
  // during the wait, and the next tick compares the new value.
  m_progress.ShowWindow(SW_SHOW);
  StartTimer();
  ShowMessage(vodozori_cal::Text(kSending));
  return -1;
}

void CVodozoriCalibrationMeasurePage::Tick()
{
  // The bar shows only that the page is working, not how much is done: it runs from 0 to 99 and
  // starts again, about every 10 s at a period of 100 ms.
  m_progressCount = (m_progressCount + 1) % 100;
  m_progress.SetProgress(static_cast<unsigned>(m_progressCount));
  if (CompareAll()) {
    Advance();
    return;
  }
  // One value a tick: the first, in edit order, that the controller does not report yet.
  for (int i = 0; i < ValueCount(); ++i)
    if (!m_match[static_cast<size_t>(i)]) {
      if (m_pWizard)
        m_pWizard->Send(Command(i), Edit(i).m_value, false);
      break;
    }
}

CVodozoriCalibration3Dlg::CVodozoriCalibration3Dlg(int index, CString title, CString text, UINT pictureId,
                                                   CString firstRow, CString secondRow, int firstCommand)
    : CVodozoriCalibrationMeasurePage(IDD, index, std::move(title), std::move(text), pictureId),
      m_firstRow(std::move(firstRow)), m_secondRow(std::move(secondRow))
{
  // The six commands are consecutive: a firstCommand of 20 gives 20 to 25, in the order of kEdits.
  for (size_t i = 0; i < m_commands.size(); ++i)
    m_commands[i] = firstCommand + static_cast<int>(i);
  // Unset marks an edit as not yet measured, which OnWizardNext refuses to pass.
  for (CHorizontalDistanceEdit& edit : m_edits)
    edit.m_value = vodozori_cal::kUnset;
}

CVodozoriCalibration3Dlg::~CVodozoriCalibration3Dlg() = default;

void CVodozoriCalibration3Dlg::DoDataExchange(CDataExchange* pDX)
{
  CVodozoriCalibrationMeasurePage::DoDataExchange(pDX);
  for (size_t i = 0; i < m_edits.size(); ++i)
    DDX_HorizontalDistanceControl(pDX, static_cast<int>(kEdits[i]), m_edits[i]);
}

BOOL CVodozoriCalibration3Dlg::OnInitDialog()
{
  CVodozoriCalibrationMeasurePage::OnInitDialog();
  // These texts are set after m_filling is cleared, which does no harm because OnCommand reacts
  // only to the ids of the value edits.
  SetDlgItemText(static_cast<int>(kFirstRow), m_firstRow);
  SetDlgItemText(static_cast<int>(kSecondRow), m_secondRow);
  SetDlgItemText(static_cast<int>(kHeadingX), L"X");
  SetDlgItemText(static_cast<int>(kHeadingY), L"Y");
  SetDlgItemText(static_cast<int>(kHeadingZ), L"Z");
  return TRUE;
}

CVodozoriCalibration4Dlg::CVodozoriCalibration4Dlg(int index, CString title, CString text, UINT pictureId,
                                                   CString label, int command)
    : CVodozoriCalibrationMeasurePage(IDD, index, std::move(title), std::move(text), pictureId),
      m_label(std::move(label)), m_command(command)
{
  // A height nobody has entered must count as missing, not as a measured zero.
  m_edit.m_value = vodozori_cal::kUnset;
}

CVodozoriCalibration4Dlg::~CVodozoriCalibration4Dlg() = default;

void CVodozoriCalibration4Dlg::DoDataExchange(CDataExchange* pDX)
{
  CVodozoriCalibrationMeasurePage::DoDataExchange(pDX);
  DDX_VerticalDistanceControl(pDX, static_cast<int>(kValue), m_edit);
}

BOOL CVodozoriCalibration4Dlg::OnInitDialog()
{
  CVodozoriCalibrationMeasurePage::OnInitDialog();
  SetDlgItemText(static_cast<int>(kLabel), m_label);
  return TRUE;
}
