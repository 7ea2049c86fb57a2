/*
 * Shows the live state of a robotic total station on two tabs, the implement's edge coordinates on
 * one and the instrument's search window on the other, and turns button presses into station
 * commands. The position messages and the buttons update m_measurement, the last known pointing
 * angles, and the plan's linework and the side view's bitmap are rebuilt from it. The plan window
 * holds pointers to the linework and the project, so both are withdrawn from it before they change
 * or are freed. OnInitDialog builds everything before attaching to the station, and OnDestroy
 * detaches before taking it down.
 */
#include "dovrel/totalstation/LPSStatusDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/TotalStation.h"
#include "morvath/RedUruvoformation.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "platform/mfc/WinApp.h"
#include "project/LN3File.h"
#include "project/Project.h"
#include "tessam/GeoPoint.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

using sensordlg::MakeTextButton;
using sensordlg::Text;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// Marks a coordinate or residual without a value. It is tested with ==, so it has to be stored and
// passed on unchanged.
constexpr double kUnset = 2e-308;
// The side view's corners stay within this many pixels of its middle: a window edge near the
// vertical has a tangent too large for a pixel coordinate.
constexpr double kSideViewReach = 100000.0;

enum : UINT {
  IDS_TS_INFO = 15140,
  IDS_POSITION = 15648,
  IDS_SEARCH = 15763,
  IDS_START_TRACKING = 15852,
  IDS_STOP_TRACKING = 15866,
  IDS_GO_HOME = 15330,
  IDS_SET_HOME = 15798,
  IDS_GO_LAST = 15331,
  IDS_LPS_TRACKING = 15498,
  IDS_LPS_SEARCHING = 15497,
  IDS_LPS_NOT_TRACKING = 15496,
  IDS_N = 15613,
  IDS_E = 15271,
  IDS_Z = 15274,
  IDS_STATUS_FONT = 15250,
  IDS_ROTATE_LEFT = 16743,
  IDS_ROTATE_RIGHT = 16744,
  IDS_ROTATE_UP = 16745,
  IDS_ROTATE_DOWN = 16746,
  IDS_WIDEN_H = 16747,
  IDS_NARROW_H = 16748,
  IDS_WIDEN_V = 16749,
  IDS_NARROW_V = 16750,
};

// The twelve buttons: the control they replace and their face text.
struct ButtonFace {
  UINT id;
  UINT text;
};
// Rows pair with m_buttons by index in OnInitDialog, so the table needs at least as many rows as
// that array has slots.
constexpr ButtonFace kFaces[12] = {
    {CLPSStatusDlg::kTracking, IDS_START_TRACKING}, {CLPSStatusDlg::kLeft, IDS_ROTATE_LEFT},
    {CLPSStatusDlg::kRight, IDS_ROTATE_RIGHT},      {CLPSStatusDlg::kUp, IDS_ROTATE_UP},
    {CLPSStatusDlg::kDown, IDS_ROTATE_DOWN},        {CLPSStatusDlg::kWidenH, IDS_WIDEN_H},
    {CLPSStatusDlg::kNarrowH, IDS_NARROW_H},        {CLPSStatusDlg::kWidenV, IDS_WIDEN_V},
    {CLPSStatusDlg::kNarrowV, IDS_NARROW_V},        {CLPSStatusDlg::kGoHome, IDS_GO_HOME},
    {CLPSStatusDlg::kSetHome, IDS_SET_HOME},        {CLPSStatusDlg::kGoLast, IDS_GO_LAST},
};

// The always hidden label and edit pairs of the template.
constexpr UINT kHiddenPairs[] = {16115, 15574, 16114, 15573, 16311, 15893, 16310, 15892};

// An angle brought into [0, 2π).
double OneTurn(double a)
{
  // fmod keeps the sign of its first argument, hence the correction below: -0.1 stays -0.1 and
  // becomes about 6.183, while 7.0 becomes about 0.717.
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

// The elevation angle of a zenith angle; a face-two zenith angle (over π) is mirrored first.
double ElevationOf(double zenith)
{
  // A zenith angle of 80° gives 10°. Its face-two counterpart, 280°, is first mirrored to 80° and
  // gives the same 10°.
  return kPi / 2 - (zenith > kPi ? kTwoPi - zenith : zenith);
}

int PixelOf(double value)
{
  // The clamp comes before the cast because converting a double outside the range of int is
  // undefined.
  return static_cast<int>(std::clamp(value, -kSideViewReach, kSideViewReach));
}

// Compares the application's name with the expected one, ignoring case. OnSelChange uses the
// answer to decide whether the Position tab shows its texts and picture.
bool IsControlBoxProgram()
{
  const wchar_t* name = AfxGetAppName();
  if (!name)
    return false;
  const wchar_t* expected = L"Kestrane";
  for (; *name && *expected; ++name, ++expected)
    if (std::towlower(*name) != std::towlower(*expected))
      return false;
  // Both strings must have ended together, so a name that is merely the beginning of the other
  // does not match.
  return *name == 0 && *expected == 0;
}

// A window rectangle of the dialog's control in the dialog's client pixels.
CRect ControlRect(CWnd& dialog, UINT id)
{
  // A control absent from the template yields this empty rectangle, so callers get zero width and
  // height instead of an error.
  CRect rect(0, 0, 0, 0);
  if (CWnd* item = dialog.GetDlgItem(static_cast<int>(id))) {
    item->GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
  }
  return rect;
}

// Builds a calibration point known by its local grid position alone; the other coordinates and
// both residuals are marked kUnset.
morvath_CalibrationPoint NamedPoint(const wchar_t* name, const geo_nee& local)
{
  morvath_CalibrationPoint point{};
  // wcsncpy adds no terminator to a name of 32 or more characters, so names have to stay shorter
  // than that.
  std::wcsncpy(point.name, name, 32);
  point.local = local;
  point.wgs84 = geo_llh{kUnset, kUnset, kUnset};
  point.alternate = geo_nee{kUnset, kUnset, kUnset};
  point.projected = geo_nee{kUnset, kUnset, kUnset};
  point.hResidual = kUnset;
  point.vResidual = kUnset;
  return point;
}

} // namespace

