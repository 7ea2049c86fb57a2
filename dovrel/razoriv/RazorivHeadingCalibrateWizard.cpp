/*
 * Walks the operator through the calibration as a chain of wizard pages that move the sheet
 * themselves by position: the Next and Back handlers return -1, so the sheet makes no move of its
 * own. The blade choice is stored in the receiver and read back from it by the calibration pages,
 * so their route, titles and pictures follow it without state passed between pages. On a round
 * step the operator starts and stops the round, then a timer polls the receiver until it names a
 * round; that answer leads to the next page or to a retry, and silence ends in a timeout. The
 * calibration is started by Next on step 0 and stopped in OnWizardFinish.
 */
#include "dovrel/razoriv/RazorivHeadingCalibrateWizard.h"

#include "dovrel/gnss/GPS.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "zentha/GeoTypes.h"

#include <algorithm>

namespace {

// String-table texts of the wizard.
enum : UINT {
  IDS_CHOOSE_BLADE = 15246,
  IDS_STEP_FLAT_SURFACE = 15647,
  IDS_STEP_OFFSETS = 15276,
  IDS_STEP_LEFTMOST = 15849,
  IDS_STEP_ROUND = 15735,
  IDS_STEP_MID = 15850,
  IDS_STEP_RIGHTMOST = 15851,
  IDS_STEP_COMPLETED = 15394,
  IDS_COMMAND_FAILED = 15397,
  IDS_BLADE_TYPE_REFUSED = 15396,
  IDS_ROUND_FAILED_ANGLING = 15400,
  IDS_ROUND_FAILED = 15401,
  IDS_ROUND_TIMED_OUT = 15395,
  IDS_WAITING = 16033,
  IDS_NULL_VALUE = 15627,
  IDS_ZERO_OFFSET = 15084,
  IDS_LEFT_NOT_BELOW_RIGHT = 15468,
  IDS_CANCEL_QUESTION = 15282,
  IDS_TITLE_BLADE = 15895,
  IDS_TITLE_ROUND1 = 15896,
  IDS_TITLE_ROUND2 = 15897,
  IDS_TITLE_ROUND3 = 15898,
  IDS_START_ROUND = 15848,
  IDS_STOP_ROUND = 15864,
};

// The blade types the receiver knows.
constexpr int kAnglingBladeType = 1;
constexpr int kFixedBladeType = 2;

// A COLORREF holds its colour in the low 24 bits, so a value with the high byte set cannot be
// mistaken for a real colour.
constexpr COLORREF kDefault = 0xFFFFFFFF;

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// The wizard's question: Yes lets it close.
bool ConfirmCancel(CWnd* page)
{
  return V21MessageBoxB(0, IDS_CANCEL_QUESTION, MB_ICONQUESTION | MB_YESNO, page) == IDYES;
}

} // namespace

// ----- Wizard ----------------------------------------------------------------------------------

CRazorivHeadingCalibrateWizard::CRazorivHeadingCalibrateWizard()
{
  // Wizard mode has to be set before the sheet's window is created, so it belongs in the
  // constructor.
  SetWizardMode();
}

CRazorivHeadingCalibrateWizard::~CRazorivHeadingCalibrateWizard() = default;

// ----- Blade choice ----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CRazorivHeadingCalibrateBladeChoiceDlg, CWizardPage)

BEGIN_MESSAGE_MAP(CRazorivHeadingCalibrateBladeChoiceDlg, CWizardPage)
ON_BN_CLICKED(CRazorivHeadingCalibrateBladeChoiceDlg::kAnglingBladeButton,
              &CRazorivHeadingCalibrateBladeChoiceDlg::OnAnglingBlade)
ON_BN_CLICKED(CRazorivHeadingCalibrateBladeChoiceDlg::kFixedBladeButton, &CRazorivHeadingCalibrateBladeChoiceDlg::OnFixedBlade)
END_MESSAGE_MAP()

CRazorivHeadingCalibrateBladeChoiceDlg::CRazorivHeadingCalibrateBladeChoiceDlg() : CWizardPage(IDD, nullptr) {}

