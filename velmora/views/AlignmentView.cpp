/*
 * Draws the current alignment as a plan: centre line, key-point markers with station labels, and a
 * scale bar, either into the plan's memory bitmap or onto a printed page. Document changes reach
 * OnUpdate, which rebuilds the caches when the alignments changed and then sets the view; SetView
 * redraws the bitmap through DrawAlignment. Printing runs from OnPrint through OnDraw to
 * PrintPage, which fits the road to the map rectangle and calls the same DrawAlignment. Zooming,
 * drawing and printing all read the first geometry cache, so it must be rebuilt before them when
 * the road changes; with no cache there is no alignment to show.
 */
#include "velmora/views/AlignmentView.h"

#include "pemrin/PrintTitleBlock.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadGeometryCache.h"
#include "velmora/AppSettings.h"
#include "velmora/MainFrame.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/resources/AlignmentWindowResource.h"
#include "velmora/resources/PlanViewResource.h"
#include "velmora/resources/ProfileViewResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <cmath>

// Both scale bar ids share one handler and one check state, so the two commands cannot disagree.
// Element insert and delete have just their enabling handled in this map, not the commands
// themselves.
IMPLEMENT_DYNCREATE(CAlignmentView, CQJ3PlanView)

BEGIN_MESSAGE_MAP(CAlignmentView, CQJ3PlanView)
ON_COMMAND(CAlignmentView::kCmdToggleScaleBar, &CAlignmentView::OnToggleScaleBar)
ON_COMMAND(CAlignmentView::kCmdFrameScaleBar, &CAlignmentView::OnToggleScaleBar)
ON_UPDATE_COMMAND_UI(CAlignmentView::kCmdToggleScaleBar, &CAlignmentView::OnUpdateToggleScaleBar)
ON_UPDATE_COMMAND_UI(CAlignmentView::kCmdFrameScaleBar, &CAlignmentView::OnUpdateToggleScaleBar)
ON_UPDATE_COMMAND_UI(CAlignmentView::kCmdElementInsert, &CAlignmentView::OnUpdateNeedsElements)
ON_UPDATE_COMMAND_UI(CAlignmentView::kCmdElementDelete, &CAlignmentView::OnUpdateNeedsElements)
END_MESSAGE_MAP()

namespace {

// Tolerance of the centre line's chords, in metres.
constexpr double kAlignmentTolerance = 0.002;
// The key-point kinds that carry a kind prefix in their label.
constexpr int kLastLabelledKind = georoad_KeyCS;
// Pen style of a mine project's centre line: geometric, square ends, dashed.
constexpr DWORD kMineCentreLineStyle = 0x10101;
// The project plan's editing commands: copy, cut, paste, select all, delete points.
constexpr UINT kPlanEditingCommands[] = {57634, 57635, 57637, 32865, 32914};

// Null when the application object is missing or of another class. Callers must cope with that:
// drawing falls back to an 8 point font and the title block to size 10.
const CAppSettings* AlignmentViewSettings()
{
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  return app ? app->Settings() : nullptr;
}

} // namespace

// The constructor reads from this key and the destructor writes to it, so both must go on building
// it here.
CString CAlignmentView::ScaleBarKey()
{
  return velmora::ResourceString(IDS_SETTINGS_ROOT) + velmora::ResourceString(IDS_SETTINGS_PRODUCT);
}

// The scale bar is shown unless a stored value says otherwise. The key is created when it does not
// exist yet, which lets the destructor, which merely opens it, find it later.
CAlignmentView::CAlignmentView()
{
  m_alignmentScaleBar = TRUE;
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, ScaleBarKey(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
    DWORD value = 0, size = sizeof(value), type = 0;
    // A value of another size than four bytes is ignored and the default stays. The value type is
    // not looked at; the destructor writes the flag as four bytes of REG_BINARY.
    if (::RegQueryValueExW(key, velmora::ResourceString(IDS_ALIGNVIEW_SCALE_BAR_VALUE), nullptr, &type,
                           reinterpret_cast<LPBYTE>(&value), &size) == ERROR_SUCCESS &&
        size == sizeof(value))
      m_alignmentScaleBar = static_cast<BOOL>(value);
    ::RegCloseKey(key);
  }
}