// The two tab notifications lead to the same handlers that the dialog calls itself, with null
// arguments, to lay out its first page.
BEGIN_MESSAGE_MAP(CLPSStatusDlg, CSensorStatusDlg)
ON_MESSAGE(PSM_START_UP, &CLPSStatusDlg::OnStartUp)
ON_MESSAGE(PSM_NEW_POSITION, &CLPSStatusDlg::OnNewPosition)
ON_MESSAGE(PSM_NO_POSITION, &CLPSStatusDlg::OnNoPosition)
ON_NOTIFY(TCN_SELCHANGING, CLPSStatusDlg::kTabs, &CLPSStatusDlg::OnSelChanging)
ON_NOTIFY(TCN_SELCHANGE, CLPSStatusDlg::kTabs, &CLPSStatusDlg::OnSelChange)
ON_WM_PAINT()
ON_WM_DRAWITEM()
ON_WM_DESTROY()
ON_BN_CLICKED(CLPSStatusDlg::kOk, &CLPSStatusDlg::OnOK)
ON_BN_CLICKED(CLPSStatusDlg::kCancel, &CLPSStatusDlg::OnCancel)
ON_BN_CLICKED(CLPSStatusDlg::kTracking, &CLPSStatusDlg::OnTracking)
ON_BN_CLICKED(CLPSStatusDlg::kLeft, &CLPSStatusDlg::OnLeft)
ON_BN_CLICKED(CLPSStatusDlg::kRight, &CLPSStatusDlg::OnRight)
ON_BN_CLICKED(CLPSStatusDlg::kUp, &CLPSStatusDlg::OnUp)
ON_BN_CLICKED(CLPSStatusDlg::kDown, &CLPSStatusDlg::OnDown)
ON_BN_CLICKED(CLPSStatusDlg::kWidenH, &CLPSStatusDlg::OnWidenH)
ON_BN_CLICKED(CLPSStatusDlg::kNarrowH, &CLPSStatusDlg::OnNarrowH)
ON_BN_CLICKED(CLPSStatusDlg::kWidenV, &CLPSStatusDlg::OnWidenV)
ON_BN_CLICKED(CLPSStatusDlg::kNarrowV, &CLPSStatusDlg::OnNarrowV)
ON_BN_CLICKED(CLPSStatusDlg::kGoHome, &CLPSStatusDlg::OnGoHome)
ON_BN_CLICKED(CLPSStatusDlg::kSetHome, &CLPSStatusDlg::OnSetHome)
ON_BN_CLICKED(CLPSStatusDlg::kGoLast, &CLPSStatusDlg::OnGoLast)
ON_BN_CLICKED(CLPSStatusDlg::kLog, &CLPSStatusDlg::OnLog)
END_MESSAGE_MAP()

CLPSStatusDlg::CLPSStatusDlg(CHalvexRoboticTS* station, CImplement* implement, CWnd* parent, UINT id)
    : CSensorStatusDlg(implement, IDD, parent, id), m_station(station), m_units(CQuantityUnits::Instance())
{
}

// OnDestroy clears m_project after releasing it, so the project is released here only when that
// handler has not already done so.
CLPSStatusDlg::~CLPSStatusDlg()
{
  sensordlg::DeleteButtons(m_buttons);
  if (m_project)
    CProject::DestroyLocalInstance(m_project);
}

CString CLPSStatusDlg::InfoButtonString()
{
  return Text(IDS_TS_INFO);
}

void CLPSStatusDlg::DoDataExchange(CDataExchange* pDX)
{
  CSensorStatusDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kTabs, m_tabs);
  DDX_Control(pDX, kPositionFirst, m_positionFirst);
  DDX_Control(pDX, kPositionSecond, m_positionSecond);
  DDX_Control(pDX, kPictureCorner, m_picture);
}

VU21BitmapButton* CLPSStatusDlg::Button(UINT id) const
{
  return sensordlg::FindButton(m_buttons, id);
}