CRazorivHeadingCalibrateBladeChoiceDlg::CRazorivHeadingCalibrateBladeChoiceDlg(CGPS* receiver, int position)
    : CWizardPage(IDD, nullptr), m_pGPS(receiver), m_position(position)
{
}

CRazorivHeadingCalibrateBladeChoiceDlg::~CRazorivHeadingCalibrateBladeChoiceDlg() = default;

BOOL CRazorivHeadingCalibrateBladeChoiceDlg::OnInitDialog()
{
  CWizardPage::OnInitDialog();
  SetDlgItemText(kText, Text(IDS_CHOOSE_BLADE));
  // The button message is posted, so it is handled after the set-up now running; flags of 0 leave
  // both Back and Next disabled.
  if (CPropertySheet* sheet = GetParent()) {
    sheet->SetTitle(Text(IDS_TITLE_BLADE));
    // The blade buttons lead on; the wizard's own buttons wait for a choice.
    ::PostMessageW(sheet->m_hWnd, PSM_SETWIZBUTTONS, 0, 0);
  }
  return TRUE;
}

void CRazorivHeadingCalibrateBladeChoiceDlg::OnAnglingBlade()
{
  ChooseBlade(kAnglingBladeType);
}

void CRazorivHeadingCalibrateBladeChoiceDlg::OnFixedBlade()
{
  ChooseBlade(kFixedBladeType);
}

// The receiver must accept the type before the page changes, because the later pages take their
// route from the type it remembers. After a refusal the page stays open with the reason shown, and
// either button can be pressed again.
void CRazorivHeadingCalibrateBladeChoiceDlg::ChooseBlade(int type)
{
  if (m_pGPS && !m_pGPS->SetBladeType(type)) {
    SetDlgItemText(kText, Text(IDS_BLADE_TYPE_REFUSED));
    return;
  }
  // Both blade types open the same page, step 0; their routes part only when Next is pressed
  // there.
  if (CPropertySheet* sheet = GetParent())
    sheet->SetActivePage(m_position + 1);
}

BOOL CRazorivHeadingCalibrateBladeChoiceDlg::OnWizardCancel()
{
  return ConfirmCancel(this) ? TRUE : FALSE;
}

// ----- Calibration step ------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CRazorivHeadingCalibrateDlg, CWizardPage)

BEGIN_MESSAGE_MAP(CRazorivHeadingCalibrateDlg, CWizardPage)
ON_BN_CLICKED(CRazorivHeadingCalibrateDlg::kStartRound, &CRazorivHeadingCalibrateDlg::OnStartRound)
ON_BN_CLICKED(CRazorivHeadingCalibrateDlg::kStopRound, &CRazorivHeadingCalibrateDlg::OnStopRound)
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CRazorivHeadingCalibrateDlg::CRazorivHeadingCalibrateDlg() : CRazorivHeadingCalibrateDlg(nullptr, 0, 0) {}

// A step above 8 is cut to 8 (12 becomes 8), because InstructionId uses m_step as an index into a
// table of nine entries.
CRazorivHeadingCalibrateDlg::CRazorivHeadingCalibrateDlg(CGPS* receiver, unsigned step, int position)
    : CWizardPage(IDD, nullptr), m_pGPS(receiver), m_step(std::min(step, kLastStep)), m_position(position)
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  m_leftOffset.SetUnits(units);
  m_rightOffset.SetUnits(units);
  // Unset rather than 0, so that OffsetsAccepted can tell an offset that was never given from one
  // typed as zero.
  m_leftOffset.m_value = GEO_UNSET;
  m_rightOffset.m_value = GEO_UNSET;
}

// OnDestroy deletes the buttons and nulls the pointers, so after a normal close these deletes do
// nothing.
CRazorivHeadingCalibrateDlg::~CRazorivHeadingCalibrateDlg()
{
  delete m_pStartRound;
  delete m_pStopRound;
}

void CRazorivHeadingCalibrateDlg::DoDataExchange(CDataExchange* pDX)
{
  CWizardPage::DoDataExchange(pDX);
  DDX_Control(pDX, kProgress, m_progress);
  DDX_HorizontalDistanceControl(pDX, kLeftOffset, m_leftOffset);
  DDX_HorizontalDistanceControl(pDX, kRightOffset, m_rightOffset);
}