CAlignmentView::~CAlignmentView()
{
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, ScaleBarKey(), 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
    const DWORD value = static_cast<DWORD>(m_alignmentScaleBar);
    ::RegSetValueExW(key, velmora::ResourceString(IDS_ALIGNVIEW_SCALE_BAR_VALUE), 0, REG_BINARY,
                     reinterpret_cast<const BYTE*>(&value), sizeof(value));
    ::RegCloseKey(key);
  }
  // The project plan's destructor writes back the plan's own flag, which this view never changes:
  // it takes the value stored now, so a plan window closed meanwhile keeps its choice.
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, CQJ3Doc::SettingsKeyName(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD value = 0, size = sizeof(value), type = 0;
    if (::RegQueryValueExW(key, velmora::ResourceString(IDS_QJ3_SCALE_BAR_VALUE), nullptr, &type,
                           reinterpret_cast<LPBYTE>(&value), &size) == ERROR_SUCCESS &&
        size == sizeof(value))
      m_showScaleBar = static_cast<BOOL>(value);
    ::RegCloseKey(key);
  }
}

CGeoRoad* CAlignmentView::CurrentAlignment() const
{
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  return project ? project->CurrentAlignment() : nullptr;
}

// The pointer stays owned by m_roadGeometryCaches and dies with the next RebuildAlignmentCache, so
// it must not be kept across an update.
const CGeoRoadGeometryCache* CAlignmentView::GeometryCache() const
{
  return m_roadGeometryCaches.empty() ? nullptr : m_roadGeometryCaches.front().get();
}

void CAlignmentView::OnInitialUpdate()
{
  // The plan base's initial update with the tooltip control; the project plan's own (its redraw
  // timer, render objects and site registration) is not this view's.
  CQJ3PlanViewLayers::OnInitialUpdate();
  if (const CAppSettings* settings = AlignmentViewSettings())
    SetBackgroundColor(settings->mapBackgroundColor);
  // The cache is built here already, so the alignment shows as soon as the window opens.
  OnUpdate(this, qj3hint_InitialUpdate | qj3hint_Alignments, nullptr);
  SetToolTipMode(1);
}

// A plain redraw or a closed profile keeps the caches and repeats the present view. Otherwise the
// alignments bit decides on a rebuild, and a hint of 0 keeps the present centre and scale while
// any other hint goes to ZoomToExtents.
void CAlignmentView::OnUpdate(CView*, LPARAM lHint, CObject*)
{
  if (lHint == qj3hint_RedrawB || lHint == qj3hint_RedrawA || (lHint & qj3hint_ProfileClosed)) {
    SetView(m_centre, m_scale, m_rotation);
    return;
  }
  m_roadIterator.ForceStationReassessment(500);
  m_roadIterator.EnableExtrapolationBeyondRoadExtents(false);
  // The rebuild has to come before ZoomToExtents below, which takes the road's extents from the
  // cache.
  if (lHint & qj3hint_Alignments)
    RebuildAlignmentCache();
  m_roadIterator.Set(CurrentAlignment());
  m_roadIterator.ForceStationReassessment(2000);
  if (lHint != 0)
    ZoomToExtents(static_cast<int>(lHint));
  else
    SetView(m_centre, m_scale, m_rotation);
}

void CAlignmentView::RebuildAlignmentCache()
{
  // The old caches go first, so that a missing road or one without elements leaves the vectors
  // empty and nothing of the former alignment is drawn.
  FreeRoadCaches();
  m_roadFeatureSelections.clear();
  m_roadSectionSelections.clear();
  CGeoRoad* road = CurrentAlignment();
  if (!road || road->NumberHorizontalElements() < 1)
    return;
  CWaitCursor wait;
  CQJ3Doc* doc = GetDocument();
  const bool mine = doc && doc->FileType().CompareNoCase(L"MS3") == 0;
  auto geometry = std::make_unique<CGeoRoadGeometryCache>();
  geometry->Set(road, kAlignmentTolerance);
  for (std::size_t k = 0; k < geometry->Lines().size(); ++k) {
    CGeoRoad2DLine* line = geometry->Line(k);
    if (k == 0 && mine) {
      line->colour = RGB(255, 255, 255);
      line->flags1 = kMineCentreLineStyle;
      line->flags2 = 5;
    } else {
      line->colour = k == 0 ? RGB(192, 0, 0) : RGB(255, 255, 0);
      line->flags1 = 0;
      line->flags2 = 1;
    }
  }
  auto sections = std::make_unique<CGeoRoadSectionsCache>();
  sections->Set(road, road->StationInterval());
  // Both caches are handed over after both are filled, so an exception while filling leaves the
  // vectors empty rather than out of step.
  m_roadGeometryCaches.push_back(std::move(geometry));
  m_roadSectionsCaches.push_back(std::move(sections));
  m_roadSectionSelections.resize(1);
}

