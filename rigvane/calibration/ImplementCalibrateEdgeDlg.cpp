/*
 * Runs the wizard's point pages, from filling the controls to writing the point into the sheet.
 * The base handles title, picture, coordinate entry and page changes; each variant calls
 * InitialiseCoordinates from its own OnInitDialog, once the base's has attached the controls. A
 * page works on its own m_point, UpdateData carries values between it and the edits, and a
 * variant's OnKillActive copies it to the slot of the sheet's m_measurements that
 * m_measurementIndex names. The station variant also hands its timer and button messages to
 * m_tools, together with the instrument the sheet holds at that moment.
 */
#include "rigvane/calibration/ImplementCalibrateEdgeDlg.h"

#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/calibration/ImplementCalibrateIds.h"
#include "rigvane/calibration/ImplementCalibrateWizard.h"

namespace ids = implcal_ids;

// An unknown kind gets the general edge title, so the result is never null. The strings are
// literals, so the caller has nothing to free.
const wchar_t* ImplementPointTitle(int kind)
{
  switch (kind) {
  case implpoint_LeftEdge:
    return L"Measure Left Edge";
  case implpoint_RightEdge:
    return L"Measure Right Edge";
  case implpoint_MachineReference:
    return L"Measure Machine Reference Point";
  case implpoint_HeadingReference:
  case implpoint_HeadingReference2:
    return L"Measure Heading Reference Point";
  case implpoint_Track1:
    return L"Measure Track 1";
  case implpoint_Track2:
    return L"Measure Track 2";
  case implpoint_Track3:
    return L"Measure Track 3";
  case implpoint_Track4:
    return L"Measure Track 4";
  default:
    return L"Measure Edge";
  }
}

// ---- CImplementCalibrateEdgeDlg ----

BEGIN_MESSAGE_MAP(CImplementCalibrateEdgeDlg, CWizardPage)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CImplementCalibrateEdgeDlg::CImplementCalibrateEdgeDlg(UINT templateId, int kind, int measurementIndex,
                                                       int bitmapId, int pageIndex)
    : CWizardPage(templateId, nullptr), m_kind(kind), m_measurementIndex(measurementIndex),
      m_pageIndex(pageIndex), m_bitmapId(bitmapId)
{
}

CImplementCalibrateEdgeDlg::~CImplementCalibrateEdgeDlg() = default;

void CImplementCalibrateEdgeDlg::DoDataExchange(CDataExchange* pDX)
{
  CWizardPage::DoDataExchange(pDX);
  m_coordinates.Exchange(pDX);
}

BOOL CImplementCalibrateEdgeDlg::OnInitDialog()
{
  // The units go in first because the dialog's own initialisation makes the first data exchange.
  // The point is not bound here: the derived pages call InitialiseCoordinates afterwards and then
  // refresh the edits with another UpdateData(FALSE).
  m_coordinates.SetUnits();
  CWizardPage::OnInitDialog();
  implcal::SetSheetTitle(m_sheet, ImplementPointTitle(m_kind));
  m_picture.Initialise(*this, ids::kPicture);
  UpdateData(FALSE);
  return TRUE;
}

void CImplementCalibrateEdgeDlg::InitialiseCoordinates()
{
  m_coordinates.Initialise(&m_point);
  // Both the point and the edit get 0, so a later exchange in either direction finds the same
  // elevation, and the user cannot type another into the hidden row.
  if (m_twoDimensional) {
    m_point.SetGridElevation(0.0);
    m_coordinates.elevation.m_value = 0.0;
    Hide(ids::kElevation);
    Hide(ids::kElevationLabel);
  }
}

// Hides just the one control with this id, so callers pass the label's id in a second call. An id
// that the page's template lacks is passed over.
void CImplementCalibrateEdgeDlg::Hide(UINT id)
{
  if (CWnd* control = GetDlgItem(static_cast<int>(id)))
    control->ShowWindow(SW_HIDE);
}

BOOL CImplementCalibrateEdgeDlg::OnSetActive()
{
  implcal::PostWizardButtons(m_sheet, PSWIZB_BACK | PSWIZB_NEXT);
  // The bitmap is loaded here and unloaded in OnKillActive, so a page holds it only while it is
  // shown. Invalidate brings on the repaint that draws it.
  m_picture.Load(static_cast<UINT>(m_bitmapId));
  Invalidate();
  return CWizardPage::OnSetActive();
}