BOOL CLPSStatusDlg::OnInitDialog()
{
  // 1. The statics' display order follows the implement's picture.
  const bool swap = m_implement && m_implement->IllustrationLRSwap();
  // The array holds addresses of members, so it can be filled before their windows are attached.
  // Index 0 receives the left edge or the single point and index 1 the right edge, whichever
  // static that is.
  m_shown = swap ? std::array<CStatic*, 2>{&m_positionSecond, &m_positionFirst}
                 : std::array<CStatic*, 2>{&m_positionFirst, &m_positionSecond};
  // 2. Base set-up.
  CSensorStatusDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);

  // 3. The tabs.
  m_tabs.InsertItem(0, Text(IDS_POSITION));
  // Other sensor types get no second tab. SearchTabSelected then stays false and the position
  // messages go to the coordinate texts.
  if (m_station && m_station->GetSensorType() == CTotalStation::StaticIdentifier())
    m_tabs.InsertItem(1, Text(IDS_SEARCH));

  // 4. The pictures.
  CClientDC dc(this);
  m_implementDC.CreateCompatibleDC(&dc);
  // If the implement's own picture cannot be loaded, the default one is tried. If both fail, no
  // bitmap handle exists and OnSelChange skips the picture.
  const UINT implementBitmap = m_implement ? m_implement->BitmapID() : kDefaultImplementBitmap;
  if (m_implementBitmap.LoadBitmap(implementBitmap) || m_implementBitmap.LoadBitmap(kDefaultImplementBitmap))
    m_implementOld = m_implementDC.SelectObject(&m_implementBitmap);
  // Just the top left corner of this rectangle is used; the size comes from the loaded bitmap.
  m_pictureRect = ControlRect(*this, kPictureCorner);
  m_sideViewRect = ControlRect(*this, kSideViewRect);
  m_sideViewDC.CreateCompatibleDC(&dc);
  // The bitmap is made compatible with the window's DC, because a fresh memory DC holds a
  // monochrome bitmap and would give a monochrome copy. The lower bound of 1 covers a control that
  // is missing and so has an empty rectangle.
  m_sideViewBitmap.CreateCompatibleBitmap(&dc, std::max(1, m_sideViewRect.Width()), std::max(1, m_sideViewRect.Height()));
  m_sideViewOld = m_sideViewDC.SelectObject(&m_sideViewBitmap);
  m_instrumentDC.CreateCompatibleDC(&dc);
  // m_instrumentOld also tells DrawVerticalSearchInfo that the picture was loaded and may be
  // copied.
  if (m_instrumentBitmap.LoadBitmap(kInstrumentBitmap)) {
    BITMAP info{};
    m_instrumentBitmap.GetBitmap(&info);
    m_instrumentSize = CSize(info.bmWidth, info.bmHeight);
    m_instrumentOld = m_instrumentDC.SelectObject(&m_instrumentBitmap);
  }

  // 5. The buttons over their places in the template, on top of the Z order.
  for (size_t i = 0; i < m_buttons.size(); ++i)
    m_buttons[i] = MakeTextButton(this, kFaces[i].id, Text(kFaces[i].text));
  for (VU21BitmapButton* button : m_buttons)
    if (button && button->GetSafeHwnd())
      button->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (CWnd* log = GetDlgItem(kLog))
    log->ShowWindow(SW_HIDE);

  // 6. The plan window, a child of the tab control over the plan rectangle: above the side view,
  // so that the side view drawn on the dialog stays in sight.
  CRect plan = ControlRect(*this, kPlanRect);
  // With the plan from 40 to 300 and the side view starting at 200, the plan's bottom becomes 199.
  if (m_sideViewRect.top > plan.top && m_sideViewRect.top < plan.bottom)
    plan.bottom = m_sideViewRect.top - 1;
  // ControlRect answers in the dialog's client pixels, but the plan is created as a child of the
  // tab control and needs that window's coordinates.
  MapWindowPoints(&m_tabs, &plan);
  // WS_DISABLED keeps mouse and keyboard input away from the plan, which serves as a display here.
  m_plan.Create(nullptr, L"LPS plan", WS_CHILD | WS_VISIBLE | WS_DISABLED, plan, &m_tabs, kPlanRect);
  m_plan.SetContext(m_units, this, 1);

  // 7. The station and the measurement the dialog starts from.
  if (m_station) {
    // The station point has to be known before the sweep lines are drawn, since they all start
    // from it.
    m_station->GetStation(m_stationPoint);
    RefreshMeasurement();
    // This complements RefreshMeasurement, which reads the tracked angles while fast positioning
    // runs; the instrument is asked directly when it does not. Without a connection, or on a
    // simulator, the measurement keeps its initial values.
    if (m_station->CommsConnected() && !m_station->Simulator() && !m_station->FastPositioningActive())
      m_station->ReadAngles(m_measurement);
  }

  // 8. The view scale, the status font and the status text.
  m_viewScale = m_units->HorizontalDistance() == hdist_Meters ? 2.0 / 3.0 : 100.0 / m_units->HDistanceToMetres(400.0);
  LOGFONT font{};
  font.lfHeight = 32;
  font.lfWeight = 500;
  font.lfItalic = TRUE;
  font.lfCharSet = DEFAULT_CHARSET;
  // The structure was zeroed, so copying at most LF_FACESIZE - 1 characters leaves a terminator at
  // the end.
  std::wcsncpy(font.lfFaceName, Text(IDS_STATUS_FONT).GetString(), LF_FACESIZE - 1);
  m_statusFont.CreateFontIndirect(&font);
  // The plan receives the address of m_statusText, which is why UpdateTrackingStatusAndButton
  // changes the string under the plan's text lock.
  m_plan.SetText(&m_statusText, 1, 1, static_cast<HFONT>(m_statusFont.GetSafeHandle()), 0xFFFFFF, 256);

  // 9. The plan's content: the station and home points, the local project, the three layers.
  m_transformation = std::make_unique<CRedUruvoformation>();
  morvath_Error error{};
  // The order of adding matters: TS becomes point 0 and HOME point 1, the index MoveHome writes
  // to. HOME starts at a far-off place until SetHorizontalSweepLines gives it a real one.
  const morvath_CalibrationPoint ts = NamedPoint(L"TS", m_stationPoint);
  const morvath_CalibrationPoint home = NamedPoint(L"HOME", geo_nee{-10000000.0, -10000000.0, 0.0});
  m_transformation->AddPoint(&ts, &error);
  m_transformation->AddPoint(&home, &error);
  // The project is built on a raw pointer to the transformation, so the transformation has to
  // outlive it; OnDestroy releases them in that order.
  m_project = CProject::LocalInstance(m_transformation.get());
  m_lines = std::make_unique<CLN3File>();
  const qelv_util::ColorPalette& palette = m_lines->GetColorPalette();
  m_sweepLayer = m_lines->CreateNewLayer(L"SWEEP", palette.FindClosestColor(kOrange));
  m_beamLayer = m_lines->CreateNewLayer(L"BEAM", palette.FindClosestColor(RGB(255, 0, 0)));
  m_homeLayer = m_lines->CreateNewLayer(L"HOME", palette.FindClosestColor(RGB(255, 255, 255)));
  // Each layer gets a single polyline, number 0, whose vertices SetPolyline replaces from then on.
  for (std::uint16_t layer : {m_sweepLayer, m_beamLayer, m_homeLayer}) {
    m_lines->CreateNewPLine(layer, 0, m_lines->LayerColorIdx(layer));
    m_lines->SetLayerState(layer, lnfile_LayerVisible);
  }
  // The beam stays hidden until OnNewPosition has a position to draw it to.
  m_lines->SetLayerState(m_beamLayer, 0);
  m_plan.SetProjectData(m_project);
  if (m_station && m_station->ElevationIterator().Surface())
    m_plan.SetSurfaceData(m_station->ElevationIterator().Surface());

  // 10. Drawn, attached, started.
  SetHorizontalSweepLines();
  DrawVerticalSearchInfo();
  // SetHorizontalSweepLines returns early without a station or a station point, so the linework is
  // handed over here as well.
  m_plan.SetLineData(m_lines.get());
  UpdateTrackingStatusAndButton();
  if (m_station) {
    // Attaching comes after the plan, linework and project exist, because the handlers of the
    // position messages use them.
    m_station->Attach(this);
    m_attached = true;
  }
  m_spare1 = m_spare2 = 0x7fffffff;
  // Clearing both pages and then showing the selected one gives the dialog its first layout.
  OnSelChanging(nullptr, nullptr);
  OnSelChange(nullptr, nullptr);
  // A posted message waits until this method has returned, so OnStartUp runs from the message
  // loop.
  PostMessage(PSM_START_UP, 0, 0);
  return TRUE;
}