// Gives pixels per metre, the smaller of the two ratios so that both ranges fit. A window of 1000
// by 500 pixels and a road 400 m east by 100 m north give min(2.5, 5) = 2.5. An east range of 0
// divides to infinity, and the northing ratio then wins.
double CAlignmentView::FittingScale(int width, int height, double northRange, double eastRange)
{
  if (northRange == 0)
    return 100.0;
  // A client area of no width or height (minimised, split to nothing) fits nothing: the scale of
  // a road without northing range stands in.
  const double scale = std::min(width / eastRange, height / northRange);
  return scale > 0 && std::isfinite(scale) ? scale : 100.0;
}

void CAlignmentView::ZoomToExtents(int request)
{
  const CGeoRoadGeometryCache* cache = GeometryCache();
  CGeoRoad* road = CurrentAlignment();
  if (!road || road->NumberHorizontalElements() < 1 || !cache)
    return;
  // The view is pushed even when the road already lies inside the window and centre and scale stay
  // as they are.
  PushZoomHistory();
  const double minNorth = cache->MinNorthing(), maxNorth = cache->MaxNorthing();
  const double minEast = cache->MinEasting(), maxEast = cache->MaxEasting();
  geo_nee centre = m_centre;
  centre.north = (minNorth + maxNorth) / 2;
  centre.east = (minEast + maxEast) / 2;
  const double scale = FittingScale(m_width, m_height, maxNorth - minNorth, maxEast - minEast);
  // Unless the zoom was asked for explicitly, the user's centre and scale are kept as long as the
  // whole road lies inside the window's present bounds.
  const bool outside =
      maxNorth > m_northMax || minNorth < m_northMin || maxEast > m_eastMax || minEast < m_eastMin;
  if (request == kZoomExplicit || outside) {
    m_centre.north = centre.north;
    m_centre.east = centre.east;
    // Leaves a margin: a road that would span 1000 pixels spans 900.
    m_scale = scale * 0.9;
  }
  SetView(m_centre, m_scale, m_rotation);
}

// The base must take the new view first, because DrawAlignment converts coordinates with it. While
// printing, the bitmap is left alone, as PrintPage calls DrawAlignment itself. The window is
// invalidated without erasing, which avoids a flash of background before the bitmap is painted.
void CAlignmentView::SetView(const geo_nee& centre, double scale, double rotation)
{
  CQJ3PlanView::SetView(centre, scale, rotation);
  if (m_dib && !m_printing)
    DrawAlignment();
  if (GetSafeHwnd())
    Invalidate(FALSE);
}

// The empty body swallows the message: no menu opens, and neither the base classes nor the parent
// window get to see it.
void CAlignmentView::OnContextMenu(CWnd*, CPoint) {}

// The message map inherits the plan's handlers, so its editing commands are turned away before the
// map is searched. FALSE means not handled, and the frame goes on routing the command elsewhere.
// The rest goes straight to CView, past any override in the plan classes.
BOOL CAlignmentView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  for (UINT editing : kPlanEditingCommands)
    if (nID == editing)
      return FALSE;
  return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CAlignmentView::PreTranslateMessage(MSG* pMsg)
{
  return CView::PreTranslateMessage(pMsg);
}

// Kinds from georoad_KeyPOB to georoad_KeyCS get their prefix text with the station filled in.
// Another kind gets the bare station if it is the last point, and otherwise an empty string, which
// DrawAlignment takes as no label.
CString CAlignmentView::KeyPointLabel(const RoadKeyPoint& point, bool last, const CQuantityUnits& units)
{
  wchar_t buffer[64];
  const CString station = units.FormatStationing(point.station, units.HDistPrecision(), buffer, 64);
  if (point.code >= georoad_KeyPOB && point.code <= kLastLabelledKind) {
    CString text;
    text.Format(KeyPointLabelText(point.code), static_cast<LPCWSTR>(station));
    return text;
  }
  return last ? station : CString();
}