BOOL CImplementCalibrateEdgeDlg::OnKillActive()
{
  // DoDataExchange is virtual, so this one call also reads the offsets of a derived page. An
  // override must run this method before it copies m_point to the sheet, or it would store values
  // from before the last typing.
  UpdateData(TRUE);
  m_picture.Unload();
  return TRUE;
}

// Going back does not check the point, so an incomplete one may be left on the page. With
// m_pageIndex 4 and m_step 2 the sheet shows page 2.
LRESULT CImplementCalibrateEdgeDlg::OnWizardBack()
{
  UpdateData(TRUE);
  return implcal::GoBack(m_sheet, m_pageIndex, m_step);
}

LRESULT CImplementCalibrateEdgeDlg::OnWizardNext()
{
  if (!m_sheet)
    return 0;
  UpdateData(TRUE);
  // A two-dimensional page is judged by its grid position without the elevation. A skippable page
  // lets an incomplete point through without the message, so whoever reads the sheet's
  // measurements cannot take a valid position for granted.
  const bool valid = m_twoDimensional ? m_point.Ok2DGrid() : m_point.Ok3DGrid();
  if (!valid && !m_skippable) {
    VU21MessageBox box(L"Calibration", L"Measurement information is not complete !",
                       MB_OK | MB_ICONEXCLAMATION, nullptr);
    box.DoModal();
    // The page must not be left: 0 would let the sheet move to the next page anyway.
    return -1;
  }
  return implcal::GoNext(m_sheet, m_pageIndex, m_step);
}

void CImplementCalibrateEdgeDlg::OnPaint()
{
  CPaintDC dc(this);
  m_picture.Paint(dc);
}

void CImplementCalibrateEdgeDlg::OnDestroy()
{
  // The picture's destructor calls Release as well, so for a page that was opened it runs more
  // than once and has to tolerate that.
  m_picture.Release();
  CWizardPage::OnDestroy();
}

// ---- CImplementCalibrateEdgeGPSDlg ----

BEGIN_MESSAGE_MAP(CImplementCalibrateEdgeGPSDlg, CImplementCalibrateEdgeDlg)
END_MESSAGE_MAP()

CImplementCalibrateEdgeGPSDlg::CImplementCalibrateEdgeGPSDlg(int kind, int measurementIndex, int bitmapId,
                                                             int pageIndex)
    : CImplementCalibrateEdgeGPSDlg(ids::kTypedPointPage, kind, measurementIndex, bitmapId, pageIndex)
{
}

// The station page comes through this constructor with its own template. That template needs the
// same offset controls, since DoDataExchange binds them by id for both pages.
CImplementCalibrateEdgeGPSDlg::CImplementCalibrateEdgeGPSDlg(UINT templateId, int kind, int measurementIndex,
                                                             int bitmapId, int pageIndex)
    : CImplementCalibrateEdgeDlg(templateId, kind, measurementIndex, bitmapId, pageIndex)
{
  m_offsetAbove.m_value = 0.0;
  m_offsetRight.m_value = 0.0;
  m_offsetAhead.m_value = 0.0;
}

CImplementCalibrateEdgeGPSDlg::~CImplementCalibrateEdgeGPSDlg() = default;

void CImplementCalibrateEdgeGPSDlg::DoDataExchange(CDataExchange* pDX)
{
  CImplementCalibrateEdgeDlg::DoDataExchange(pDX);
  DDX_VerticalDistanceControl(pDX, ids::kOffsetAbove, m_offsetAbove);
  DDX_HorizontalDistanceControl(pDX, ids::kOffsetRight, m_offsetRight);
  DDX_HorizontalDistanceControl(pDX, ids::kOffsetAhead, m_offsetAhead);
}

BOOL CImplementCalibrateEdgeGPSDlg::OnInitDialog()
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  // The offsets need their units before the base call for the same reason as the coordinates: the
  // exchange made inside it already covers them.
  m_offsetAbove.SetUnits(units);
  m_offsetRight.SetUnits(units);
  m_offsetAhead.SetUnits(units);
  CImplementCalibrateEdgeDlg::OnInitDialog();
  SetDlgItemText(ids::kInstruction, L"Enter Measurement.");
  InitialiseOffsets();
  InitialiseCoordinates();
  // The two calls above change values after the base's exchange, so the edits must be written once
  // more to show them.
  UpdateData(FALSE);
  return TRUE;
}