// Repeats the tab layout after initialisation, since OnSelChange draws the picture straight onto
// the dialog and that drawing is not kept by any control.
LRESULT CLPSStatusDlg::OnStartUp(WPARAM, LPARAM)
{
  OnSelChanging(nullptr, nullptr);
  OnSelChange(nullptr, nullptr);
  return 0;
}

// The handle is tested first because the tab control may not be attached yet or may already be
// gone.
bool CLPSStatusDlg::SearchTabSelected()
{
  return m_tabs.GetSafeHwnd() && m_tabs.GetCurSel() == 1;
}

// Hides the contents of both pages whatever tab is being left, so that OnSelChange has only to
// show what the new page needs.
void CLPSStatusDlg::OnSelChanging(NMHDR*, LRESULT* result)
{
  for (CStatic* item : {&m_positionFirst, &m_positionSecond})
    if (item->GetSafeHwnd())
      item->ShowWindow(SW_HIDE);
  for (VU21BitmapButton* button : m_buttons)
    if (button && button->GetSafeHwnd())
      button->ShowWindow(SW_HIDE);
  for (UINT id : kHiddenPairs)
    if (CWnd* item = GetDlgItem(static_cast<int>(id)))
      item->ShowWindow(SW_HIDE);
  if (CWnd* log = GetDlgItem(kLog))
    log->ShowWindow(SW_HIDE);
  if (m_plan.GetSafeHwnd())
    m_plan.ShowWindow(SW_HIDE);
  if (CWnd* side = GetDlgItem(kSideViewRect))
    side->ShowWindow(SW_HIDE);
  // The page contents are siblings of the tab control, so it goes to the bottom of the Z order to
  // keep from covering them.
  m_tabs.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The pointer is null when the dialog calls this itself. For a real notification, 0 lets the tab
  // change go ahead.
  if (result)
    *result = 0;
}