int CRazorivHeadingCalibrateDlg::Round() const
{
  switch (m_step) {
  case 3: return 1;
  case 5: return 2;
  case 7: return 3;
  default: return 0;
  }
}

// Step 5, for example, records round 2: a reported 3 means that it was accepted, while a reported
// 2 means that the receiver still expects the same round, which OnTimer treats as a failure.
int CRazorivHeadingCalibrateDlg::RoundDone() const
{
  // The receiver reports the round it expects next: after the last round it starts over at 1.
  switch (m_step) {
  case 3: return 2;
  case 5: return 3;
  case 7: return 1;
  default: return -1;
  }
}

// Asked of the receiver at each call and not kept in the page, so a page built before the blade
// was chosen still follows the choice.
int CRazorivHeadingCalibrateDlg::BladeType() const
{
  return m_pGPS ? m_pGPS->BladeType() : kAnglingBladeType;
}

UINT CRazorivHeadingCalibrateDlg::InstructionId() const
{
  // Indexed by step, 0 to 8. The round text must stand at 3, 5 and 7, the same steps for which
  // Round() gives a round.
  static constexpr UINT kInstructions[kLastStep + 1] = {
      IDS_STEP_FLAT_SURFACE, IDS_STEP_OFFSETS, IDS_STEP_LEFTMOST, IDS_STEP_ROUND,     IDS_STEP_MID,
      IDS_STEP_ROUND,        IDS_STEP_RIGHTMOST, IDS_STEP_ROUND,  IDS_STEP_COMPLETED};
  return kInstructions[m_step];
}

// The steps go in pairs, one to place the blade and one to record, so 2 and 3 share the first
// round's title. A fixed blade has no numbered rounds and keeps the general title throughout.
UINT CRazorivHeadingCalibrateDlg::TitleId() const
{
  if (BladeType() == kFixedBladeType)
    return IDS_TITLE_BLADE;
  switch (m_step) {
  case 2:
  case 3: return IDS_TITLE_ROUND1;
  case 4:
  case 5: return IDS_TITLE_ROUND2;
  case 6:
  case 7: return IDS_TITLE_ROUND3;
  default: return IDS_TITLE_BLADE;
  }
}

UINT CRazorivHeadingCalibrateDlg::BitmapIdForStep() const
{
  switch (m_step) {
  case 1: return 15025;
  case 2: return 15017;
  // A fixed blade records its only round on this step, so it borrows the picture that an angling
  // blade gets on step 5.
  case 3: return BladeType() == kAnglingBladeType ? 15018 : 15021;
  case 4: return 15020;
  case 5: return 15021;
  case 6: return 15022;
  case 7: return 15023;
  default: return 0;
  }
}

void CRazorivHeadingCalibrateDlg::SetText(UINT stringId)
{
  SetDlgItemText(kText, Text(stringId));
}