void CImplementCalibrateEdgeGPSDlg::InitialiseOffsets()
{
  SetDlgItemText(ids::kOffsetTitle, L"Local Offset.");
  SetDlgItemText(ids::kOffsetAboveLabel, L"Above");
  SetDlgItemText(ids::kOffsetRightLabel, L"Right");
  SetDlgItemText(ids::kOffsetAheadLabel, L"Ahead");
  // On a two-dimensional page the above edit is hidden with this 0 in it, so StoreMeasurement
  // writes 0 for it.
  m_offsetAbove.m_value = 0.0;
  m_offsetRight.m_value = 0.0;
  m_offsetAhead.m_value = 0.0;
  if (m_twoDimensional) {
    Hide(ids::kOffsetAbove);
    Hide(ids::kOffsetAboveLabel);
  }
}

// Only indexes 0 to 6 are stored. A page made with another index, such as -1, or one without a
// sheet, keeps its point to itself and reports nothing.
void CImplementCalibrateEdgeGPSDlg::StoreMeasurement()
{
  if (!m_sheet || m_measurementIndex < 0 || m_measurementIndex >= 7)
    return;
  ImplementMeasurement& m = m_sheet->m_measurements[m_measurementIndex];
  m.position = m_point;
  m.ahead = m_offsetAhead.m_value;
  m.above = m_offsetAbove.m_value;
  m.right = m_offsetRight.m_value;
}

BOOL CImplementCalibrateEdgeGPSDlg::OnKillActive()
{
  CImplementCalibrateEdgeDlg::OnKillActive();
  StoreMeasurement();
  return TRUE;
}

// ---- CImplementCalibrateEdgeGPS2Dlg ----

BEGIN_MESSAGE_MAP(CImplementCalibrateEdgeGPS2Dlg, CImplementCalibrateEdgeDlg)
ON_BN_CLICKED(ids::kMeasure, &CImplementCalibrateEdgeGPS2Dlg::OnMeasure)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CImplementCalibrateEdgeGPS2Dlg::CImplementCalibrateEdgeGPS2Dlg(int kind, int measurementIndex, int bitmapId,
                                                               int pageIndex)
    : CImplementCalibrateEdgeDlg(ids::kHeadingPointPage, kind, measurementIndex, bitmapId, pageIndex)
{
}

CImplementCalibrateEdgeGPS2Dlg::~CImplementCalibrateEdgeGPS2Dlg()
{
  // OnDestroy has normally deleted the button and nulled the pointer by now, and deleting null
  // does nothing. The same holds for a page that was never opened.
  delete m_measure;
}

BOOL CImplementCalibrateEdgeGPS2Dlg::OnInitDialog()
{
  CImplementCalibrateEdgeDlg::OnInitDialog();
  SetDlgItemText(ids::kInstruction,
                 L"Move machine straight forward then press 'Measure' to capture heading reference point.");
  // Made after the base call, when the dialog's controls exist. The page owns the button.
  m_measure = new VU21BitmapButton(this, ids::kMeasure, L"Measure...", static_cast<COLORREF>(-1),
                                   static_cast<COLORREF>(-1), static_cast<COLORREF>(-1), nullptr,
                                   static_cast<COLORREF>(-1), 0, false);
  InitialiseCoordinates();
  UpdateData(FALSE);
  return TRUE;
}

// The edits are read before the sensor and written after it. Without the second exchange the
// observed point would be lost, because OnKillActive reads the edits over m_point again.
void CImplementCalibrateEdgeGPS2Dlg::OnMeasure()
{
  UpdateData(TRUE);
  ReadSensorPosition(m_sheet ? m_sheet->m_sensor1 : nullptr, m_point);
  UpdateData(FALSE);
}

BOOL CImplementCalibrateEdgeGPS2Dlg::OnKillActive()
{
  CImplementCalibrateEdgeDlg::OnKillActive();
  // Only the position is written: this page has no offsets, so the slot's ahead, above and right
  // stay as the sheet had them.
  if (m_sheet && m_measurementIndex >= 0 && m_measurementIndex < 7)
    m_sheet->m_measurements[m_measurementIndex].position = m_point;
  return TRUE;
}