void CLPSStatusDlg::OnSelChange(NMHDR*, LRESULT* result)
{
  if (result)
    *result = 0;
  {
    // The picture is painted directly on the dialog, so hiding windows does not remove it. Its
    // area and the side view's are filled with the background colour before the new page appears.
    CClientDC dc(this);
    dc.FillSolidRect(&m_sideViewRect, VU21GenericDlg::GetBkColor());
    BITMAP info{};
    if (m_implementBitmap.GetSafeHandle() && m_implementBitmap.GetBitmap(&info))
      dc.FillSolidRect(m_pictureRect.left, m_pictureRect.top, info.bmWidth, info.bmHeight,
                       VU21GenericDlg::GetBkColor());
  }
  if (SearchTabSelected()) {
    m_plan.ShowWindow(SW_SHOW);
    if (CWnd* side = GetDlgItem(kSideViewRect)) {
      side->ShowWindow(SW_SHOW);
      side->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    for (VU21BitmapButton* button : m_buttons)
      if (button && button->GetSafeHwnd()) {
        // Showing a button does not change its place in the Z order, so each one is raised too.
        button->ShowWindow(SW_SHOW);
        button->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      }
    // Messages that arrive while the Position tab is selected do not update the drawings, so the
    // view and the side view are brought up to date here.
    SetPlanView();
    DrawVerticalSearchInfo();
    return;
  }
  // In other programs the Position page is left without its texts and picture.
  if (!IsControlBoxProgram())
    return;
  for (CStatic* item : {&m_positionFirst, &m_positionSecond})
    if (item->GetSafeHwnd())
      item->ShowWindow(SW_SHOW);
  BITMAP info{};
  if (m_implementBitmap.GetSafeHandle() && m_implementBitmap.GetBitmap(&info)) {
    CClientDC dc(this);
    // Pure blue is the transparent colour of the implement's picture, letting the dialog's
    // background show through.
    _transparentblt(dc.GetSafeHdc(), m_pictureRect.left, m_pictureRect.top, info.bmWidth, info.bmHeight,
                    m_implementDC.GetSafeHdc(), 0, 0, info.bmWidth, info.bmHeight, RGB(0, 0, 255));
  }
}

void CLPSStatusDlg::OnPaint()
{
  // Constructing the CPaintDC validates the update region; without it Windows would keep sending
  // WM_PAINT. Nothing is drawn here.
  CPaintDC dc(this);
}

void CLPSStatusDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
  // The side view's static shows the side view's bitmap (it is visible on the Search tab only).
  if (id != static_cast<int>(kSideViewRect) || !item || !m_sideViewDC.GetSafeHdc()) {
    // Owner-drawn controls other than the side view, and calls made before its bitmap exists, are
    // left to the base class.
    CSensorStatusDlg::OnDrawItem(id, item);
    return;
  }
  ::BitBlt(item->hDC, item->rcItem.left, item->rcItem.top, item->rcItem.right - item->rcItem.left,
           item->rcItem.bottom - item->rcItem.top, m_sideViewDC.GetSafeHdc(), 0, 0, SRCCOPY);
}

COLORREF CLPSStatusDlg::SideViewPixel(int x, int y) const
{
  return m_sideViewDC.GetSafeHdc() ? m_sideViewDC.GetPixel(x, y) : CLR_INVALID;
}

// Turns the angles into pixels. With a view of 200 by 100, an instrument 40 wide, a level
// telescope and a vertical range of 10°, reach is 160 and the origin (40, 50). tan 10° times 160
// is about 28.2, so the window's corners are (190, 21) and (190, 78).
CLPSStatusDlg::SideView CLPSStatusDlg::SideViewGeometry() const
{
  const int w = m_sideViewRect.Width(), h = m_sideViewRect.Height();
  const int bw = static_cast<int>(m_instrumentSize.cx);
  const double reach = w - bw;
  const double e = ElevationOf(m_measurement.verticalAngle);
  const double range = m_station ? m_station->SearchRangeV() : 0.0;
  // Without a station the home direction is taken as level, a zenith angle of 90°.
  const double eh = ElevationOf(m_station ? m_station->HomeV() : kPi / 2);
  SideView view{};
  view.origin = POINT{bw, h / 2};
  // Pixel rows grow downwards, so the elevation enters with its sign reversed: looking higher
  // gives a smaller y.
  view.windowUpper = POINT{w - 10, PixelOf(h / 2 + std::tan(-e - range) * reach)};
  view.windowLower = POINT{w - 10, PixelOf(h / 2 + std::tan(range - e) * reach)};
  view.home = POINT{w - 10, PixelOf(h / 2 + std::tan(-eh) * reach)};
  return view;
}

// Draws the vertical search window as an orange triangle and the home direction as a white line
// into the off-screen bitmap. OnDrawItem later copies that bitmap to the static.
void CLPSStatusDlg::DrawVerticalSearchInfo()
{
  if (!m_sideViewDC.GetSafeHdc())
    return;
  const int w = m_sideViewRect.Width(), h = m_sideViewRect.Height();
  m_sideViewDC.FillSolidRect(0, 0, w, h, RGB(0, 0, 0));
  if (m_instrumentOld)
    _transparentblt(m_sideViewDC.GetSafeHdc(), 0, 10, m_instrumentSize.cx, m_instrumentSize.cy,
                    m_instrumentDC.GetSafeHdc(), 0, 0, m_instrumentSize.cx, m_instrumentSize.cy, RGB(128, 128, 0));
  const SideView view = SideViewGeometry();
  CPen orange;
  orange.CreatePen(PS_SOLID, 1, kOrange);
  CPen* old = m_sideViewDC.SelectObject(&orange);
  m_sideViewDC.MoveTo(view.origin);
  m_sideViewDC.LineTo(view.windowUpper);
  m_sideViewDC.LineTo(view.windowLower);
  m_sideViewDC.LineTo(view.origin);
  m_sideViewDC.SelectStockObject(WHITE_PEN);
  m_sideViewDC.MoveTo(view.origin);
  m_sideViewDC.LineTo(view.home);
  // The old pen goes back in before the orange one is destroyed at the end of the method, since a
  // GDI object should not be deleted while selected.
  m_sideViewDC.SelectObject(old);
  // 4. Onto the dialog, through the side view's static.
  if (CWnd* side = m_hWnd ? GetDlgItem(kSideViewRect) : nullptr) {
    // Invalidating without erasing avoids a flash of background, and UpdateWindow has the static
    // painted at once.
    side->Invalidate(FALSE);
    side->UpdateWindow();
  }
}