// Serves screen and printer alike: m_printing chooses the target, the pens and the marker sizes.
// Everything selected into the target is put back before the end, since the memory context
// outlives the call.
void CAlignmentView::DrawAlignment()
{
  CMainFrame* main = GetMainFrame();
  CFrameWnd* active = main ? main->GetActiveFrame() : nullptr;
  if (!active || !active->GetMessageBar() || m_roadGeometryCaches.empty())
    return;
  ++m_alignmentDrawPasses;
  CQJ3Doc* doc = GetDocument();
  CQuantityUnits* units = doc ? doc->Units() : nullptr;
  CDC* target = m_printing ? m_printDC : &m_memDC;
  const CAppSettings* settings = AlignmentViewSettings();
  if (settings)
    m_backgroundColor = settings->mapBackgroundColor;
  CFont font;
  // CreatePointFont counts in tenths of a point, so size 8 is passed as 80; the target context
  // gives the height at its own resolution.
  font.CreatePointFont(10 * (settings ? settings->mapFontSize : 8), L"MS Sans Serif", target);

  CPoint savedOrigin(0, 0);
  if (m_printing) {
    CBrush white(RGB(255, 255, 255));
    target->FillRect(&m_printTitleRect, &white);
    savedOrigin = target->GetViewportOrg();
    // Moves the drawing up by half the title block's height. The clip region set by PrintPage is
    // kept in device units and does not move along.
    target->SetViewportOrg(savedOrigin.x, savedOrigin.y - m_printTitleRect.Height() / 2);
  } else {
    m_memDC.FillSolidRect(&m_clientRect, m_backgroundColor);
  }

  CGeoRoadGeometryCache& cache = *m_roadGeometryCaches.front();
  if (!cache.Lines().empty()) {
    const CGeoRoad2DLine& line = cache.Lines().front();
    const COLORREF colour = line.colour & 0xFFFFFF;
    const int width = std::max(1, static_cast<int>(line.flags2));
    // A solid line of width 1 on screen goes through the plan's own SelectPen and CacheLine; other
    // styles, and all printing, use a GDI pen.
    const bool plain = width == 1 && line.flags1 == 0;
    CPen pen;
    CPen* oldPen = nullptr;
    if (plain && !m_printing) {
      SelectPen(PS_SOLID, 1, colour);
    } else {
      LOGBRUSH brush{BS_SOLID, colour, 0};
      const DWORD style = plain ? static_cast<DWORD>(PS_SOLID) : line.flags1;
      // CreatePen does not take geometric styles with end caps, so these need ExtCreatePen.
      if (style & PS_GEOMETRIC)
        pen.Attach(::ExtCreatePen(style, static_cast<DWORD>(width), &brush, 0, nullptr));
      else
        pen.CreatePen(static_cast<int>(style), width, colour);
      oldPen = target->SelectObject(&pen);
    }
    for (std::size_t i = 1; i < line.vertices.size(); ++i) {
      int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      WorldToWindow(line.vertices[i - 1].east, line.vertices[i - 1].north, x1, y1);
      WorldToWindow(line.vertices[i].east, line.vertices[i].north, x2, y2);
      if (!ClipLine(x1, y1, x2, y2))
        continue;
      if (plain && !m_printing) {
        CacheLine(x1, y1, x2, y2);
      } else {
        target->MoveTo(x1, y1);
        target->LineTo(x2, y2);
      }
    }
    // An empty oldPen tells that the SelectPen branch was taken, which DeselectPen must close.
    if (oldPen)
      target->SelectObject(oldPen);
    else
      DeselectPen();
  }

  const std::vector<RoadKeyPoint>& keys = cache.HorizontalKeyPoints();
  // Includes the test for units, so the dereference in the loop below relies on it.
  const bool labels = doc && (doc->m_nPlanDrawFlags & qj3draw_StationTexts) && units;
  CFont* oldFont = target->SelectObject(&font);
  const COLORREF textColour = m_printing ? RGB(0, 0, 0) : _complementarycolor(m_backgroundColor);
  const COLORREF oldText = target->SetTextColor(textColour);
  const int oldMode = target->SetBkMode(TRANSPARENT);
  const int dpi = m_printing ? target->GetDeviceCaps(LOGPIXELSX) : 96;
  // Rounds to the nearest pixel: at 600 dpi, 0.3 mm is 7.09 and gives 7. At a low resolution the
  // result can be 0, hence the minimum of 1 for the marker's side.
  auto printPixels = [dpi](double millimetres) { return static_cast<int>(millimetres * dpi / 25.4 + 0.5); };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const RoadKeyPoint& k = keys[i];
    int x = 0, y = 0;
    if (!WorldToWindow(k.point.east, k.point.north, x, y))
      continue;
    if (m_printing) {
      const int side = std::max(1, printPixels(0.3)), offset = printPixels(0.1);
      target->StretchBlt(x - offset, y - offset, side, side, &m_dotMarkerDC, 0, 0, 3, 3, SRCCOPY);
    } else {
      m_memDC.BitBlt(x - 1, y - 1, 3, 3, &m_dotMarkerDC, 0, 0, SRCCOPY);
    }
    if (!labels)
      continue;
    const CString text = KeyPointLabel(k, i + 1 == keys.size(), *units);
    if (text.IsEmpty())
      continue;
    const int o = m_printing ? printPixels(0.2) : 2;
    CRect box(x + o, y + o, x + 100, y + 20);
    target->DrawText(text, &box, DT_NOCLIP);
  }
  target->SetBkMode(oldMode);
  target->SetTextColor(oldText);
  target->SelectObject(oldFont);

  if (m_printing) {
    // The shift ends here, so the north arrow and scale bar are placed from the page's own origin.
    target->SetViewportOrg(savedOrigin);
    DrawNorthArrow();
    if (m_alignmentScaleBar)
      DrawPrintScaleBar();
  } else if (m_alignmentScaleBar) {
    DrawAlignmentScaleBar();
  }
  // The font was deselected above; GDI does not delete a font that is still selected.
  font.DeleteObject();
}