void CImplementCalibrateEdgeGPS2Dlg::OnDestroy()
{
  delete m_measure;
  // Nulling the pointer keeps the destructor from deleting the button a second time.
  m_measure = nullptr;
  CImplementCalibrateEdgeDlg::OnDestroy();
}

// ---- CImplementCalibrateEdgeTSDlg ----

BEGIN_MESSAGE_MAP(CImplementCalibrateEdgeTSDlg, CImplementCalibrateEdgeGPSDlg)
ON_WM_TIMER()
ON_BN_CLICKED(ids::kMeasure, &CImplementCalibrateEdgeTSDlg::OnMeasure)
ON_BN_DOUBLECLICKED(ids::kMeasure, &CImplementCalibrateEdgeTSDlg::OnMeasureDoubleClicked)
ON_BN_CLICKED(ids::kTracking, &CImplementCalibrateEdgeTSDlg::OnTracking)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CImplementCalibrateEdgeTSDlg::CImplementCalibrateEdgeTSDlg(int kind, int measurementIndex, int bitmapId,
                                                           int pageIndex)
    : CImplementCalibrateEdgeGPSDlg(ids::kStationPointPage, kind, measurementIndex, bitmapId, pageIndex)
{
}

CImplementCalibrateEdgeTSDlg::~CImplementCalibrateEdgeTSDlg() = default;

// The cast gives null for a missing sheet as well as for one of another type. The sheet is asked
// on each call, so a different instrument set there takes effect without the page being told.
CTotalStation* CImplementCalibrateEdgeTSDlg::Station() const
{
  auto* sheet = dynamic_cast<CImplementCalibrateTSWizard*>(m_sheet);
  return sheet ? sheet->m_totalStation : nullptr;
}

bool CImplementCalibrateEdgeTSDlg::Reflectorless() const
{
  auto* sheet = dynamic_cast<CImplementCalibrateTSWizard*>(m_sheet);
  return sheet && sheet->m_reflectorless;
}

BOOL CImplementCalibrateEdgeTSDlg::OnInitDialog()
{
  CImplementCalibrateEdgeDlg::OnInitDialog();
  InitialiseOffsets();
  InitialiseCoordinates();
  // Attach comes first because it hands m_tools the page, the point and the edits that the later
  // calls work with. These are the same point and edits that m_coordinates uses, so measured and
  // typed values end up in one place.
  m_tools.Attach(this, &m_point, &m_coordinates.north, &m_coordinates.east, &m_coordinates.elevation);
  m_tools.CreateButtons();
  m_tools.StartLive();
  m_tools.UpdateTrackingButton(Station());
  UpdateData(FALSE);
  return TRUE;
}

BOOL CImplementCalibrateEdgeTSDlg::OnSetActive()
{
  // The mode chosen may have changed, or the sensor page have put the instrument in prism mode,
  // since the page was last shown.
  if (CTotalStation* station = Station())
    station->SetReflectorlessMode(Reflectorless());
  return CImplementCalibrateEdgeGPSDlg::OnSetActive();
}

void CImplementCalibrateEdgeTSDlg::OnTimer(UINT_PTR id)
{
  if (id == ids::kLiveTimer)
    m_tools.Tick(Station(), m_positionValid);
}

void CImplementCalibrateEdgeTSDlg::OnMeasure()
{
  m_tools.Measure(Station(), Reflectorless());
}

void CImplementCalibrateEdgeTSDlg::OnMeasureDoubleClicked()
{
  m_tools.StartLive();
}

void CImplementCalibrateEdgeTSDlg::OnTracking()
{
  m_tools.ToggleTracking(Station());
}

// OnSetActive may have put the instrument in reflectorless mode; cancelling puts it back in prism
// mode so that the setting does not outlast the wizard.
BOOL CImplementCalibrateEdgeTSDlg::OnWizardCancel()
{
  if (CTotalStation* station = Station())
    station->SetReflectorlessMode(false);
  return TRUE;
}

void CImplementCalibrateEdgeTSDlg::OnDestroy()
{
  // The live display stops before its buttons and the window go away. The typed-in page has no
  // OnDestroy of its own, so the last call reaches the base page's, which releases the picture.
  m_tools.StopLive();
  m_tools.DeleteButtons();
  CImplementCalibrateEdgeGPSDlg::OnDestroy();
}