// Replaces the layer's polyline with the given points. A non-zero firstAngle bends the segment
// from the second point to the third into an arc of that many radians; 0 keeps all segments
// straight.
void CLPSStatusDlg::SetPolyline(std::uint16_t layer, const std::vector<geo_nee>& points, double firstAngle)
{
  std::vector<lnfile_PLineVertex> vertices;
  for (size_t i = 0; i < points.size(); ++i) {
    lnfile_PLineVertex v;
    v.nez = points[i];
    if (i == 1 && firstAngle != 0.0) {
      // The sector's arc runs from the far end at H + W back to the one at H - W: anticlockwise.
      v.angle = static_cast<float>(firstAngle);
      v.direction = 0;
    }
    vertices.push_back(v);
  }
  m_lines->SetPLine(layer, 0, vertices, 0, m_lines->LayerColorIdx(layer));
}

// Moves the HOME point of the local project to the end of the home line; index 1 follows from the
// order in which OnInitDialog added the points.
void CLPSStatusDlg::MoveHome(const geo_nee& end)
{
  morvath_Error error{};
  const morvath_CalibrationPoint home = NamedPoint(L"HOME", end);
  m_transformation->SetNthPoint(1, &home, &error);
}

// Redraws the search sector and the home line from the station point. With a horizontal angle of
// 30° and a range of 20°, the right edge lies at 50°, the left at 10° and the arc spans 40°.
void CLPSStatusDlg::SetHorizontalSweepLines()
{
  // The north coordinate alone stands for the whole station point when testing whether it is set.
  if (!m_lines || !m_station || m_stationPoint.north == kUnset)
    return;
  // The plan window renders on its own thread: it lets go of the linework and the project while
  // they change.
  m_plan.SetLineData(nullptr);
  m_plan.SetProjectData(nullptr);
  const double h = m_measurement.horizontalAngle;
  const double w = m_station->SearchRangeH();
  geo_nee left{}, right{}, home{};
  geo_grid_follow(m_stationPoint, geo_normalised_bearing(h + w), kSweepLength, 0.0, right);
  geo_grid_follow(m_stationPoint, geo_normalised_bearing(h - w), kSweepLength, 0.0, left);
  // The difference is taken from the raw angles, so a sector across north works too: 10° ± 20°
  // gives 30° - (-10°) = 40°.
  const double sweep = geo_normalised_bearing((h + w) - (h - w));
  SetPolyline(m_sweepLayer, {m_stationPoint, right, left, m_stationPoint}, sweep);
  geo_grid_follow(m_stationPoint, geo_normalised_bearing(m_station->HomeH()), kSweepLength, 0.0, home);
  SetPolyline(m_homeLayer, {m_stationPoint, home}, 0.0);
  MoveHome(home);
  // The plan gets its data back after the last change, the moved home point included.
  m_plan.SetProjectData(m_project);
  m_plan.SetLineData(m_lines.get());
}

// Takes the beam off the plan and clears the current-position flag. The flag reaches the plan with
// the next SetPlanView, which the callers make afterwards. The linework must exist.
void CLPSStatusDlg::HideBeam()
{
  m_plan.SetLineData(nullptr);
  m_lines->SetLayerState(m_beamLayer, 0);
  m_plan.SetLineData(m_lines.get());
  m_viewFlags &= ~kCurrentPositionFlag;
}

void CLPSStatusDlg::SetPlanView()
{
  if (!m_plan.GetSafeHwnd() || m_stationPoint.north == kUnset)
    return;
  // The plan takes east before north, and the two flag members are joined into one value with
  // m_viewFlagsHigh above bit 31.
  m_plan.SetView(m_stationPoint.east, m_stationPoint.north, m_viewRotation, m_viewScale,
                 m_viewFlags | (m_viewFlagsHigh << 32));
}

void CLPSStatusDlg::UpdateTrackingStatusAndButton()
{
  m_viewRotation = 0.0;
  UINT status = IDS_LPS_NOT_TRACKING, button = IDS_START_TRACKING;
  COLORREF colour = RGB(255, 0, 0);
  // Tracking is tested first and so wins if the station reports both states.
  if (m_station && m_station->IsTracking()) {
    status = IDS_LPS_TRACKING, button = IDS_STOP_TRACKING, colour = RGB(0, 255, 0);
  } else if (m_station && m_station->IsSearching()) {
    status = IDS_LPS_SEARCHING, button = IDS_STOP_TRACKING, colour = kOrange;
  }
  const CString text = Text(status);
  // The text stands for the state, so an unchanged text means that neither the status nor the
  // button needs repainting.
  if (text == m_statusText)
    return;
  // The plan reads the string through the pointer it was given, so the assignment has to stay
  // between these two calls.
  m_plan.LockUpdateText();
  m_statusText = text;
  m_plan.UnlockUpdateText();
  ++m_statusWrites;
  if (VU21BitmapButton* tracking = Button(kTracking))
    tracking->Update(Text(button), colour, sensordlg::kDefaultColour, sensordlg::kDefaultColour, nullptr,
                     sensordlg::kDefaultColour, TRUE);
}

// Takes the angles of the running tracking. Under other conditions the measurement stays as it
// was, so angles reckoned by the turn buttons survive.
void CLPSStatusDlg::RefreshMeasurement()
{
  if (m_station && m_station->CommsConnected() && m_station->FastPositioningActive() && !m_station->Simulator())
    m_station->GetTrackHVD(m_measurement);
}

void CLPSStatusDlg::WriteStatic(int index, const CString& text)
{
  CStatic* item = m_shown[static_cast<size_t>(index)];
  // Skipping a text equal to the last one shown spares the static a repaint for each position that
  // reads the same.
  if (!item || !item->GetSafeHwnd() || m_lastShown[static_cast<size_t>(index)] == text)
    return;
  m_lastShown[static_cast<size_t>(index)] = text;
  item->SetWindowText(text);
}

