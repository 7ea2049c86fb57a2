/*
 * Runs the pages that measure where a machine sensor sits, with the sheet's total station. The
 * kind given at construction selects the texts and which of the sheet's two sensor positions
 * receives the result. Timer ticks and button clicks go to m_tools, which is attached to the
 * page's m_point and coordinate edits, and OnKillActive copies the point to the sheet when the
 * page is left. The instrument is always used in prism mode here.
 */
#include "rigvane/calibration/ImplementCalibrateReadSensorDlg.h"

#include "dovrel/totalstation/TotalStation.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/calibration/ImplementCalibrateIds.h"
#include "rigvane/calibration/ImplementCalibrateWizard.h"

namespace ids = implcal_ids;

namespace {

struct SensorTexts {
  const wchar_t* title;
  const wchar_t* instruction;
};

// A kind outside the four known ones gets neutral texts, so both pointers are always set.
SensorTexts TextsOf(int kind)
{
  switch (kind) {
  case implsensor_Left:
    return {L"Measure Left Sensor Position", L"Press Measure to read the left sensor position."};
  case implsensor_Right:
    return {L"Measure Right Sensor Position", L"Press Measure to read the right sensor position."};
  case implsensor_Rear:
    return {L"Measure Rear Sensor Position", L"Press Measure to read the rear sensor."};
  case implsensor_Front:
    return {L"Measure Front Sensor Position", L"Press Measure to read the front sensor."};
  default:
    return {L"Measure Sensor Position", L"Press Measure to read the sensor position."};
  }
}

} // namespace

BEGIN_MESSAGE_MAP(CImplementCalibrateReadSensorDlg, CWizardPage)
ON_WM_TIMER()
ON_BN_CLICKED(ids::kMeasure, &CImplementCalibrateReadSensorDlg::OnMeasure)
ON_BN_DOUBLECLICKED(ids::kMeasure, &CImplementCalibrateReadSensorDlg::OnMeasureDoubleClicked)
ON_BN_CLICKED(ids::kTracking, &CImplementCalibrateReadSensorDlg::OnTracking)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CImplementCalibrateReadSensorDlg::CImplementCalibrateReadSensorDlg(int kind, int bitmapId, int pageIndex)
    : CWizardPage(ids::kSensorPage, nullptr), m_kind(kind), m_bitmapId(bitmapId), m_pageIndex(pageIndex)
{
}

CImplementCalibrateReadSensorDlg::~CImplementCalibrateReadSensorDlg() = default;

// Null when the page has no sheet or the sheet is not the total station wizard; the callers pass
// that null on to m_tools.
CTotalStation* CImplementCalibrateReadSensorDlg::Station() const
{
  auto* sheet = dynamic_cast<CImplementCalibrateTSWizard*>(m_sheet);
  return sheet ? sheet->m_totalStation : nullptr;
}

void CImplementCalibrateReadSensorDlg::DoDataExchange(CDataExchange* pDX)
{
  CWizardPage::DoDataExchange(pDX);
  m_coordinates.Exchange(pDX);
}

BOOL CImplementCalibrateReadSensorDlg::OnInitDialog()
{
  // The order matters: units before the first exchange inside the base call, then binding the
  // point once the controls are attached, then m_tools, which gets the same point and edits. The
  // closing UpdateData(FALSE) shows the state that results.
  m_coordinates.SetUnits();
  CWizardPage::OnInitDialog();
  const SensorTexts texts = TextsOf(m_kind);
  implcal::SetSheetTitle(m_sheet, texts.title);
  SetDlgItemText(ids::kInstruction, texts.instruction);
  m_coordinates.Initialise(&m_point);
  m_picture.Initialise(*this, ids::kPicture);
  m_tools.Attach(this, &m_point, &m_coordinates.north, &m_coordinates.east, &m_coordinates.elevation);
  m_tools.CreateButtons();
  m_tools.StartLive();
  m_tools.UpdateTrackingButton(Station());
  UpdateData(FALSE);
  return TRUE;
}

BOOL CImplementCalibrateReadSensorDlg::OnSetActive()
{
  implcal::PostWizardButtons(m_sheet, PSWIZB_BACK | PSWIZB_NEXT);
  // A sensor carries a prism, whatever mode a point page before left the instrument in.
  if (CTotalStation* station = Station())
    station->SetReflectorlessMode(false);
  m_picture.Load(static_cast<UINT>(m_bitmapId));
  Invalidate();
  return CWizardPage::OnSetActive();
}

BOOL CImplementCalibrateReadSensorDlg::OnKillActive()
{
  UpdateData(TRUE);
  if (m_sheet) {
    // Two slots serve four kinds: right and front share the right one, while left, rear and any
    // unknown kind go to the left one. A front sensor's point, for example, lands in
    // m_rightSensorPosition. The point is copied without a check, so an unmeasured or incomplete
    // one replaces what the slot held.
    const bool right = m_kind == implsensor_Right || m_kind == implsensor_Front;
    (right ? m_sheet->m_rightSensorPosition : m_sheet->m_leftSensorPosition) = m_point;
  }
  m_picture.Unload();
  return TRUE;
}

LRESULT CImplementCalibrateReadSensorDlg::OnWizardBack()
{
  UpdateData(TRUE);
  return implcal::GoBack(m_sheet, m_pageIndex);
}

LRESULT CImplementCalibrateReadSensorDlg::OnWizardNext()
{
  // Unlike on the point pages, an incomplete position does not hold the user here. The edits need
  // no reading first, since OnKillActive does that when the page is left.
  return implcal::GoNext(m_sheet, m_pageIndex);
}

void CImplementCalibrateReadSensorDlg::OnTimer(UINT_PTR id)
{
  if (id == ids::kLiveTimer)
    m_tools.Tick(Station(), m_positionValid);
}

void CImplementCalibrateReadSensorDlg::OnMeasure()
{
  // The false asks for a prism measurement, matching the mode set in OnSetActive.
  m_tools.Measure(Station(), false);
}

void CImplementCalibrateReadSensorDlg::OnMeasureDoubleClicked()
{
  m_tools.StartLive();
}

void CImplementCalibrateReadSensorDlg::OnTracking()
{
  m_tools.ToggleTracking(Station());
}

void CImplementCalibrateReadSensorDlg::OnPaint()
{
  CPaintDC dc(this);
  m_picture.Paint(dc);
}

void CImplementCalibrateReadSensorDlg::OnDestroy()
{
  // The live display is stopped while the page and its controls still exist, then the buttons and
  // the picture are given up before the base class finishes.
  m_tools.StopLive();
  m_tools.DeleteButtons();
  m_picture.Release();
  CWizardPage::OnDestroy();
}