// The bar is a fixed 100 pixels long and its label changes with the scale. LineTo leaves out its
// end point, so the ticks cover rows 10 to 20.
void CAlignmentView::DrawAlignmentScaleBar()
{
  const COLORREF colour = _complementarycolor(m_backgroundColor);
  CPen pen(PS_SOLID, 1, colour);
  CPen* oldPen = m_memDC.SelectObject(&pen);
  m_memDC.MoveTo(10, 15);
  m_memDC.LineTo(110, 15);
  m_memDC.MoveTo(10, 10);
  m_memDC.LineTo(10, 21);
  m_memDC.MoveTo(110, 10);
  m_memDC.LineTo(110, 21);
  m_memDC.SelectObject(oldPen);
  CQJ3Doc* doc = GetDocument();
  // Without units or a positive scale the bar stays unlabelled; written this way, the test also
  // catches a scale that is not a number.
  if (!doc || !doc->Units() || !(m_scale > 0))
    return;
  // The ground length of 100 pixels: at 2 pixels per metre it is 50 m.
  const double d = 100.0 / m_scale;
  wchar_t buffer[64];
  const int oldMode = m_memDC.SetBkMode(TRANSPARENT);
  const COLORREF oldText = m_memDC.SetTextColor(colour);
  CRect box(10, 16, 110, 17);
  m_memDC.DrawText(doc->Units()->FormatHDistance(d, ScaleBarDecimals(d), buffer, 64), -1, &box,
                   DT_CENTER | DT_NOCLIP);
  m_memDC.SetTextColor(oldText);
  m_memDC.SetBkMode(oldMode);
}

// A map of 1000 by 800 pixels with extents of 200 m north and 500 m east gives min(800 / 200, 1000
// / 500) = 2. The fallback counts when both extents are 0.
double CAlignmentView::PrintFitScale(int mapWidth, int mapHeight, double northExtent, double eastExtent,
                                     double fallback)
{
  // Each extent that is not 0 limits the scale; a line running exactly along one axis is fitted
  // by the other alone.
  double scale = 0;
  bool any = false;
  if (northExtent > 0) {
    scale = std::abs(mapHeight) / northExtent;
    any = true;
  }
  if (eastExtent > 0) {
    const double byWidth = std::abs(mapWidth) / eastExtent;
    scale = any ? std::min(scale, byWidth) : byWidth;
    any = true;
  }
  return any ? scale : fallback;
}