// Writes the edge coordinates in the user's coordinate order, or question marks when there is no
// position or no implement.
void CLPSStatusDlg::ShowPositionTexts(bool withPosition)
{
  const units_Coords order = m_units->Coords();
  const CString n = Text(IDS_N), e = Text(IDS_E), z = Text(IDS_Z);
  auto format = [&](CGeoPoint& point) {
    geo_nee p{};
    point.GetGrid(p);
    // The precision chosen for horizontal distances is applied to the elevation as well.
    const int decimals = m_units->QuantityPrecision(type_HorizontalDistance);
    wchar_t north[64], east[64], elev[64];
    m_units->FormatHDistance(p.north, decimals, north, 64);
    m_units->FormatHDistance(p.east, decimals, east, 64);
    m_units->FormatVDistance(p.elev, decimals, elev, 64);
    CString text;
    switch (order) {
    case coords_NEE:
      text.Format(L"%s=%s\r\n%s=%s\r\n%s=%s", n.GetString(), north, e.GetString(), east, z.GetString(), elev);
      break;
    case coords_ENE:
      text.Format(L"%s=%s\r\n%s=%s\r\n%s=%s", e.GetString(), east, n.GetString(), north, z.GetString(), elev);
      break;
    // Here X is the east coordinate, while in the default case below X is the north one.
    case coords_XYZ:
      text.Format(L"X=%s\r\nY=%s\r\nZ=%s", east, north, elev);
      break;
    default:
      text.Format(L"X=%s\r\nY=%s\r\nZ=%s", north, east, elev);
      break;
    }
    return text;
  };
  if (!withPosition || !m_implement) {
    CString none;
    if (order == coords_NEE)
      none.Format(L"%s=?\r\n%s=?\r\n%s=?", n.GetString(), e.GetString(), z.GetString());
    else if (order == coords_ENE)
      none.Format(L"%s=?\r\n%s=?\r\n%s=?", e.GetString(), n.GetString(), z.GetString());
    else
      none = L"X=?\r\nY=?\r\nZ=?";
    WriteStatic(0, none);
    WriteStatic(1, none);
    return;
  }
  CGeoPoint point;
  // A single-edged implement fills the first static and leaves the second alone. Here and for the
  // two edges, a point that cannot be computed leaves the previous text standing.
  if (m_implement->SingleEdge()) {
    if (m_implement->GetPrimaryPOI(point, true))
      WriteStatic(0, format(point));
    return;
  }
  if (m_implement->LeftEdge(point, true, false))
    WriteStatic(0, format(point));
  CGeoPoint right;
  if (m_implement->RightEdge(right, true, false))
    WriteStatic(1, format(right));
}

// Re-reads the station on each message. On the Position tab that updates the texts; on the Search
// tab it draws the beam from the station to the position, then refreshes the search window and the
// view.
LRESULT CLPSStatusDlg::OnNewPosition(WPARAM, LPARAM)
{
  if (!m_station)
    return 0;
  CGeoPoint position;
  const bool has = m_station->GetPosition(position);
  if (!SearchTabSelected()) {
    ShowPositionTexts(has);
    return 0;
  }
  if (has && m_stationPoint.north != kUnset) {
    geo_nee p{};
    position.GetGrid(p);
    // The plan lets go of the linework while the beam's vertices and visibility change, as in
    // SetHorizontalSweepLines.
    m_plan.SetLineData(nullptr);
    SetPolyline(m_beamLayer, {m_stationPoint, p}, 0.0);
    m_lines->SetLayerState(m_beamLayer, lnfile_LayerVisible);
    m_plan.SetLineData(m_lines.get());
    m_plan.SetCurrentPosition(p);
    m_viewFlags |= kCurrentPositionFlag;
  }
  RefreshMeasurement();
  // The redraw comes after RefreshMeasurement so that it uses the new angles, and before
  // SetPlanView, which passes on the flag set above.
  RedrawSearch();
  SetPlanView();
  return 0;
}

LRESULT CLPSStatusDlg::OnNoPosition(WPARAM, LPARAM)
{
  if (!SearchTabSelected()) {
    ShowPositionTexts(false);
    return 0;
  }
  RefreshMeasurement();
  RedrawSearch();
  // Without a position the beam would point to an outdated place, so it is hidden before the view
  // is set.
  HideBeam();
  SetPlanView();
  return 0;
}

void CLPSStatusDlg::OnTracking()
{
  if (!m_station)
    return;
  VU21WaitCursor wait;
  UpdateData(TRUE);
  // The state is kept because starting or stopping changes it, and the choice to hide the beam is
  // made afterwards.
  const bool stopping = m_station->FastPositioningActive();
  if (stopping)
    m_station->StopFastPositioning();
  else
    m_station->StartFastPositioning();
  UpdateTrackingStatusAndButton();
  if (stopping)
    HideBeam();
  SetPlanView();
}

// Runs a head or search-range command with fast positioning stopped and a wait cursor shown until
// it ends. Tracking is not restarted afterwards; without a station the action does not run.
template <class Action> void CLPSStatusDlg::WithStoppedStation(Action action)
{
  if (!m_station)
    return;
  VU21WaitCursor wait;
  m_station->StopFastPositioning();
  action(*m_station);
}

// Leaves SetPlanView to the caller, since the position handlers still change the view flags first.
void CLPSStatusDlg::RedrawSearch()
{
  SetHorizontalSweepLines();
  DrawVerticalSearchInfo();
  UpdateTrackingStatusAndButton();
}