// The flags replace the whole button state: PSWIZB_NEXT alone also disables Back, and 0 disables
// both. Before OnInitDialog has set m_pSheet the call does nothing.
void CRazorivHeadingCalibrateDlg::PostButtons(DWORD flags)
{
  if (m_pSheet && m_pSheet->m_hWnd)
    ::PostMessageW(m_pSheet->m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

void CRazorivHeadingCalibrateDlg::GoTo(int position)
{
  if (m_pSheet)
    m_pSheet->SetActivePage(position);
}

void CRazorivHeadingCalibrateDlg::ShowProgress(bool show)
{
  // The progress control has no window until DoDataExchange has attached it.
  if (m_progress.m_hWnd)
    m_progress.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CRazorivHeadingCalibrateDlg::CommandFailed()
{
  SetText(IDS_COMMAND_FAILED);
  ShowProgress(false);
  PostButtons(PSWIZB_NEXT);
  m_retry = true;
}

void CRazorivHeadingCalibrateDlg::StopPolling()
{
  if (m_hWnd)
    KillTimer(kTimer);
  // KillTimer does not remove a WM_TIMER that is already queued; OnTimer drops such a late tick
  // because this flag is down.
  m_polling = false;
}

// Called again on each activation, because the picture of step 3 depends on the blade type, which
// may have changed since the page was made. An unchanged id costs nothing.
void CRazorivHeadingCalibrateDlg::LoadIllustration()
{
  const UINT id = BitmapIdForStep();
  if (id == m_illustrationId)
    return;
  ReleaseIllustration();
  // The illustrations come with the resource library that the program loads; without them the
  // page shows none.
  if (id == 0 || !m_illustration.LoadBitmap(id))
    return;
  if (!m_illustrationDC.CreateCompatibleDC(nullptr)) {
    m_illustration.DeleteObject();
    return;
  }
  // The DC's own bitmap is kept, because ReleaseIllustration must select it back before the
  // illustration can be deleted.
  m_previousBitmap = ::SelectObject(m_illustrationDC.m_hDC, m_illustration.m_hObject);
  // Set last: OnPaint draws only when the id is nonzero, so it never uses a bitmap without its DC.
  m_illustrationId = id;
}

// The order matters, since GDI does not delete a bitmap that is still selected into a DC: the old
// bitmap goes back first, then the DC is deleted, then the illustration.
void CRazorivHeadingCalibrateDlg::ReleaseIllustration()
{
  if (m_illustrationDC.m_hDC) {
    ::SelectObject(m_illustrationDC.m_hDC, m_previousBitmap);
    m_illustrationDC.DeleteDC();
  }
  m_previousBitmap = nullptr;
  if (m_illustration.m_hObject)
    m_illustration.DeleteObject();
  m_illustrationId = 0;
}

BOOL CRazorivHeadingCalibrateDlg::OnInitDialog()
{
  CWizardPage::OnInitDialog();
  // Must come before the first PostButtons, which reaches the sheet through this pointer.
  m_pSheet = GetParent();
  // Only steps 3, 5 and 7 get these buttons; on other steps the pointers stay null, hence the null
  // checks in the other methods.
  if (IsRoundStep()) {
    m_pStartRound = new VU21BitmapButton(this, kStartRound, Text(IDS_START_ROUND), kDefault, kDefault, kDefault,
                                         nullptr, kDefault, 0, false);
    m_pStopRound = new VU21BitmapButton(this, kStopRound, Text(IDS_STOP_ROUND), kDefault, kDefault, kDefault,
                                        nullptr, kDefault, 0, false);
    m_pStopRound->EnableBitmapButton(false);
    PostButtons(0);
  } else {
    PostButtons(PSWIZB_NEXT);
  }
  if (m_pSheet)
    m_pSheet->SetTitle(Text(TitleId()));
  LoadIllustration();
  ShowProgress(false);
  return TRUE;
}

BOOL CRazorivHeadingCalibrateDlg::OnSetActive()
{
  PostButtons(m_step == kLastStep ? PSWIZB_FINISH : PSWIZB_NEXT);
  SetText(InstructionId());
  LoadIllustration();
  Invalidate();
  const bool offsets = m_step == 1;
  if (offsets && m_pGPS) {
    // Both start unset, so an offset that the receiver does not fill in stays unset and is refused
    // on Next.
    double left = GEO_UNSET, right = GEO_UNSET;
    m_pGPS->GetRazorivHeadingCalibrationOffsets(left, right);
    m_leftOffset.m_value = left;
    m_rightOffset.m_value = right;
    m_leftOffset.Refresh();
    m_rightOffset.Refresh();
  }
  // All steps share one dialog template, so the offset fields have to be hidden on every step but
  // 1.
  for (UINT id : {kLeftOffset, kRightOffset})
    if (CWnd* edit = GetDlgItem(id))
      edit->ShowWindow(offsets ? SW_SHOW : SW_HIDE);
  // A round step starts its round afresh: after a failed round the operator starts it again.
  if (m_pStartRound && m_pStopRound && !m_polling) {
    m_pStartRound->EnableBitmapButton(true);
    m_pStopRound->EnableBitmapButton(false);
  }
  m_retry = false;
  return CWizardPage::OnSetActive();
}

BOOL CRazorivHeadingCalibrateDlg::OnKillActive()
{
  UpdateData(TRUE);
  return CWizardPage::OnKillActive();
}

// The offsets are signed and the left one must be the smaller: -1.8 and 1.8 pass, while 1.8 and
// -1.8 or two equal values are refused. Unset values are caught first, before they can be compared
// as numbers. Only the first reason found is shown.
bool CRazorivHeadingCalibrateDlg::OffsetsAccepted()
{
  UpdateData(TRUE);
  const double left = m_leftOffset.m_value;
  const double right = m_rightOffset.m_value;
  UINT refusal = 0;
  if (left == GEO_UNSET || right == GEO_UNSET)
    refusal = IDS_NULL_VALUE;
  else if (left == 0.0 || right == 0.0)
    refusal = IDS_ZERO_OFFSET;
  else if (!(left < right))
    refusal = IDS_LEFT_NOT_BELOW_RIGHT;
  if (refusal)
    V21MessageBoxB(0, refusal, MB_ICONSTOP, this);
  return refusal == 0;
}

LRESULT CRazorivHeadingCalibrateDlg::OnWizardNext()
{
  // After a failure Next asks for this same page again instead of leading on; m_retry is cleared
  // in OnSetActive, which also restores the instruction and the round buttons.
  if (m_retry) {
    GoTo(m_position);
    return -1;
  }
  if (!m_pGPS)
    return -1;
  m_ticks = 0;
  bool ok = true;
  switch (m_step) {
  case 0:
    // An angling blade goes on to the offsets of step 1, while a fixed blade skips them. With step
    // 0 at position 1, the two land on positions 2 and 3.
    ok = m_pGPS->StartRazorivHeadingCalibration();
    if (ok)
      GoTo(m_position + (BladeType() == kAnglingBladeType ? 1 : 2));
    break;
  case 1:
    if (!OffsetsAccepted())
      return -1;
    ok = m_pGPS->SetRazorivHeadingCalibrationOffsets(m_leftOffset.m_value, m_rightOffset.m_value);
    if (ok)
      GoTo(m_position + 1);
    break;
  case 3:
  case 5:
  case 7:
    ok = m_pGPS->SetRazorivHeadingCalibrationRound(0);
    if (ok) {
      m_tickLimit = kRoundTickLimit;
      PostButtons(0);
    }
    break;
  case kLastStep:
    // The last step ends as Finish does, which stops the calibration once.
    if (m_pSheet && m_pSheet->m_hWnd) {
      // Both messages are posted, so the sheet enables Finish before it handles the press.
      PostButtons(PSWIZB_FINISH);
      ::PostMessageW(m_pSheet->m_hWnd, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
    }
    break;
  default:
    GoTo(m_position + 1);
    break;
  }
  // The page moves only after a successful command, so the failure text appears on the page that
  // the operator still sees.
  if (!ok)
    CommandFailed();
  return -1;
}

LRESULT CRazorivHeadingCalibrateDlg::OnWizardBack()
{
  UpdateData(TRUE);
  if (m_position > 0)
    GoTo(m_position - 1);
  return -1;
}

// FALSE keeps the wizard open when the receiver refuses to stop, so Finish can be pressed again.
BOOL CRazorivHeadingCalibrateDlg::OnWizardFinish()
{
  if (m_pGPS && !m_pGPS->StopRazorivHeadingCalibration()) {
    SetText(IDS_COMMAND_FAILED);
    return FALSE;
  }
  return TRUE;
}

BOOL CRazorivHeadingCalibrateDlg::OnWizardCancel()
{
  // Set by a round timeout, which disables Next and Back and leaves Cancel as the way out.
  if (m_cancelWithoutAsking)
    return TRUE;
  m_cancelling = true;
  const bool yes = ConfirmCancel(this);
  m_cancelling = false;
  return yes ? TRUE : FALSE;
}

// The buttons change only after the receiver has accepted the round, so after a refusal Start can
// be pressed again.
void CRazorivHeadingCalibrateDlg::OnStartRound()
{
  if (!m_pGPS || !m_pStartRound || !m_pStopRound)
    return;
  if (!m_pGPS->SetRazorivHeadingCalibrationRound(Round())) {
    SetText(IDS_COMMAND_FAILED);
    return;
  }
  m_pStartRound->EnableBitmapButton(false);
  m_pStopRound->EnableBitmapButton(true);
  PostButtons(0);
}

void CRazorivHeadingCalibrateDlg::OnStopRound()
{
  if (!m_pGPS || !m_pStartRound || !m_pStopRound)
    return;
  // Round 0 is the stop command. If it is refused, Start becomes available again and no polling
  // begins.
  if (!m_pGPS->SetRazorivHeadingCalibrationRound(0)) {
    m_pStartRound->EnableBitmapButton(true);
    m_pStopRound->EnableBitmapButton(false);
    SetText(IDS_COMMAND_FAILED);
    return;
  }
  // Both buttons stay off during the wait, so no new round can begin before the result of this one
  // is known.
  m_pStartRound->EnableBitmapButton(false);
  m_pStopRound->EnableBitmapButton(false);
  // At the default period of 200 ms, 300 ticks give the receiver 60 seconds. The progress bar has
  // the same range, so it fills up as the timeout comes near.
  m_tickLimit = kRoundTickLimit;
  PostButtons(0);
  m_progress.SetProgressRange(0, kRoundTickLimit);
  m_progress.SetProgress(0);
  ShowProgress(true);
  m_ticks = 0;
  SetText(IDS_WAITING);
  SetTimer(kTimer, m_pollPeriod, nullptr);
  m_polling = true;
}

void CRazorivHeadingCalibrateDlg::OnTimer(UINT_PTR id)
{
  if (id != kTimer) {
    CWizardPage::OnTimer(id);
    return;
  }
  // The cancel question runs its own loop: the round waits until it is answered.
  if (m_cancelling || !m_polling || !IsRoundStep())
    return;
  // The tick is counted before the receiver is asked: with a limit of 300 it is asked on ticks 1
  // to 299, and tick 300 is the timeout.
  if (++m_ticks >= m_tickLimit) {
    SetText(IDS_ROUND_TIMED_OUT);
    ShowProgress(false);
    PostButtons(0);
    m_cancelWithoutAsking = true;
    StopPolling();
    return;
  }
  m_progress.SetProgress(m_ticks);
  int round = 0;
  // A failed read and a round of 0 both mean that there is no result yet; polling goes on until
  // the limit.
  if (!m_pGPS || !m_pGPS->GetRazorivHeadingCalibrationRound(round) || round == 0)
    return;
  // Polling ends before the page changes, so that no later tick acts on a page that has been left.
  StopPolling();
  // From step 3, plus 1 gives step 4 and plus 5 gives step 8. The 5 is right only from step 3, the
  // one round step on the fixed blade's route.
  if (round == RoundDone()) {
    // A fixed blade has one round: it goes straight on to the last step.
    GoTo(m_position + (BladeType() == kAnglingBladeType ? 1 : 5));
    return;
  }
  SetText(BladeType() == kAnglingBladeType ? IDS_ROUND_FAILED_ANGLING : IDS_ROUND_FAILED);
  ShowProgress(false);
  PostButtons(PSWIZB_NEXT);
  m_retry = true;
}

void CRazorivHeadingCalibrateDlg::OnPaint()
{
  // Constructed even when nothing is drawn: it validates the window's update region, without which
  // Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  CWnd* frame = GetDlgItem(kIllustration);
  if (!m_illustrationId || !frame)
    return;
  CRect rect;
  frame->GetWindowRect(&rect);
  ScreenToClient(&rect);
  BITMAP info{};
  m_illustration.GetBitmap(&info);
  // The picture is cut to the frame, not scaled. SRCAND combines it with the background, so its
  // white areas let the dialog's colour show through.
  dc.BitBlt(rect.left, rect.top, std::min<int>(rect.Width(), info.bmWidth), std::min<int>(rect.Height(), info.bmHeight),
            &m_illustrationDC, 0, 0, SRCAND);
}

// The clean-up runs before the base handler, while the window that KillTimer needs still exists.
void CRazorivHeadingCalibrateDlg::OnDestroy()
{
  ReleaseIllustration();
  StopPolling();
  delete m_pStartRound;
  m_pStartRound = nullptr;
  delete m_pStopRound;
  m_pStopRound = nullptr;
  CWizardPage::OnDestroy();
}