void CAlignmentView::PrintPage(CDC* pDC)
{
  CPrintTitleBlock block(pDC);
  block.SetMargins(static_cast<unsigned short>(m_printMargins));
  block.GetMapRect(m_printMapRect);
  block.GetTitleRect(m_printTitleRect);
  // The block's rectangles are low-metric; the drawing works in device pixels.
  const int oldMode = pDC->SetMapMode(MM_LOMETRIC);
  pDC->LPtoDP(&m_printMapRect);
  pDC->LPtoDP(&m_printTitleRect);
  pDC->SetMapMode(oldMode);
  m_printMapRect.NormalizeRect();
  m_printTitleRect.NormalizeRect();

  const CGeoRoadGeometryCache* cache = GeometryCache();
  if (cache) {
    // The alignment's extents in whole metres, widened so that it fills 90 % of the map.
    const double north = std::round((cache->MaxNorthing() - cache->MinNorthing()) / 0.9);
    const double east = std::round((cache->MaxEasting() - cache->MinEasting()) / 0.9);
    // The screen scale enlarged by the tighter ratio of map to window, so about the same ground
    // fits. The minimum of 1 guards against a window without height or width.
    const double fallback =
        m_scale * std::min(static_cast<double>(m_printMapRect.Height()) / std::max(1, m_height),
                           static_cast<double>(m_printMapRect.Width()) / std::max(1, m_width));
    EnterPrintingMode(pDC);
    pDC->IntersectClipRect(&m_printMapRect);
    SetPrintView(m_centre,
                 PrintFitScale(m_printMapRect.Width(), m_printMapRect.Height(), north, east, fallback),
                 m_rotation);
    DrawAlignment();
    ExitPrintingMode();
    // Lifts the map's clipping, which would otherwise cut off the title block.
    pDC->SelectClipRgn(nullptr);
  }

  // The title block is printed even without an alignment, with the road name left empty. Saving
  // and restoring the context undoes the mapping mode, pen and brush chosen for it.
  const int saved = pDC->SaveDC();
  pDC->SetMapMode(MM_LOMETRIC);
  pDC->SelectStockObject(BLACK_PEN);
  pDC->SelectStockObject(HOLLOW_BRUSH);
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  CGeoRoad* road = CurrentAlignment();
  const CAppSettings* settings = AlignmentViewSettings();
  const CString roadLine =
      velmora::ResourceString(IDS_PROFILE_ROAD_NAME) + L": " + (road ? CString(road->Name()) : CString());
  block.SetStrings(settings ? static_cast<LPCWSTR>(settings->printTitleCompany) : L"", roadLine,
                   project ? static_cast<LPCWSTR>(project->Name()) : L"",
                   doc ? static_cast<LPCWSTR>(doc->GetPathName()) : L"");
  if (settings) {
    block.SetCommentString(settings->printTitleComment);
    block.SetFontSize(static_cast<unsigned short>(settings->printFontSize));
  } else {
    block.SetFontSize(10);
  }
  block.PrintTitleBlock(0);
  pDC->RestoreDC(saved);
}

void CAlignmentView::OnDraw(CDC* pDC)
{
  if (!pDC)
    return;
  // The flag set by OnPrint covers output devices that do not report themselves as raster
  // printers.
  if (m_printingPage || pDC->GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER) {
    PrintPage(pDC);
    return;
  }
  CQJ3PlanView::OnDraw(pDC);
}

// CView::OnPrint calls OnDraw, where the flag leads to PrintPage. The SetView afterwards draws the
// screen bitmap anew.
void CAlignmentView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
  m_printingPage = true;
  CView::OnPrint(pDC, pInfo);
  m_printingPage = false;
  SetView(m_centre, m_scale, 0.0);
}

// Redraws at once; the destructor stores the new choice in the registry.
void CAlignmentView::ToggleScaleBar()
{
  m_alignmentScaleBar = !m_alignmentScaleBar;
  SetView(m_centre, m_scale, 0.0);
}

void CAlignmentView::OnToggleScaleBar()
{
  ToggleScaleBar();
}

void CAlignmentView::OnUpdateToggleScaleBar(CCmdUI* pCmdUI)
{
  pCmdUI->SetCheck(m_alignmentScaleBar ? 1 : 0);
}

// Greys out insert and delete while there is no alignment or it has no elements.
void CAlignmentView::OnUpdateNeedsElements(CCmdUI* pCmdUI)
{
  CGeoRoad* road = CurrentAlignment();
  pCmdUI->Enable(road && road->NumberHorizontalElements() > 0);
}
