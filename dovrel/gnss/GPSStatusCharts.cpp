// The two drawn pages of the GNSS status dialog: the sky plot and the planning chart.
#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSStatusDlg.h"
#include "dovrel/sensor/SensorClock.h"
#include "morvath/RedUruvoformation.h"
#include "morvath/StdTransform.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/base/WinTime.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "zentha/Conversions.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>

namespace {

constexpr double kUnset = 2e-308;
constexpr double kPi = 3.14159265358979323846;
constexpr WORD kFixPosition = 0x02;

enum : UINT {
  IDS_SMALL_FACE = 15349,
  IDS_SMALL_SIZE = 15350,
  IDS_TITLE_FACE = 15351,
  IDS_TITLE_SIZE = 15352,
};

// The palette brush of a satellite: GPS 0, GLONASS 1, Galileo 2, SBAS 3, QZSS 4, BeiDou 5,
// unused 6; -1 for a used satellite outside every range.
int BrushOf(const gps_SatelliteData& satellite)
{
  const int n = satellite.number;
  if (n >= 120 && n <= 138)
    return 3;
  if (!satellite.used)
    return 6;
  if (n >= 1 && n <= 37)
    return 0;
  if (n >= 38 && n <= 70)
    return 1;
  if (n >= 71 && n <= 100)
    return 2;
  if (n >= 183 && n <= 202)
    return 4;
  if (n >= 203 && n <= 239)
    return 5;
  return -1;
}

// The window rectangle of a page's placeholder control in the page's client coordinates; the
// placeholder is hidden so that the page's own drawing covers its place.
CRect PlaceOf(CWnd& page, UINT id)
{
  CRect rect(0, 0, 0, 0);
  if (CWnd* item = page.GetDlgItem(static_cast<int>(id))) {
    item->GetWindowRect(&rect);
    page.ScreenToClient(&rect);
    item->ShowWindow(SW_HIDE);
  }
  return rect;
}

// The local time on the receiver's clock (the system's without a receiver): the day the chart
// opens on and the time of day it marks.
SYSTEMTIME LocalNow(const CGPS* gps)
{
  return (gps ? gps->Clock() : CSensorClock::System()).LocalTime();
}

// UTC less local time in minutes (the zone's bias) at the local midnight of `day`, a modified
// Julian day: the daylight-saving offset on a summer day, not the standard one, and the half or
// quarter hour of a zone such as UTC+5:30 or UTC+5:45 kept.
int BiasMinutesOn(int day)
{
  USHORT year = 0, month = 0, dayOfMonth = 0, weekday = 0;
  _mjd2greg(static_cast<ULONG>(day), year, month, dayOfMonth, weekday);
  SYSTEMTIME local{};
  local.wYear = year;
  local.wMonth = month;
  local.wDay = dayOfMonth;
  SYSTEMTIME utc{};
  FILETIME localTime{}, utcTime{};
  if (!::TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) ||
      !::SystemTimeToFileTime(&local, &localTime) || !::SystemTimeToFileTime(&utc, &utcTime)) {
    TIME_ZONE_INFORMATION zone{};
    ::GetTimeZoneInformation(&zone);
    return static_cast<int>(zone.Bias);
  }
  const auto ticks = [](const FILETIME& t) {
    return static_cast<long long>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  constexpr long long kTicksPerMinute = 600000000;
  return static_cast<int>((ticks(utcTime) - ticks(localTime)) / kTicksPerMinute);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Satellites page

BEGIN_MESSAGE_MAP(CGPSStatusSatellitesDlg, CGPSStatusPage)
ON_MESSAGE(PSM_SATELLITES_UPDATED, &CGPSStatusSatellitesDlg::OnSatellites)
ON_EN_CHANGE(CGPSStatusSatellitesDlg::kMask, &CGPSStatusSatellitesDlg::OnMaskChange)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CGPSStatusSatellitesDlg::CGPSStatusSatellitesDlg(CGPS* gps, VU21GenericDlg* owner) : CGPSStatusPage(IDD, gps, owner)
{
  m_mask.m_value = INT_MAX;
}

CGPSStatusSatellitesDlg::~CGPSStatusSatellitesDlg()
{
  if (m_pOldBitmap && m_dcMem.GetSafeHdc())
    m_dcMem.SelectObject(m_pOldBitmap);
}

void CGPSStatusSatellitesDlg::DoDataExchange(CDataExchange* pDX)
{
  CGPSStatusPage::DoDataExchange(pDX);
  DDX_IntegerControl(pDX, kMask, m_mask);
}

BOOL CGPSStatusSatellitesDlg::OnInitDialog()
{
  m_writing = true;
  CGPSStatusPage::OnInitDialog();
  SetDlgItemText(kMaskLabel, L"Mask angle");
  if (CWnd* label = GetDlgItem(kMaskLabel))
    label->ShowWindow(SW_HIDE);
  if (CWnd* edit = GetDlgItem(kMask))
    edit->ShowWindow(SW_HIDE);
  CClientDC window(this);
  m_dcMem.CreateCompatibleDC(&window);
  m_rcPlot = PlaceOf(*this, kPlot);
  m_bmpPlot.CreateCompatibleBitmap(&window, m_rcPlot.Width(), m_rcPlot.Height());
  m_pOldBitmap = m_dcMem.SelectObject(&m_bmpPlot);
  m_clrBack = VU21GenericDlg::GetBkColor();
  const COLORREF colours[7] = {gpsstatus::kGPSColour,  gpsstatus::kGLONASSColour, gpsstatus::kGalileoColour,
                               gpsstatus::kSBASColour, gpsstatus::kQZSSColour,    gpsstatus::kBeiDouColour,
                               gpsstatus::kUnusedColour};
  for (size_t i = 0; i < m_brushes.size(); ++i)
    m_brushes[i].CreateSolidBrush(colours[i]);
  m_mask.m_value = m_pGPS ? m_pGPS->PosElevationMask() : 0;
  UpdateData(FALSE);
  m_mask.Refresh();
  m_writing = false;
  Draw({});
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  return TRUE;
}

LRESULT CGPSStatusSatellitesDlg::OnSatellites(WPARAM, LPARAM)
{
  Rebuild();
  return 0;
}

void CGPSStatusSatellitesDlg::Rebuild()
{
  std::vector<gps_SatelliteData> satellites;
  if (m_pGPS) {
    // The plot holds at most kMaxRecords satellites whatever count the receiver reports.
    const int count = std::min(m_pGPS->SatelliteCount(), kMaxRecords);
    for (int i = 0; i < count; ++i) {
      gps_SatelliteData record;
      if (!m_pGPS->GetNthSatelliteData(i, record))
        break;
      satellites.push_back(record);
    }
  }
  Draw(satellites);
}

CPoint CGPSStatusSatellitesDlg::MarkerCentre(double elevation, double azimuth) const
{
  const int H = m_rcPlot.Height() / 2;
  const int c = H - 20;
  const double d = c - elevation * m_dScale * 180.0 / kPi;
  const double north = d * std::cos(azimuth);
  const double east = d * std::sin(azimuth);
  const int x = static_cast<int>(c + east);
  const int y = static_cast<int>(c - north);
  return CPoint(x + 20, y + 20);
}

void CGPSStatusSatellitesDlg::Draw(const std::vector<gps_SatelliteData>& satellites)
{
  if (!m_dcMem.GetSafeHdc())
    return;
  const int width = m_rcPlot.Width();
  const int h = m_rcPlot.Height();
  const int H = h / 2;
  const int R = H - 10;
  m_dScale = (2.0 * R - 20.0) * 0.5 / 90.0;
  m_dcMem.FillSolidRect(0, 0, width, h, m_clrBack);

  // The elevation mask: a white disc inside a red ring.
  CPen maskPen(PS_SOLID, 3, RGB(255, 0, 0));
  CPen* oldPen = m_dcMem.SelectObject(&maskPen);
  CGdiObject* oldBrush = m_dcMem.SelectStockObject(WHITE_BRUSH);
  const int mask = m_pGPS ? m_pGPS->PosElevationMask() : 0;
  const int e = static_cast<int>(mask * m_dScale);
  m_dcMem.Ellipse(e + 20, e + 20, 2 * R - e, 2 * R - e);

  // The horizon and every 10 degrees of elevation, and a dot at the zenith.
  CPen gridPen(PS_SOLID, 1, _complementarycolor(m_clrBack));
  m_dcMem.SelectObject(&gridPen);
  m_dcMem.SelectStockObject(HOLLOW_BRUSH);
  const int s = static_cast<int>(10.0 * m_dScale);
  for (int i = 0; i <= 8; ++i)
    m_dcMem.Ellipse(20 + i * s, 20 + i * s, 2 * R - i * s, 2 * R - i * s);
  const int m = static_cast<int>(90.0 * m_dScale);
  m_dcMem.Ellipse(m + 19, m + 19, m + 21, m + 21);

  // The satellites, 38 pixels across, in the colour of their constellation.
  m_nDrawn = 0;
  for (const gps_SatelliteData& satellite : satellites) {
    const CPoint centre = MarkerCentre(satellite.elevation, satellite.azimuth);
    const int x = centre.x - 20;
    const int y = centre.y - 20;
    if (const int brush = BrushOf(satellite); brush >= 0)
      m_dcMem.SelectObject(&m_brushes[static_cast<size_t>(brush)]);
    m_dcMem.Ellipse(x + 1, y + 1, x + 39, y + 39);
    ++m_nDrawn;
  }
  m_dcMem.SelectObject(oldPen);
  m_dcMem.SelectObject(oldBrush);
  if (m_hWnd)
    Invalidate();
}

void CGPSStatusSatellitesDlg::ShowMask()
{
  m_mask.m_value = m_pGPS ? m_pGPS->PosElevationMask() : 0;
  sensordlg::Redisplay(m_mask, m_writing);
}

void CGPSStatusSatellitesDlg::OnMaskChange()
{
  if (m_writing)
    return;
  UpdateData(TRUE);
  CString text;
  m_mask.GetWindowText(text);
  const int value = text.IsEmpty() ? INT_MAX : static_cast<int>(std::wcstol(text.GetString(), nullptr, 10));
  if (value == INT_MAX || value < 0 || value > 90) {
    V21MessageBox(L"", L"Mask angle must be between 0 and 90", MB_OK | MB_ICONERROR, this);
    ShowMask();
    return;
  }
  m_mask.m_value = value;
  if (m_pGPS && m_pGPS->Simulator()) {
    CClientDC window(this);
    window.FillSolidRect(&m_rcPlot, ::GetSysColor(COLOR_3DFACE));
  }
  if (m_pGPS)
    m_pGPS->SetPosElevationMask(value);
  Rebuild();
  m_bMaskChanged = true;
}

void CGPSStatusSatellitesDlg::OnPaint()
{
  CPaintDC dc(this);
  if (!m_dcMem.GetSafeHdc())
    return;
  dc.FillSolidRect(&m_rcPlot, m_clrBack);
  dc.BitBlt(m_rcPlot.left, m_rcPlot.top, m_rcPlot.Width(), m_rcPlot.Height(), &m_dcMem, 0, 0, SRCCOPY);
}

void CGPSStatusSatellitesDlg::OnDestroy()
{
  if (m_pOldBitmap && m_dcMem.GetSafeHdc())
    m_dcMem.SelectObject(m_pOldBitmap);
  m_pOldBitmap = nullptr;
  CGPSStatusPage::OnDestroy();
}

// ---------------------------------------------------------------------------------------------
// Planning page

BEGIN_MESSAGE_MAP(CGPSStatusPlanningDlg, CGPSStatusPage)
ON_MESSAGE(PSM_SATELLITE_PLANNING, &CGPSStatusPlanningDlg::OnAlmanac)
ON_BN_CLICKED(CGPSStatusPlanningDlg::kNext, &CGPSStatusPlanningDlg::OnNext)
ON_BN_CLICKED(CGPSStatusPlanningDlg::kPrev, &CGPSStatusPlanningDlg::OnPrev)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CGPSStatusPlanningDlg::CGPSStatusPlanningDlg(CGPS* gps, VU21GenericDlg* owner) : CGPSStatusPage(IDD, gps, owner)
{
}

CGPSStatusPlanningDlg::~CGPSStatusPlanningDlg()
{
  if (m_pOldBitmap && m_dcMem.GetSafeHdc())
    m_dcMem.SelectObject(m_pOldBitmap);
  sensordlg::DeleteButtons(m_buttons);
}

VU21BitmapButton* CGPSStatusPlanningDlg::Button(UINT id) const
{
  return sensordlg::FindButton(m_buttons, id);
}

BOOL CGPSStatusPlanningDlg::OnInitDialog()
{
  CGPSStatusPage::OnInitDialog();
  m_buttons[0] = sensordlg::MakeTextButton(this, kPrev, L"Prev");
  m_buttons[1] = sensordlg::MakeTextButton(this, kNext, L"Next");
  for (VU21BitmapButton* button : m_buttons)
    ::SetWindowPos(button->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  m_clrBack = VU21GenericDlg::GetBkColor();
  CClientDC window(this);
  m_dcMem.CreateCompatibleDC(&window);
  m_rcChart = PlaceOf(*this, kChart);
  m_bmpChart.CreateCompatibleBitmap(&window, m_rcChart.Width(), m_rcChart.Height());
  m_pOldBitmap = m_dcMem.SelectObject(&m_bmpChart);
  m_dcMem.FillSolidRect(0, 0, m_rcChart.Width(), m_rcChart.Height(), m_clrBack);
  const SYSTEMTIME now = LocalNow(m_pGPS);
  m_nDay = static_cast<int>(_greg2mjd(now.wYear, now.wMonth, now.wDay));
  m_nBiasMinutes = BiasMinutesOn(m_nDay);
  const auto size = [](UINT id) { return static_cast<int>(std::wcstol(sensordlg::Text(id).GetString(), nullptr, 10)); };
  m_fontSmall.CreatePointFont(size(IDS_SMALL_SIZE), sensordlg::Text(IDS_SMALL_FACE), &m_dcMem);
  m_fontTitle.CreatePointFont(size(IDS_TITLE_SIZE), sensordlg::Text(IDS_TITLE_FACE), &m_dcMem);
  return TRUE;
}

int CGPSStatusPlanningDlg::OnSetActive()
{
  CGPSStatusPage::OnSetActive();
  Redraw();
  Invalidate();
  return 1;
}

LRESULT CGPSStatusPlanningDlg::OnAlmanac(WPARAM, LPARAM)
{
  Redraw();
  Invalidate();
  return 0;
}

void CGPSStatusPlanningDlg::ShowDay(int day)
{
  m_nDay = day;
  m_nBiasMinutes = BiasMinutesOn(day);
  Redraw();
  if (m_hWnd) {
    Invalidate();
    UpdateWindow();
  }
}

void CGPSStatusPlanningDlg::OnNext()
{
  ShowDay(m_nDay + 1);
}

void CGPSStatusPlanningDlg::OnPrev()
{
  ShowDay(m_nDay - 1);
}

bool CGPSStatusPlanningDlg::Source(gps_Almanac& almanac, geo_llh& position)
{
  if (!m_pGPS)
    return false;
  if (m_pGPS->Simulator()) {
    // A simulated receiver plans for the project's almanac at the first flagged calibration
    // point of the site localization.
    CSiteParameters* site = CSiteParameters::Instance();
    if (!site)
      return false;
    if (site->m_pProject)
      site->m_pProject->GetAlmanac(almanac);
    jp_Calvoro::CStdTransform* localization = site->Localization();
    if (!localization)
      return false;
    for (int i = 0; i < localization->NumberOfPoints(); ++i) {
      morvath_CalibrationPoint point{};
      if (!localization->GetNthPoint(i, &point) || !(point.flags & 1))
        continue;
      position = point.wgs84;
      if (position.height == kUnset)
        position.height = 0.0;
      return true;
    }
    return false;
  }
  m_pGPS->Almanac(almanac);
  if (!(m_pGPS->PosFix() & kFixPosition))
    return false;
  m_pGPS->GetWGS84(position);
  return true;
}

std::vector<CPoint> CGPSStatusPlanningDlg::CurveOf(const CAlmanac& almanac, const geo_llh& position, int mask,
                                                   int day, double biasHours, int chartHeight, int halfStep,
                                                   double pixelsPerMetre)
{
  std::vector<CPoint> curve;
  // The local day starts at the zone's bias from midnight UTC: east of UTC on the day before.
  double t = biasHours * 3600.0;
  if (t < 0.0) {
    t += 86400.0;
    --day;
  }
  for (int i = 0; i < kCurvePoints; ++i) {
    if (t > 86400.0) {
      ++day;
      t -= 86400.0;
    }
    USHORT week = 0;
    double secondsOfWeek = 0.0;
    _mjd2gps(static_cast<ULONG>(day), t, week, secondsOfWeek);
    double pdop = 0.0, hdop = 0.0, vdop = 0.0;
    const std::uint16_t used = almanac.ComputeDOPs(static_cast<std::uint16_t>(week % 1024), secondsOfWeek, &position,
                                                   static_cast<double>(mask), pdop, hdop, vdop);
    int y = -10;
    if (used >= 4) {
      y = chartHeight - 50 - static_cast<int>(vdop * 0.011 * pixelsPerMetre);
      if (y < 0)
        y = -10;
    }
    curve.emplace_back(50 + i * halfStep, y);
    t += 1800.0;
  }
  return curve;
}

void CGPSStatusPlanningDlg::Redraw()
{
  if (!m_dcMem.GetSafeHdc())
    return;
  CDC& dc = m_dcMem;
  const int w = m_rcChart.Width();
  const int h = m_rcChart.Height();
  const COLORREF fore = _complementarycolor(m_clrBack);
  dc.FillSolidRect(0, 0, w, h, m_clrBack);
  CPen axisPen(PS_SOLID, 1, fore);
  CPen* oldPen = dc.SelectObject(&axisPen);

  dc.MoveTo(50, 0);
  dc.LineTo(50, h - 50);
  dc.LineTo(w - 10, h - 50);
  const unsigned short step = static_cast<unsigned short>(static_cast<unsigned short>(w - 70) / 24);
  for (int k = 0; k <= 24; ++k) {
    dc.MoveTo(50 + k * step, h - 50);
    dc.LineTo(50 + k * step, h - 42);
  }

  CFont* oldFont = dc.SelectObject(&m_fontSmall);
  dc.SetTextColor(fore);
  dc.SetBkMode(TRANSPARENT);
  const int cx = dc.GetTextExtent(CString(L"2400")).cx;
  for (int k = 0; k <= 12; ++k) {
    CString label;
    label.Format(L"%04i", k * 200);
    const int x = 50 + 2 * k * step;
    CRect rect(x - cx, h - 40, x + cx, h);
    dc.DrawText(label, &rect, DT_CENTER | DT_NOCLIP);
  }

  CQuantityUnits* units = CQuantityUnits::Instance();
  double p = 0.0;
  const auto scaleLabel = [&](int y, const CString& text) {
    dc.MoveTo(50, y);
    dc.LineTo(42, y);
    CRect rect(0, y - 50, 38, y + 50);
    dc.DrawText(text, &rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  };
  if (units->VerticalDistance() == vdist_Meters) {
    p = (h - 60) / 0.05;
    const int spacing = static_cast<int>((h - 60) / 5.0);
    for (int i = 0; i <= 5; ++i) {
      CString text;
      text.Format(L"%icm", i);
      scaleLabel(h - 50 - i * spacing, text);
    }
  } else {
    p = (h - 60) / units->VDistanceToMetres(0.2);
    const int spacing = static_cast<int>(units->VDistanceToMetres(0.1) * p);
    for (int i = 0; i <= 2; ++i) {
      CString text;
      text.Format(L"0.%i'", i);
      scaleLabel(h - 50 - i * spacing, text);
    }
  }

  m_curve.clear();
  gps_Almanac almanac;
  geo_llh position{0.0, 0.0, 0.0};
  if (Source(almanac, position)) {
    CPen curvePen(PS_SOLID, 4, RGB(0, 191, 0));
    dc.SelectObject(&curvePen);
    m_curve =
        CurveOf(CAlmanac(almanac), position, m_pGPS->PosElevationMask(), m_nDay, BiasHours(), h, step / 2, p);
    for (size_t i = 0; i < m_curve.size(); ++i) {
      if (i == 0)
        dc.MoveTo(m_curve[i].x, m_curve[i].y);
      else
        dc.LineTo(m_curve[i].x, m_curve[i].y);
    }
    const SYSTEMTIME now = LocalNow(m_pGPS);
    const double hours = now.wHour + now.wMinute / 60.0;
    if (m_nDay == static_cast<int>(_greg2mjd(now.wYear, now.wMonth, now.wDay)) && hours > 0.0 && hours < 24.0) {
      CPen nowPen(PS_SOLID, 3, RGB(191, 0, 0));
      dc.SelectObject(&nowPen);
      const int x = 50 + static_cast<int>(hours * step);
      dc.MoveTo(x, h - 50);
      dc.LineTo(x, 0);
      dc.SelectObject(&axisPen);
    }
    dc.SelectObject(&axisPen);
  }

  // The title: the day shown.
  USHORT year = 0, month = 0, dayOfMonth = 0, weekday = 0;
  _mjd2greg(static_cast<ULONG>(m_nDay), year, month, dayOfMonth, weekday);
  SYSTEMTIME shown{};
  shown.wYear = year;
  shown.wMonth = month;
  shown.wDay = dayOfMonth;
  shown.wDayOfWeek = weekday;
  wchar_t date[128] = {};
  units->FormatSystemDate(shown, date, 128);
  m_title.Format(L"Estimated precisions for :\n\r%s", date);
  dc.SelectObject(&m_fontTitle);
  CRect titleRect(57, 0, 200, 150);
  dc.DrawText(m_title, &titleRect, DT_NOCLIP);
  dc.SelectObject(oldFont);
  dc.SelectObject(oldPen);
}

void CGPSStatusPlanningDlg::OnPaint()
{
  CPaintDC dc(this);
  if (m_dcMem.GetSafeHdc())
    dc.BitBlt(m_rcChart.left, m_rcChart.top, m_rcChart.Width(), m_rcChart.Height(), &m_dcMem, 0, 0, SRCCOPY);
}

void CGPSStatusPlanningDlg::OnDestroy()
{
  if (m_pOldBitmap && m_dcMem.GetSafeHdc())
    m_dcMem.SelectObject(m_pOldBitmap);
  m_pOldBitmap = nullptr;
  sensordlg::DeleteButtons(m_buttons);
  CGPSStatusPage::OnDestroy();
}
