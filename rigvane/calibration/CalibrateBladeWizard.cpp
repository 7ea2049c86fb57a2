/*
 * Runs the pages of a blade calibration sheet: picture pages that take slope or rotation readings
 * as they are left, grader pages that show live slopes on a timer, and a closing page that writes
 * new offsets. The pages share the sheet, which holds the readings and a taken flag for each of
 * them. The closing page works out offsets from those readings when it becomes active, so the
 * forward and the reverse readings must both be in before it. It sends them to the sensors on Next
 * or Finish. Zero on the final grader page bypasses the sheet and writes the mainfall sensor's
 * offset directly.
 */
#include "rigvane/calibration/CalibrateBladeWizard.h"

#include "dovrel/implement/RotationSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/BitmapButton.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/calibration/BladeCalibrateIds.h"
#include "rigvane/setup/RigvanePage.h"

namespace ids = bladecal_ids;

namespace {

// What an edit shows for no value.
constexpr double kBladeNoValue = 2e-308;

// Milliseconds, shared by all grader pages. Each page reads it once, when its dialog is
// initialised, so a change does not reach a timer that is already running.
UINT g_bladeLivePeriod = 100;

// The slope a live edit shows: the reading when the sensor has a valid one, else nothing.
double LiveSlope(CSlopeSensor* sensor)
{
  // A null sensor, an invalid slope and a failed read all end in the no-value marker, so the edit
  // goes blank instead of showing a stale or zero slope.
  double slope = 0.0;
  if (sensor && sensor->SlopeValid() && sensor->GetSlope(slope))
    return slope;
  return kBladeNoValue;
}

void ShowLive(CPercentGradeEdit& edit, CSlopeSensor* sensor)
{
  // The value is stored even while the edit has no window; the refresh needs one.
  edit.m_value = LiveSlope(sensor);
  if (edit.GetSafeHwnd())
    edit.Refresh();
}

void ShowItem(CWnd& page, UINT id, bool show)
{
  // A template without the control is accepted, and the call then does nothing.
  if (CWnd* item = page.GetDlgItem(static_cast<int>(id)))
    item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// The instruction text of the grader pages in an 18-point dialog font.
void SetLargeInstruction(CWnd& page, CFont& font, const wchar_t* text)
{
  // The font is created on the first call and reused later. The caller's CFont has to outlive the
  // control, because SetFont hands over the handle without copying the font.
  if (!font.GetSafeHandle())
    font.CreatePointFont(180, L"MS Shell Dlg");
  if (CWnd* item = page.GetDlgItem(static_cast<int>(ids::kInstruction))) {
    item->SetFont(&font);
    item->SetWindowText(text);
  }
}

} // namespace

// ---- CCalibrateBladeWizard ----

CCalibrateBladeWizard::CCalibrateBladeWizard(CSlopeSensor* slope, CSlopeSensor* mainfall,
                                             CRotationSensor* rotation)
    : m_pSlopeSensor(slope), m_pMainfallSensor(mainfall), m_pRotationSensor(rotation)
{
}

CCalibrateBladeWizard::~CCalibrateBladeWizard() = default;

UINT CCalibrateBladeWizard::LivePeriod()
{
  return g_bladeLivePeriod;
}

void CCalibrateBladeWizard::SetLivePeriod(UINT ms)
{
  g_bladeLivePeriod = ms;
}

// Each sensor is read on its own, so one may succeed while the other fails. A flag is set by a
// good read and not cleared by a later failed one: repeating a position overwrites the earlier
// reading, or keeps it if the repeat fails.
void CCalibrateBladeWizard::ReadSlopes(bool forward)
{
  // Validity is not asked: a failed read leaves the value as it was.
  if (m_pSlopeSensor && m_pSlopeSensor->GetSlope(forward ? m_forwardSlope : m_reverseSlope))
    (forward ? m_forwardSlopeTaken : m_reverseSlopeTaken) = true;
  if (m_pMainfallSensor && m_pMainfallSensor->GetSlope(forward ? m_forwardMainfall : m_reverseMainfall))
    (forward ? m_forwardMainfallTaken : m_reverseMainfallTaken) = true;
}

// Takes the current offset out of both readings and returns the negated mean of what is left. With
// readings 0.03 and 0.01 under an offset of 0.01, the bare values are 0.02 and 0.00, and the
// result is -0.01. Added to the bare values it gives 0.01 and -0.01, equal and opposite. `c` has
// to be the offset that was in force when both readings were taken.
double TwoWaySlopeOffset(double forward, double reverse, double c)
{
  return -0.5 * ((reverse - c) + (forward - c));
}

// ---- Picture pages ----

IMPLEMENT_DYNAMIC(CCalibrateBladePicturePage, CWizardPage)

BEGIN_MESSAGE_MAP(CCalibrateBladePicturePage, CWizardPage)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CCalibrateBladePicturePage::CCalibrateBladePicturePage(UINT templateId, UINT bitmap, int page,
                                                       const wchar_t* title, const wchar_t* instruction)
    : CWizardPage(templateId, nullptr), m_nPage(page), m_nBitmap(bitmap), m_title(title),
      m_instruction(instruction)
{
}

BOOL CCalibrateBladePicturePage::OnInitDialog()
{
  CWizardPage::OnInitDialog();
  implcal::SetSheetTitle(m_pSheet, m_title);
  SetDlgItemText(ids::kInstruction, m_instruction);
  m_picture.Initialise(*this, ids::kPicture);
  m_picture.Load(m_nBitmap);
  return TRUE;
}

// The CPaintDC is needed even when there is no picture to draw: constructing it validates the
// window, and without that WM_PAINT would keep coming.
void CCalibrateBladePicturePage::OnPaint()
{
  CPaintDC dc(this);
  m_picture.Paint(dc);
}

void CCalibrateBladePicturePage::OnDestroy()
{
  // The picture is released while the page's window still exists, before the base handles the
  // destruction.
  m_picture.Release();
  CWizardPage::OnDestroy();
}

LRESULT CCalibrateBladePicturePage::MoveBack()
{
  return implcal::GoBack(m_pSheet, m_nPage);
}

// The result goes back to the property sheet unchanged. There 0 means the adjacent page, -1 means
// stay, and another value is the dialog ID of the page to show.
LRESULT CCalibrateBladePicturePage::MoveNext()
{
  return implcal::GoNext(m_pSheet, m_nPage);
}

// The forward page.

IMPLEMENT_DYNCREATE(CCalibrateBladeForwardDlg, CCalibrateBladePicturePage)

namespace {
constexpr const wchar_t* kForwardTitle = L"First blade position";
constexpr const wchar_t* kForwardText =
    L"Rest blade on flat surface and mark ground position at each edge. Press 'Next' to continue...";
constexpr const wchar_t* kReverseTitle = L"Second blade position";
constexpr const wchar_t* kReverseText =
    L"Move machine around 180\u00B0 so that blade is repositioned on same ground "
    L"marks then press 'Next' to continue...";
constexpr const wchar_t* kRotationTitle = L"Blade Rotation";
constexpr const wchar_t* kRotationText = L"Rotate blade to chisel marks on frame so that blade is square to "
                                         L"machine. Press 'Next' to continue...";
} // namespace

// IMPLEMENT_DYNCREATE needs a constructor without arguments. It leaves bitmap 0 and position 0; a
// page made this way gets its real values from whoever creates it.
CCalibrateBladeForwardDlg::CCalibrateBladeForwardDlg()
    : CCalibrateBladePicturePage(ids::kForwardPage, 0, 0, kForwardTitle, kForwardText)
{
}

CCalibrateBladeForwardDlg::CCalibrateBladeForwardDlg(UINT bitmap, int page)
    : CCalibrateBladePicturePage(ids::kForwardPage, bitmap, page, kForwardTitle, kForwardText)
{
}

BOOL CCalibrateBladeForwardDlg::OnSetActive()
{
  // Back is offered only when a page precedes this one, that is from position 1 on.
  implcal::PostWizardButtons(m_pSheet, PSWIZB_NEXT | (m_nPage > 0 ? PSWIZB_BACK : 0));
  return CWizardPage::OnSetActive();
}

LRESULT CCalibrateBladeForwardDlg::OnWizardBack()
{
  UpdateData(TRUE);
  return MoveBack();
}

// The forward readings are taken at the moment Next is pressed, so the blade must already rest on
// its marks. Back takes no reading. Without a sheet nothing is read, and 0 is returned.
LRESULT CCalibrateBladeForwardDlg::OnWizardNext()
{
  UpdateData(TRUE);
  if (!m_pSheet)
    return 0;
  m_pSheet->ReadSlopes(true);
  return MoveNext();
}

// The reverse page.

IMPLEMENT_DYNCREATE(CCalibrateBladeReverseDlg, CCalibrateBladePicturePage)

CCalibrateBladeReverseDlg::CCalibrateBladeReverseDlg()
    : CCalibrateBladePicturePage(ids::kReversePage, 0, 0, kReverseTitle, kReverseText)
{
}

CCalibrateBladeReverseDlg::CCalibrateBladeReverseDlg(UINT bitmap, int page)
    : CCalibrateBladePicturePage(ids::kReversePage, bitmap, page, kReverseTitle, kReverseText)
{
}

BOOL CCalibrateBladeReverseDlg::OnSetActive()
{
  implcal::PostWizardButtons(m_pSheet, PSWIZB_BACK | PSWIZB_NEXT);
  return CWizardPage::OnSetActive();
}

LRESULT CCalibrateBladeReverseDlg::OnWizardBack()
{
  UpdateData(TRUE);
  return MoveBack();
}

// Completes the pair: once a sensor has also been read here, SlopeTaken or MainfallTaken can
// become true and the closing page has an offset to work out.
LRESULT CCalibrateBladeReverseDlg::OnWizardNext()
{
  UpdateData(TRUE);
  if (!m_pSheet)
    return 0;
  m_pSheet->ReadSlopes(false);
  return MoveNext();
}

// The rotation page.

IMPLEMENT_DYNCREATE(CCalibrateRotationDlg, CCalibrateBladePicturePage)

CCalibrateRotationDlg::CCalibrateRotationDlg()
    : CCalibrateBladePicturePage(ids::kRotationPage, 0, 0, kRotationTitle, kRotationText)
{
}

CCalibrateRotationDlg::CCalibrateRotationDlg(UINT bitmap, int page)
    : CCalibrateBladePicturePage(ids::kRotationPage, bitmap, page, kRotationTitle, kRotationText)
{
}

BOOL CCalibrateRotationDlg::OnSetActive()
{
  implcal::PostWizardButtons(m_pSheet, PSWIZB_NEXT);
  return CWizardPage::OnSetActive();
}

// The offset is taken as the page stops being active, not in OnWizardNext. Both reads must succeed
// before the sheet is touched, so a failure keeps an earlier result. The sensor itself is not
// changed until the closing page applies.
BOOL CCalibrateRotationDlg::OnKillActive()
{
  if (m_pSheet && m_pSheet->m_pRotationSensor) {
    double rotation = 0.0, offset = 0.0;
    if (m_pSheet->m_pRotationSensor->GetRotation(rotation) &&
        m_pSheet->m_pRotationSensor->GetRotationSensorOffset(offset)) {
      // Chosen so that the present position reads zero: with an offset of 0.10 and a reading of
      // 0.03 the new offset is 0.07, which lowers the reading by 0.03.
      m_pSheet->m_rotationOffset = offset - rotation;
      m_pSheet->m_rotationTaken = true;
    }
  }
  return CWizardPage::OnKillActive();
}

LRESULT CCalibrateRotationDlg::OnWizardBack()
{
  return MoveBack();
}

LRESULT CCalibrateRotationDlg::OnWizardNext()
{
  UpdateData(TRUE);
  return MoveNext();
}

// ---- CCalibrateBladeInitialIMUDlg ----

IMPLEMENT_DYNCREATE(CCalibrateBladeInitialIMUDlg, CWizardPage)

BEGIN_MESSAGE_MAP(CCalibrateBladeInitialIMUDlg, CWizardPage)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CCalibrateBladeInitialIMUDlg::CCalibrateBladeInitialIMUDlg() : CWizardPage(0, nullptr) {}

// The live edits use the sensors given here, while Next reads through the sheet's own pointers. A
// builder must pass the same sensors to both, or the page shows one sensor and records another.
CCalibrateBladeInitialIMUDlg::CCalibrateBladeInitialIMUDlg(CSlopeSensor* slope, CSlopeSensor* mainfall,
                                                           int page)
    : CWizardPage(ids::kInitialIMUPage, nullptr), m_nPage(page), m_pSlopeSensor(slope),
      m_pMainfallSensor(mainfall)
{
}

CCalibrateBladeInitialIMUDlg::~CCalibrateBladeInitialIMUDlg() = default;

void CCalibrateBladeInitialIMUDlg::DoDataExchange(CDataExchange* pDX)
{
  CWizardPage::DoDataExchange(pDX);
  DDX_PercentGradeControl(pDX, ids::kBladeSlope, m_slope);
  DDX_PercentGradeControl(pDX, ids::kLiveMainfall, m_mainfall);
}

BOOL CCalibrateBladeInitialIMUDlg::OnInitDialog()
{
  // The values are set before the base OnInitDialog because MFC runs the data exchange there, and
  // the edits are first filled from them.
  m_slope.m_value = LiveSlope(m_pSlopeSensor);
  m_mainfall.m_value = LiveSlope(m_pMainfallSensor);
  CWizardPage::OnInitDialog();
  implcal::SetSheetTitle(m_pSheet, L"Adjust Slope Sensor");
  SetDlgItemText(ids::kBladeSlopeLabel, L"Blade Slope");
  SetDlgItemText(ids::kLiveMainfallLabel, L"Blade Mainfall Slope");
  SetLargeInstruction(
      *this, m_font,
      L"Move blade in the air until both the Blade Slope and Blade Mainfall Slope read "
      L"zero.\r\n\r\nRoll the moldboard fully forward. If the Blade Slope changed more than "
      L"0.2%, loosen the bolts and adjust slope sensor until Blade Slope reads 0.0%.\r\n\r\nPower "
      L"Cycle system if sensor was adjusted");
  SetTimer(ids::kLiveTimer, CCalibrateBladeWizard::LivePeriod());
  return TRUE;
}

BOOL CCalibrateBladeInitialIMUDlg::OnSetActive()
{
  implcal::PostWizardButtons(m_pSheet, PSWIZB_NEXT | (m_nPage > 0 ? PSWIZB_BACK : 0));
  return CWizardPage::OnSetActive();
}

BOOL CCalibrateBladeInitialIMUDlg::OnKillActive()
{
  return CWizardPage::OnKillActive();
}

LRESULT CCalibrateBladeInitialIMUDlg::OnWizardBack()
{
  UpdateData(TRUE);
  return implcal::GoBack(m_pSheet, m_nPage);
}

// Next stores forward readings only. A sheet that is to give the slope sensors new offsets
// therefore still needs a page that takes the reverse ones.
LRESULT CCalibrateBladeInitialIMUDlg::OnWizardNext()
{
  UpdateData(TRUE);
  if (!m_pSheet)
    return 0;
  m_pSheet->ReadSlopes(true);
  return implcal::GoNext(m_pSheet, m_nPage);
}

// Refreshes both edits on each tick; a sensor that loses its valid slope turns its edit blank
// until the slope is valid again.
void CCalibrateBladeInitialIMUDlg::OnTimer(UINT_PTR id)
{
  if (id != ids::kLiveTimer)
    return;
  ShowLive(m_slope, m_pSlopeSensor);
  ShowLive(m_mainfall, m_pMainfallSensor);
}

void CCalibrateBladeInitialIMUDlg::OnDestroy()
{
  KillTimer(ids::kLiveTimer);
  CWizardPage::OnDestroy();
}

// ---- CCalibrateBladeFinalIMUDlg ----

IMPLEMENT_DYNCREATE(CCalibrateBladeFinalIMUDlg, CWizardPage)

BEGIN_MESSAGE_MAP(CCalibrateBladeFinalIMUDlg, CWizardPage)
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_BN_CLICKED(ids::kZero, &CCalibrateBladeFinalIMUDlg::OnZero)
END_MESSAGE_MAP()

CCalibrateBladeFinalIMUDlg::CCalibrateBladeFinalIMUDlg() : CWizardPage(0, nullptr) {}

CCalibrateBladeFinalIMUDlg::CCalibrateBladeFinalIMUDlg(CSlopeSensor* mainfall, int page)
    : CWizardPage(ids::kFinalIMUPage, nullptr), m_nPage(page), m_pMainfallSensor(mainfall)
{
}

// Covers a page whose OnDestroy did not run. After OnDestroy the pointer is null, so the button is
// not deleted twice.
CCalibrateBladeFinalIMUDlg::~CCalibrateBladeFinalIMUDlg()
{
  delete m_pZeroButton;
}

void CCalibrateBladeFinalIMUDlg::DoDataExchange(CDataExchange* pDX)
{
  CWizardPage::DoDataExchange(pDX);
  DDX_PercentGradeControl(pDX, ids::kLiveMainfall, m_mainfall);
}

BOOL CCalibrateBladeFinalIMUDlg::OnInitDialog()
{
  m_mainfall.m_value = LiveSlope(m_pMainfallSensor);
  CWizardPage::OnInitDialog();
  implcal::SetSheetTitle(m_pSheet, L"Calibrate Grader Ebrisk Sensor");
  SetDlgItemText(ids::kLiveMainfallLabel, L"Blade Mainfall Slope");
  SetLargeInstruction(*this, m_font,
                      L"To calibrate the Ebrisk sensor, roll the moldboard until the GPS antenna is "
                      L"plumb.\r\n\r\nPress Zero to set the Blade Mainfall Slope to 0.0%");
  m_pZeroButton =
      new VU21BitmapButton(this, ids::kZero, L"Zero", static_cast<COLORREF>(-1), static_cast<COLORREF>(-1),
                           static_cast<COLORREF>(-1), nullptr, static_cast<COLORREF>(-1), 0, false);
  {
    // The block releases the page's DC as soon as the memory DC has been made from it; the memory
    // DC does not need it afterwards.
    CClientDC pageDC(this);
    m_memDC.CreateCompatibleDC(&pageDC);
  }
  // The frame control only marks the place. Its rectangle comes in screen coordinates and is
  // converted because OnPaint draws in the page's client area.
  if (CWnd* frame = GetDlgItem(static_cast<int>(ids::kPicture))) {
    CRect r;
    frame->GetWindowRect(&r);
    ScreenToClient(&r);
    m_pictureRect = r;
  }
  // The bitmap that was selected before is kept so that it can be put back: GDI does not delete a
  // bitmap that is still selected into a DC.
  if (m_memDC.GetSafeHdc() && m_bitmap.LoadBitmap(ids::kFinalIMUPicture))
    m_oldBitmap = m_memDC.SelectObject(&m_bitmap);
  SetTimer(ids::kLiveTimer, CCalibrateBladeWizard::LivePeriod());
  return TRUE;
}

BOOL CCalibrateBladeFinalIMUDlg::OnSetActive()
{
  implcal::PostWizardButtons(m_pSheet, PSWIZB_FINISH);
  return CWizardPage::OnSetActive();
}

BOOL CCalibrateBladeFinalIMUDlg::OnKillActive()
{
  return CWizardPage::OnKillActive();
}

// There is nothing to apply here, since Zero has already written to the sensor. TRUE lets the
// sheet close.
BOOL CCalibrateBladeFinalIMUDlg::OnWizardFinish()
{
  UpdateData(TRUE);
  return TRUE;
}

void CCalibrateBladeFinalIMUDlg::OnTimer(UINT_PTR id)
{
  if (id == ids::kLiveTimer)
    ShowLive(m_mainfall, m_pMainfallSensor);
}

// Shifts the offset by the present reading: offset 0.005 and reading 0.020 give -0.015, and the
// same position then reads 0. Without a valid reading the offset stays. The live edit is not
// touched here and follows at the next timer tick.
void CCalibrateBladeFinalIMUDlg::OnZero()
{
  double slope = 0.0;
  if (m_pMainfallSensor && m_pMainfallSensor->SlopeValid() && m_pMainfallSensor->GetSlope(slope))
    m_pMainfallSensor->SetOffset(m_pMainfallSensor->GetOffset(false) - slope);
}

void CCalibrateBladeFinalIMUDlg::OnPaint()
{
  CPaintDC dc(this);
  if (m_bitmap.GetSafeHandle())
    PaintSetupPagePicture(dc, m_memDC, m_bitmap, m_pictureRect, RGB(255, 255, 255));
}

// The timer stops first, so no tick arrives during the teardown. The button goes before the base
// call, and its pointer is cleared for the destructor.
void CCalibrateBladeFinalIMUDlg::OnDestroy()
{
  KillTimer(ids::kLiveTimer);
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  delete m_pZeroButton;
  m_pZeroButton = nullptr;
  CWizardPage::OnDestroy();
}

// ---- CCalibrateBladeCompletedDlg ----

IMPLEMENT_DYNCREATE(CCalibrateBladeCompletedDlg, CWizardPage)

BEGIN_MESSAGE_MAP(CCalibrateBladeCompletedDlg, CWizardPage)
END_MESSAGE_MAP()

CCalibrateBladeCompletedDlg::CCalibrateBladeCompletedDlg() : CWizardPage(0, nullptr) {}

CCalibrateBladeCompletedDlg::CCalibrateBladeCompletedDlg(UINT, int page)
    : CWizardPage(ids::kCompletedPage, nullptr), m_nPage(page)
{
}

void CCalibrateBladeCompletedDlg::DoDataExchange(CDataExchange* pDX)
{
  CWizardPage::DoDataExchange(pDX);
  DDX_PercentGradeControl(pDX, ids::kBladeSlope, m_slopeAdjustment);
  DDX_SignedDegreesControl(pDX, ids::kRotation, m_rotationAdjustment);
  DDX_PercentGradeControl(pDX, ids::kMainfall, m_mainfallAdjustment);
}

// The position is 0-based: in a sheet of four pages, position 3 is the last. Without a sheet the
// answer is false, and the page offers Next.
bool CCalibrateBladeCompletedDlg::IsLastPage() const
{
  return m_pSheet && m_nPage == m_pSheet->GetPageCount() - 1;
}

BOOL CCalibrateBladeCompletedDlg::OnInitDialog()
{
  // Zeros for the first data exchange, which the base OnInitDialog runs. The real adjustments come
  // in OnSetActive.
  m_slopeAdjustment.m_value = 0.0;
  m_rotationAdjustment.m_value = 0.0;
  m_mainfallAdjustment.m_value = 0.0;
  CWizardPage::OnInitDialog();
  implcal::SetSheetTitle(m_pSheet, L"Blade calibration complete");
  SetDlgItemText(ids::kBladeSlopeLabel, L"Blade slope adjustment");
  SetDlgItemText(ids::kRotationLabel, L"Blade rotation adjustment");
  SetDlgItemText(ids::kMainfallLabel, L"Mainfall slope adjustment");
  SetDlgItemText(ids::kInstruction, IsLastPage() ? L"Press 'Finish' to apply new calibration..."
                                                 : L"Press 'Next' to apply new calibration...");
  return TRUE;
}

// Works the offsets out again on each activation, so readings repeated after going Back are taken
// up. It keeps the new slope offsets in members for Apply and shows only their difference from the
// current ones. A sensor pointer that is not null here also proves that the sheet is present.
BOOL CCalibrateBladeCompletedDlg::OnSetActive()
{
  CSlopeSensor* slope = m_pSheet ? m_pSheet->m_pSlopeSensor : nullptr;
  CSlopeSensor* mainfall = m_pSheet ? m_pSheet->m_pMainfallSensor : nullptr;
  CRotationSensor* rotation = m_pSheet ? m_pSheet->m_pRotationSensor : nullptr;
  // A sensor not read at both positions keeps its offset: no adjustment.
  if (slope) {
    const double c = slope->GetOffset(false);
    m_newSlopeOffset =
        m_pSheet->SlopeTaken() ? TwoWaySlopeOffset(m_pSheet->m_forwardSlope, m_pSheet->m_reverseSlope, c) : c;
    // The change, not the offset itself: a current offset of 0.01 and a new one of -0.01 show as
    // -0.02.
    m_slopeAdjustment.m_value = m_newSlopeOffset - c;
  }
  // The label and edit of an absent sensor are hidden, so an untouched zero is not mistaken for a
  // result.
  ShowItem(*this, ids::kBladeSlopeLabel, slope != nullptr);
  ShowItem(*this, ids::kBladeSlope, slope != nullptr);
  if (mainfall) {
    const double c = mainfall->GetOffset(false);
    m_newMainfallOffset = m_pSheet->MainfallTaken()
                              ? TwoWaySlopeOffset(m_pSheet->m_forwardMainfall, m_pSheet->m_reverseMainfall, c)
                              : c;
    m_mainfallAdjustment.m_value = m_newMainfallOffset - c;
  }
  ShowItem(*this, ids::kMainfallLabel, mainfall != nullptr);
  ShowItem(*this, ids::kMainfall, mainfall != nullptr);
  if (rotation) {
    double o = 0.0;
    // The sheet's offset less the sensor's present one: 0.07 against 0.10 shows -0.03. Without a
    // reading, or if the present offset cannot be read, it shows zero.
    m_rotationAdjustment.m_value = m_pSheet->m_rotationTaken && rotation->GetRotationSensorOffset(o)
                                       ? m_pSheet->m_rotationOffset - o
                                       : 0.0;
  }
  ShowItem(*this, ids::kRotationLabel, rotation != nullptr);
  ShowItem(*this, ids::kRotation, rotation != nullptr);
  // Must follow the assignments above, as it copies the values into the controls.
  UpdateData(FALSE);
  implcal::PostWizardButtons(m_pSheet, PSWIZB_BACK | (IsLastPage() ? PSWIZB_FINISH : PSWIZB_NEXT));
  return CWizardPage::OnSetActive();
}

BOOL CCalibrateBladeCompletedDlg::OnKillActive()
{
  return CWizardPage::OnKillActive();
}

// Relies on OnSetActive having filled the new slope offsets. Each sensor is handled on its own, so
// one that was not read does not hold back the others.
void CCalibrateBladeCompletedDlg::Apply()
{
  if (!m_pSheet)
    return;
  // The shown adjustments are for reading: the offsets come from the sheet's readings.
  if (m_pSheet->m_pSlopeSensor && m_pSheet->SlopeTaken())
    m_pSheet->m_pSlopeSensor->SetOffset(m_newSlopeOffset);
  if (m_pSheet->m_pMainfallSensor && m_pSheet->MainfallTaken())
    m_pSheet->m_pMainfallSensor->SetOffset(m_newMainfallOffset);
  if (m_pSheet->m_pRotationSensor && m_pSheet->m_rotationTaken)
    m_pSheet->m_pRotationSensor->SetRotationSensorOffset(m_pSheet->m_rotationOffset);
}

// Going back writes nothing to the sensors; the sheet keeps its readings.
LRESULT CCalibrateBladeCompletedDlg::OnWizardBack()
{
  UpdateData(TRUE);
  return implcal::GoBack(m_pSheet, m_nPage);
}

LRESULT CCalibrateBladeCompletedDlg::OnWizardNext()
{
  UpdateData(TRUE);
  // Applied before the move, so the page that follows already works with the new offsets.
  Apply();
  return implcal::GoNext(m_pSheet, m_nPage);
}

BOOL CCalibrateBladeCompletedDlg::OnWizardFinish()
{
  UpdateData(TRUE);
  Apply();
  return TRUE;
}