// The beam belongs to the direction or window before the change, so it is hidden along with the
// redraw.
void CLPSStatusDlg::AfterHorizontalChange()
{
  SetHorizontalSweepLines();
  UpdateTrackingStatusAndButton();
  HideBeam();
  SetPlanView();
}

// Turns the head by a relative angle in radians. The new angle is reckoned instead of read back:
// 350° turned by 20° becomes 10°. If the station refuses the turn, the drawing stays as it was.
void CLPSStatusDlg::TurnHorizontally(double by)
{
  WithStoppedStation([&](CHalvexRoboticTS& station) {
    if (!station.RotateHead(by, 0.0, false, false))
      return;
    m_measurement.horizontalAngle = OneTurn(m_measurement.horizontalAngle + by);
    AfterHorizontalChange();
  });
}

// A positive angle turns the telescope up: from a zenith angle of 90°, 5° leads to 85°. The plan
// does not show the vertical angle, so just the side view is redrawn.
void CLPSStatusDlg::TurnVertically(double by)
{
  WithStoppedStation([&](CHalvexRoboticTS& station) {
    if (!station.RotateHead(0.0, by, false, false))
      return;
    // Up lowers the zenith angle.
    m_measurement.verticalAngle = OneTurn(m_measurement.verticalAngle - by);
    DrawVerticalSearchInfo();
    UpdateTrackingStatusAndButton();
  });
}

void CLPSStatusDlg::ChangeHorizontalWindow(double by)
{
  WithStoppedStation([&](CHalvexRoboticTS& station) {
    // The range extends to both sides of the pointing direction, so π already covers a full turn:
    // 170° widened by 20° stops at 180°.
    const double horizontal = std::clamp(station.SearchRangeH() + by, 0.0, kPi);
    station.SetSearchRange(TS_SEARCH_SPIRAL, station.SearchRangeV(), horizontal);
    AfterHorizontalChange();
  });
}

void CLPSStatusDlg::ChangeVerticalWindow(double by)
{
  WithStoppedStation([&](CHalvexRoboticTS& station) {
    const double vertical = std::clamp(station.SearchRangeV() + by, 0.0, kPi / 2);
    // SetSearchRange takes the vertical range before the horizontal one; the horizontal one is
    // passed back unchanged.
    station.SetSearchRange(TS_SEARCH_SPIRAL, vertical, station.SearchRangeH());
    DrawVerticalSearchInfo();
    UpdateTrackingStatusAndButton();
  });
}

void CLPSStatusDlg::OnSetHome()
{
  WithStoppedStation([&](CHalvexRoboticTS& station) {
    // The angles are read first so that the redrawn window and the new home line come from the
    // same pointing direction.
    station.ReadAngles(m_measurement);
    // The station takes the direction it points in as home.
    station.SetHomePosition();
    RedrawSearch();
  });
}

void CLPSStatusDlg::OnGoHome()
{
  WithStoppedStation([&](CHalvexRoboticTS& station) {
    // The angles are read back only after a successful turn. The redraw follows either way,
    // because stopping the station may have changed the status.
    if (station.RotateToHomePosition())
      station.ReadAngles(m_measurement);
    RedrawSearch();
  });
}

void CLPSStatusDlg::OnGoLast()
{
  WithStoppedStation([&](CHalvexRoboticTS& station) {
    if (station.RotateToLastTrackPosition())
      station.ReadAngles(m_measurement);
    RedrawSearch();
  });
}

void CLPSStatusDlg::OnLog()
{
  if (IsDlgButtonChecked(kLog) == BST_CHECKED) {
    // These calls are static members of the sensor class, so the setting is not tied to this
    // dialog's station.
    CPositionSensor::EnableAsciiLogging(true);
    CPositionSensor::EnableFileLogging();
  } else {
    CPositionSensor::EnableAsciiLogging(false);
    CPositionSensor::CloseAsciiLogFile();
  }
}

void CLPSStatusDlg::OnOK()
{
  UpdateData(TRUE);
  CSensorStatusDlg::OnOK();
}

void CLPSStatusDlg::OnCancel()
{
  CSensorStatusDlg::OnCancel();
}

void CLPSStatusDlg::OnDestroy()
{
  // Detaching comes first so that the station no longer notifies a dialog whose plan and linework
  // are about to go.
  if (m_attached && m_station)
    m_station->Detach(this);
  m_attached = false;
  sensordlg::DeleteButtons(m_buttons);
  if (m_plan.GetSafeHwnd()) {
    // The plan gives up its data and is destroyed before the project and the linework it points to
    // are freed.
    m_plan.SetLineData(nullptr);
    m_plan.SetProjectData(nullptr);
    m_plan.SetSurfaceData(nullptr);
    m_plan.RemoveAllText();
    m_plan.DestroyWindow();
  }
  if (m_project) {
    CProject::DestroyLocalInstance(m_project);
    m_project = nullptr;
  }
  m_transformation.reset();
  m_lines.reset();
  // Each DC gets its original bitmap back before it is deleted, which leaves the dialog's own
  // bitmaps unselected and free to be deleted with their members.
  for (auto [dc, old] : {std::pair{&m_implementDC, m_implementOld}, std::pair{&m_sideViewDC, m_sideViewOld},
                         std::pair{&m_instrumentDC, m_instrumentOld}}) {
    if (dc->GetSafeHdc()) {
      if (old)
        dc->SelectObject(old);
      dc->DeleteDC();
    }
  }
  m_implementOld = m_sideViewOld = m_instrumentOld = nullptr;
  CSensorStatusDlg::OnDestroy();
}
