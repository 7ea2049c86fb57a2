// The drawing core of the project plan view: the whole project in its fixed order into the
// frame buffer, or onto the printer with metric sizes while printing.
#include "velmora/views/QJ3PlanView.h"

#include "morvath/RedUruvoformation.h"
#include "morvath/StdTransform.h"
#include "pemrin/QuantityUnits.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoQuadTree.h"
#include "tessam/GeoSurfaceImpl.h"
#include "velmora/AppSettings.h"
#include "velmora/MainFrame.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/VeskClientManager.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/site/SiteMachineClient.h"
#include "vesk/data/SiteClients.h"
#include "velmora/resources/PlanViewResource.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// Pairs a key point type with the text of its label; the format takes exactly one wide string, the
// station already formatted.
struct KeyPointFormat {
  int type;
  const wchar_t* format;
};

// Searched by the type value, not by position, so the rows may stand in any order. DrawKeyPoints
// hands the text to CString::Format with one argument, so each row needs exactly one %s.
constexpr KeyPointFormat kKeyPointFormats[] = {
    {0, L"POB %s"}, {1, L"PC %s"}, {2, L"PT %s"},  {3, L"TS %s"},   {4, L"TT %s"},   {5, L"ST %s"},   {6, L"SS %s"},
    {7, L"CC %s"},  {8, L"SC %s"}, {9, L"CS %s"}, {10, L"END %s"}, {11, L"PVI %s"}, {12, L"PVC %s"}, {13, L"PVT %s"},
};

constexpr COLORREF kStationLineColour = RGB(0, 223, 0);
// The colour key for the control point stamps: TransparentBlt leaves out the stamp's pixels of
// this colour, so the map shows around the triangle.
constexpr COLORREF kMarkerTransparent = RGB(192, 192, 0);

// The page is filled with white before drawing, so a white line would vanish on it and is turned
// black. The high byte is ignored in the comparison, and other colours pass unchanged.
COLORREF PrintColour(COLORREF colour)
{
  return (colour & 0xFFFFFF) == RGB(255, 255, 255) ? RGB(0, 0, 0) : colour;
}

// The settings of the application, or null in a program without them.
const CAppSettings* Settings()
{
  // The cast gives null both when there is no application object and when it is of another class,
  // so callers need just one null test.
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  return app ? app->Settings() : nullptr;
}

} // namespace

// Returns the type plus one so that 0 is free to mean "no such type": type 0 gives 1, type 13
// gives 14, and type 14 or -1 gives 0.
UINT CQJ3PlanView::KeyPointLabelFormat(int type)
{
  for (const KeyPointFormat& f : kKeyPointFormats)
    if (f.type == type)
      return static_cast<UINT>(type + 1);
  return 0;
}

// An unknown type falls back to the bare station. The fallback takes one string like the table's
// formats, so the caller can format without checking the type.
const wchar_t* CQJ3PlanView::KeyPointLabelText(int type)
{
  for (const KeyPointFormat& f : kKeyPointFormats)
    if (f.type == type)
      return f.format;
  return L"%s";
}

// The shorter the bar's distance, the more decimals it gets. The limits themselves fall to the
// finer side: 10.5 gives 0 decimals, 10 gives 1, and 1 gives 2.
int CQJ3PlanView::ScaleBarDecimals(double metres)
{
  return metres > 10 ? 0 : metres > 1 ? 1 : 2;
}

// Converts through the printer's horizontal dots per inch, 25.4 mm to the inch, and rounds to the
// nearest pixel: 0.3 mm at 600 dpi is 7.09, so 7. Without a printer DC the result is 0, so the
// sizes computed from it mean nothing on the screen.
int CQJ3PlanView::PrinterPixels(double millimetres) const
{
  if (!m_printDC)
    return 0;
  return static_cast<int>(millimetres * m_printDC->GetDeviceCaps(LOGPIXELSX) / 25.4 + 0.5);
}

// Selection is a matter of the screen: there a selected line is dashed, while on paper each line
// is solid and white turns black. Callers pair this with DeselectPen when their loop is done.
void CQJ3PlanView::SelectLinePen(COLORREF colour, bool selected)
{
  if (m_printing)
    SelectPen(PS_SOLID, 1, PrintColour(colour));
  else
    SelectPen(selected ? PS_DASH : PS_SOLID, 1, colour);
}

// Draws back to front, so the order of the steps decides what covers what: as-built layer,
// regions, surfaces, linework, road lines, labels, points, control points, key points, then the
// arrow and scale bar. The extents worked out first limit the later queries for linework, road
// edges and labels, so they have to stay ahead of them.
void CQJ3PlanView::DrawProject()
{
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  CMainFrame* main = GetMainFrame();
  CFrameWnd* active = main ? main->GetActiveFrame() : nullptr;
  // Without a project or an active frame with a message bar the pass ends before anything is
  // cleared, so the frame buffer keeps its last picture.
  if (!project || !active || !active->GetMessageBar())
    return;
  ++m_drawPasses;
  CDC* target = m_printing ? m_printDC : &m_memDC;
  const CAppSettings* settings = Settings();
  const std::uint32_t flags = doc->m_nPlanDrawFlags;

  CFont labelFont;
  // CreatePointFont counts in tenths of a point, hence the factor 10: the default size 8 becomes
  // 80. The target DC is passed so that the height suits the screen's or the printer's resolution.
  labelFont.CreatePointFont(10 * (settings ? settings->mapFontSize : 8), L"MS Sans Serif", target);
  const COLORREF labelColour = m_printing ? RGB(0, 0, 0) : _complementarycolor(m_backgroundColor);

  CPoint savedOrigin(0, 0);
  if (m_printing) {
    CBrush white(RGB(255, 255, 255));
    target->FillRect(&m_printRect, &white);
    savedOrigin = target->GetViewportOrg();
    // Moves the map vertically by half the title's height. The white fill comes first, while
    // m_printRect still refers to the unshifted page; the origin is put back before the north
    // arrow and scale bar.
    target->SetViewportOrg(savedOrigin.x, -m_printTitleRect.Height() / 2);
  } else {
    m_memDC.FillSolidRect(&m_clientRect, m_backgroundColor);
  }

  bool extentsChanged = false;
  {
    // All four corners are converted and the smallest and largest values taken, so the box
    // encloses the window whichever way the world axes run across it.
    double east[4], north[4];
    WindowToWorld(0, 0, east[0], north[0]);
    WindowToWorld(m_width, 0, east[1], north[1]);
    WindowToWorld(0, m_height, east[2], north[2]);
    WindowToWorld(m_width, m_height, east[3], north[3]);
    // The order is top, left, bottom, right: largest north, smallest east, smallest north, largest
    // east. The size test and m_drawnExtents below rely on these positions.
    const double extents[4] = {*std::max_element(north, north + 4), *std::min_element(east, east + 4),
                               *std::min_element(north, north + 4), *std::max_element(east, east + 4)};
    const double scale = m_printing ? m_printScale : m_scale;
    // Ten pixels in world units, but at least 5 units. At 4 pixels per unit ten pixels are 2.5
    // units, so the margin is 5; at 0.5 pixels per unit it is 20.
    const double margin = std::max(10.0 / scale, 5.0);
    // The previous extents are kept while no side has moved by more than the margin; a stored box
    // without height or width never counts. At an unchanged scale the wider box queried then still
    // covers the window.
    bool reuse = m_newExtents[0] - m_newExtents[2] != 0 && m_newExtents[3] - m_newExtents[1] != 0;
    for (int i = 0; reuse && i < 4; ++i)
      reuse = std::fabs(extents[i] - m_newExtents[i]) <= margin;
    if (!reuse) {
      // Stored only when the box is renewed, so small pans add up against the same reference: with
      // a margin of 5, three pans of 2 units each reach 6, and the third one triggers new queries.
      std::copy(extents, extents + 4, m_newExtents);
      // The arguments run left, top, right, bottom with north growing upwards, so the margin is
      // added to the top and subtracted from the bottom.
      m_drawnExtents = yaqt::CRect(extents[1] - margin, extents[0] + margin, extents[3] + margin, extents[2] - margin);
      m_extentsValid = true;
      extentsChanged = true;
    }
    DrawAsBuiltLayer();
    DrawRegions(*project);
    const std::vector<CQJ3Surface*>& surfaces = project->Surfaces();
    for (size_t i = 0; i < surfaces.size(); ++i) {
      const auto entry = static_cast<std::uint16_t>(i);
      // Grids are left out here because at most one is drawn, the current one, after this loop and
      // so on top of the other surfaces.
      if (!project->SurfaceIsVisible(entry) || !surfaces[i] || surfaces[i]->Type() == geosurf_Grid)
        continue;
      DrawSurfaceOverlay(*project, flags, surfaces[i], &labelFont, surfaces[i]->Type());
    }
    // The current grid shows while no as-built layer is shown. The grid's index among the grids
    // is not its entry among the surfaces: the entry is looked up.
    const std::uint16_t grid = project->ChildSurfaceIndex(geosurf_Grid, project->CurrentGridIndex());
    // While a production run goes, its first grid is drawn in place of the current grid (the
    // look at the run reaps a worker that has ended).
    const bool productionGridShown = !m_printing && DrawProductionGrid();
    // On paper productionGridShown is false without DrawProductionGrid being called, so a print
    // takes the current grid even during a run. The entry is checked against the list's size
    // before it is used as an index.
    if (!productionGridShown && project->CurrentGrid() && grid < surfaces.size() && !AsBuiltLayerShown())
      DrawSurfaceOverlay(*project, flags, surfaces[grid], &labelFont, geosurf_Grid);
    m_extentsValid = false;
  }

  const yaqt::CRect query = m_drawnExtents;
  // With unchanged extents the edges found by an earlier pass are used again; only new extents or
  // a selection no longer valid cost a query.
  if (extentsChanged || !m_lineworkSelection.IsValid()) {
    project->QueryPolylinesUpdate(query, 0, &m_lineworkSelection);
    ++m_extentQueries;
  }
  if (flags & qj3draw_Linework)
    DrawLinework(flags, extentsChanged);

  if (flags & qj3draw_FeatureLines)
    for (size_t i = 0; i < m_roadGeometryCaches.size() && i < m_roadFeatureSelections.size(); ++i) {
      // The caches are numbered by road while visibility is kept by surface entry, so the road's
      // number has to be translated first.
      if (!project->SurfaceIsVisible(project->ChildSurfaceIndex(geosurf_Road, static_cast<std::uint16_t>(i))))
        continue;
      CGeoRoadEdgeSelection& selection = m_roadFeatureSelections[i];
      m_roadGeometryCaches[i]->UpdateFeatureSelection(selection, query, 0, extentsChanged);
      for (int e = 0; e < selection.GetSize(); ++e) {
        CGeoRoadEdge* edge = selection[e];
        const CGeoRoad2DLine* line = edge->road();
        const COLORREF colour = line->colour & 0xFFFFFF;
        // flags2 serves as the line width in pixels here; 0 is raised to 1.
        const int width = std::max(1, static_cast<int>(line->flags2));
        CPen pen;
        CPen* oldPen = nullptr;
        // One-pixel lines take the shared pen of SelectPen. A wider line gets a geometric pen of
        // its own, put straight into the target DC, and oldPen then records that this route was
        // taken.
        if (width == 1) {
          SelectPen(PS_SOLID, 1, m_printing ? PrintColour(colour) : colour);
        } else {
          LOGBRUSH brush{BS_SOLID, colour, 0};
          pen.Attach(::ExtCreatePen(PS_GEOMETRIC | PS_SOLID, static_cast<DWORD>(width), &brush, 0, nullptr));
          oldPen = target->SelectObject(&pen);
        }
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        WorldToWindow(edge->start().east, edge->start().north, x1, y1);
        WorldToWindow(edge->end().east, edge->end().north, x2, y2);
        if (ClipLine(x1, y1, x2, y2)) {
          // Only one-pixel screen lines go through CacheLine. Wide lines and everything on paper
          // are drawn directly on the target, which already holds the right pen.
          if (width == 1 && !m_printing) {
            CacheLine(x1, y1, x2, y2);
          } else {
            target->MoveTo(x1, y1);
            target->LineTo(x2, y2);
          }
        }
        // The old pen must go back before the local pen is destroyed at the end of this round,
        // since GDI does not delete a pen that is still selected into a DC.
        if (oldPen)
          target->SelectObject(oldPen);
        else
          DeselectPen();
      }
    }

  if (flags & qj3draw_StationLines)
    for (size_t i = 0; i < m_roadSectionsCaches.size() && i < m_roadSectionSelections.size(); ++i) {
      if (!project->SurfaceIsVisible(project->ChildSurfaceIndex(geosurf_Road, static_cast<std::uint16_t>(i))))
        continue;
      CGeoRoadEdgeSelection& selection = m_roadSectionSelections[i];
      m_roadSectionsCaches[i]->UpdateSectionSelection(selection, query, 0, extentsChanged);
      SelectPen(PS_SOLID, 1, kStationLineColour);
      for (int e = 0; e < selection.GetSize(); ++e) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        WorldToWindow(selection[e]->start().east, selection[e]->start().north, x1, y1);
        WorldToWindow(selection[e]->end().east, selection[e]->end().north, x2, y2);
        if (ClipLine(x1, y1, x2, y2))
          CacheLine(x1, y1, x2, y2);
      }
      DeselectPen();
      // Station marks depend on the station lines flag as well, being inside its loop. The sizes
      // 3, 1 and 16 are plain printer pixels, not millimetres, and have no effect on the screen;
      // false leaves the station without a key point type.
      if ((flags & qj3draw_StationMarks) && !m_roadSectionsCaches[i]->StationPoints().empty())
        DrawKeyPoints(m_roadSectionsCaches[i]->StationPoints(), 3, 1, 16, &labelFont, false);
    }

  // Called whether or not labels are shown: it tests the flag itself, after bringing the label
  // selection up to date.
  DrawLabels(flags, labelFont, labelColour, extentsChanged);
  if (flags & qj3draw_Points)
    DrawPoints(labelFont, labelColour);
  if (flags & qj3draw_ControlPoints)
    DrawControlPoints(flags, labelFont, labelColour);

  for (size_t i = 0; i < m_roadGeometryCaches.size(); ++i) {
    if (!project->SurfaceIsVisible(project->ChildSurfaceIndex(geosurf_Road, static_cast<std::uint16_t>(i))))
      continue;
    // Side, offset and text distance are worked out in printer pixels. On the screen DrawKeyPoints
    // uses fixed sizes instead.
    const double side = PrinterPixels(0.3), offset = PrinterPixels(0.1), text = PrinterPixels(0.2);
    if (flags & qj3draw_HorizontalKeyPoints)
      DrawKeyPoints(m_roadGeometryCaches[i]->HorizontalKeyPoints(), side, offset, text, &labelFont, true);
    if (flags & qj3draw_VerticalKeyPoints)
      DrawKeyPoints(m_roadGeometryCaches[i]->VerticalKeyPoints(), side, offset, text, &labelFont, true);
  }

  // The arrow and the print scale bar are placed by m_printMapRect in page coordinates, so the
  // shift made for the map has to be undone first.
  if (m_printing)
    target->SetViewportOrg(savedOrigin);
  DrawNorthArrow();
  if (m_showScaleBar) {
    if (m_printing)
      DrawPrintScaleBar();
    else
      DrawScreenScaleBar();
  }
  // The clients are drawn into m_memDC, so they belong to the screen picture alone.
  if (!m_printing)
    DrawSiteClients();
  labelFont.DeleteObject();
}

// Draws nothing unless there is a site client, the main window manages clients, this document is
// the active one and the server is connected.
void CQJ3PlanView::DrawSiteClients()
{
  CSiteMachineClient* site = CSiteMachineClient::Instance();
  auto* manager = dynamic_cast<VeskClientManagerBase*>(AfxGetMainWnd());
  if (!site || !manager || !DocumentIsActive() || !site->IsConnectedToServer())
    return;
  for (const auto& [id, record] : manager->Clients()) {
    // Stays null for a client without a virtual machine, and DrawSiteClient then falls back to the
    // position in the record.
    CVirtualMachine* machine = nullptr;
    if (record.HasVirtualMachine) {
      // The lookup takes two steps, from client id to machine and from there to its virtual
      // machine; the lock spans both so that the lists stay the same between them.
      qelv_vesk::CVeskListsLock lock(site);
      machine = site->GetClientVirtualMachine(site->GetVeskMachineFromClientId(id));
    }
    DrawSiteClient(record, machine);
  }
}

// A virtual machine takes precedence over the record. Without one, only a record of type 2 that
// has a position gets a mark, a small red ring.
void CQJ3PlanView::DrawSiteClient(const VeskClientRecord& record, CVirtualMachine* machine)
{
  if (machine) {
    DrawMachine(&m_memDC, machine);
    return;
  }
  if (record.Type != 2 || !record.HasPosition)
    return;
  int x = 0, y = 0;
  WorldToWindow(record.GridPosition.east, record.GridPosition.north, x, y);
  // A position outside the window is dropped by its centre, so a ring is never drawn for a point
  // just beyond the border.
  if (x < 0 || y < 0 || x >= m_width || y >= m_height)
    return;
  CPen red(PS_SOLID, 3, RGB(255, 0, 0));
  CPen* old = m_memDC.SelectObject(&red);
  m_memDC.Ellipse(x - 2, y - 2, x + 2, y + 2);
  m_memDC.SelectObject(old);
}

// Walks the edges found by the last extents query and reads colour, flags and coordinates afresh
// from the project, so a change of colour or selection shows without a new query.
void CQJ3PlanView::DrawLinework(std::uint32_t, bool)
{
  CQJ3File& project = *GetDocument()->Project();
  for (int s = 0; s < m_lineworkSelection.GetSize(); ++s) {
    const CEdge* edge = m_lineworkSelection[s];
    const auto layer = static_cast<std::uint16_t>(edge->Layer());
    const auto pline = static_cast<std::uint16_t>(edge->Polyline());
    // The selection can come from an earlier pass, so its layer, polyline and vertex numbers are
    // checked against the project as it is now; an edge that no longer fits is passed over.
    if (layer >= project.NumberOfLayers() || !(project.LayerState(layer) & qjfile_LayerVisible) ||
        pline >= project.NumberOfPLines(layer, 1))
      continue;
    const auto v0 = static_cast<std::uint16_t>(edge->StartVertex());
    const auto v1 = static_cast<std::uint16_t>(edge->EndVertex());
    if (v0 >= project.PLineVCount(layer, pline) || v1 >= project.PLineVCount(layer, pline))
      continue;
    const bool selected = (project.PLineFlags(layer, pline) & qjfile_PLSelected) != 0;
    SelectLinePen(project.PLineColor(layer, pline), selected);
    const geo_nee& a = project.PLineNEZ(layer, pline, v0);
    const geo_nee& b = project.PLineNEZ(layer, pline, v1);
    // The bulge at the start vertex shapes the segment up to the next vertex; exactly 0 means a
    // straight line, anything else an arc.
    if (project.PLineBulge(layer, pline, v0) == 0.0) {
      int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      WorldToWindow(a.east, a.north, x1, y1);
      WorldToWindow(b.east, b.north, x2, y2);
      if (ClipLine(x1, y1, x2, y2))
        CacheLine(x1, y1, x2, y2);
    } else {
      geo_clip start;
      int x = 0, y = 0;
      // The arc drawing starts from the first vertex in window coordinates, with code 1 when
      // WorldToWindow reported the point as visible and 0 otherwise.
      start.code = WorldToWindow(a.east, a.north, x, y) ? 1 : 0;
      start.x = x;
      start.y = y;
      DrawBulgeSegment(pline, layer, project, v0, start);
    }
    if (selected && !m_printing) {
      int x = 0, y = 0;
      if (WorldToWindow(a.east, a.north, x, y))
        DrawSquareMarker(x, y);
      if (WorldToWindow(b.east, b.north, x, y))
        DrawSquareMarker(x, y);
    }
  }
  DeselectPen();
}

void CQJ3PlanView::DrawLabels(std::uint32_t flags, CFont& font, COLORREF colour, bool extentsChanged)
{
  CQJ3File& project = *GetDocument()->Project();
  const yaqt::CRect query = m_drawnExtents;
  // The query runs before the flag is tested. If hidden labels skipped it, a change of extents in
  // the meantime would be missed, and switching the labels on would show the selection of an older
  // view.
  project.QueryLabelsUpdate(query, &m_pointSelection, extentsChanged);
  if (!(flags & qj3draw_Labels))
    return;
  SelectFont(&font, colour);
  for (int l = 0; l < m_pointSelection.GetNumLayers() && l < project.NumberOfLayers(); ++l) {
    const auto layer = static_cast<std::uint16_t>(l);
    CGeoQuadTreeSelection* selection = m_pointSelection[l];
    if (!selection || !(project.LayerState(layer) & qjfile_LayerVisible))
      continue;
    for (int i = 0; i < selection->GetSize(); ++i) {
      const auto label = static_cast<std::uint16_t>((*selection)[i]);
      const std::uint16_t count = project.LabelSegmentCount(layer, label);
      if ((project.LabelFlags(layer, label) & 0x02) || count == 0)
        continue;
      project.SetLabelInView(layer, label, 0);
      SelectLinePen(project.LabelColor(layer, label), (project.LabelFlags(layer, label) & qjfile_LbSelected) != 0);
      int px = 0, py = 0;
      for (std::uint16_t j = 0; j < count; ++j) {
        int x = 0, y = 0;
        WorldToWindow(project.LabelSegmentX(layer, label, j), project.LabelSegmentY(layer, label, j), x, y);
        // A segment of type 1 draws a line from the previous point; another type just moves there.
        // Types 0, 1, 1, 0, 1 give lines between points 0-1, 1-2 and 3-4.
        if (j > 0 && project.LabelSegmentType(layer, label, j) == 1) {
          // Clipping changes the coordinates it is given, so it works on copies; the next line has
          // to start from the true point, not from the window's border.
          int x1 = px, y1 = py, x2 = x, y2 = y;
          if (ClipLine(x1, y1, x2, y2))
            CacheLine(x1, y1, x2, y2);
        }
        px = x;
        py = y;
      }
    }
  }
  DeselectPen();
  DeselectFont();
}

void CQJ3PlanView::DrawPoints(CFont& font, COLORREF colour)
{
  CQJ3Doc* doc = GetDocument();
  CQJ3File& project = *doc->Project();
  CQuantityUnits* units = doc->Units();
  SelectFont(&font, colour);
  CDC* target = m_printing ? m_printDC : &m_memDC;
  const int a = PrinterPixels(0.2), b = PrinterPixels(2.0);
  wchar_t buffer[64];
  for (std::uint16_t layer = 0; layer < project.NumberOfLayers(); ++layer) {
    const std::uint16_t state = project.LayerState(layer);
    const std::uint32_t count = project.NumberOfPoints(layer, 1);
    if (!(state & qjfile_LayerVisible) || count == 0)
      continue;
    // The layer's 16 by 16 symbol is read once and kept as a list of its set pixels, row * 16 +
    // column in one byte: row 3, column 5 is 53. The highest value, 255, just fits.
    std::vector<std::uint8_t> symbol;
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c)
        if (project.SymbolPixel(layer, r, c))
          symbol.push_back(static_cast<std::uint8_t>(r * 16 + c));
    for (std::uint32_t p = 0; p < count; ++p) {
      const std::uint32_t pointFlags = project.PointFlags(layer, p);
      // Selection does not count on paper, so a selected point with flag 0x10 shows on the screen
      // but is left out of the print. Flag 0x20 hides a point even when it is selected.
      const bool selected = (pointFlags & qjfile_PtSelected) && !m_printing;
      if (!selected && (pointFlags & 0x10))
        continue;
      if (pointFlags & 0x20)
        continue;
      const geo_nee& at = project.PointNEZ(layer, p);
      int x = 0, y = 0;
      if (!WorldToWindow(at.east, at.north, x, y))
        continue;
      SelectPen(PS_SOLID, 1, project.PointColor(layer, p));
      // Unpacks the byte again: 53 & 15 is column 5 and 53 >> 4 is row 3. Subtracting 8 centres
      // the symbol on the point.
      for (std::uint8_t pixel : symbol)
        drawpixel(x - 8 + (pixel & 15), y - 8 + (pixel >> 4));
      if (selected)
        DrawSquareMarker(x, y);
      CString text;
      // The layer's state bits choose the parts of the text: 0x04 the name, 0x08 the description,
      // 0x10 the elevation. The comma goes by the bits of the parts before it, so state 0x14 gives
      // name, comma, elevation.
      if (state & 0x04)
        text = project.PointName(layer, p);
      if (state & 0x08) {
        if (state & 0x04)
          text += L",";
        text += project.PointDescription(layer, p);
      }
      if ((state & 0x10) && units) {
        if (state & 0x0C)
          text += L",";
        text += units->FormatVDistance(at.elev, units->VDistPrecision(), buffer, 64);
      }
      const bool cutKinds[3] = {(state & 0x20) && project.CurrentTin(), (state & 0x40) && project.CurrentAlignment(),
                                (state & 0x80) && project.CurrentPlane()};
      for (bool cut : cutKinds)
        if (cut && units) {
          if (state & 0x1C)
            text += L",";
          text += units->FormatVDistance(project.PointSurfaceCut(layer, p), units->VDistPrecision(), buffer, 64);
        }
      if (!text.IsEmpty()) {
        // The box matters for its top left corner; with DT_NOCLIP a longer text runs on past the
        // other sides.
        CRect box = m_printing ? CRect(x + a, y + a, x + 5 * b, y + b) : CRect(x + 2, y + 2, x + 100, y + 20);
        target->DrawText(text, &box, DT_NOCLIP);
      }
    }
  }
  DeselectPen();
  DeselectFont();
}

void CQJ3PlanView::DrawControlPoints(std::uint32_t flags, CFont& font, COLORREF colour)
{
  CQJ3File& project = *GetDocument()->Project();
  CRedUruvoformation& calibration = project.Transformation();
  CDC* target = m_printing ? m_printDC : &m_memDC;
  SelectFont(&font, colour);
  // The stamp is 1.6 mm wide on paper and the name stands 0.5 mm from the point; on the screen
  // fixed pixel sizes are used instead.
  const int side = PrinterPixels(1.6), offset = PrinterPixels(0.5);
  for (int i = 0; i < calibration.NumberOfPoints(); ++i) {
    morvath_CalibrationPoint point{};
    if (!calibration.GetNthPoint(i, &point))
      continue;
    int x = 0, y = 0;
    if (!WorldToWindow(point.local.east, point.local.north, x, y))
      continue;
    // On paper the open triangle is stretched from its 9 by 9 pixels to the metric size, whatever
    // the point's flags. On the screen bit 8 picks the filled one, and x - 4, y - 4 puts the
    // middle pixel of the nine on the point.
    if (m_printing) {
      target->StretchBlt(x - side / 2, y - side / 2, side, side, &m_triangleStampDC, 0, 0, 9, 9, SRCCOPY);
    } else {
      CDC& stamp = (point.flags & 8) ? m_filledTriangleStampDC : m_triangleStampDC;
      if (stamp.m_hDC)
        ::TransparentBlt(target->m_hDC, x - 4, y - 4, 9, 9, stamp.m_hDC, 0, 0, 9, 9, kMarkerTransparent);
    }
    if (flags & qj3draw_ControlPointNames) {
      const int d = m_printing ? offset : 5;
      CRect box(x + d, y + d, x + d + 1, y + d + 1);
      target->DrawText(point.name, -1, &box, DT_NOCLIP);
    }
  }
  DeselectFont();
}

// Marks each visible point with the 3 by 3 dot and, if station texts are on, its station. The
// three print sizes are in printer pixels and are read only while printing.
void CQJ3PlanView::DrawKeyPoints(const std::vector<RoadKeyPoint>& points, double printSide, double printOffset,
                                 double printTextOffset, CFont* font, bool withType)
{
  CQJ3Doc* doc = GetDocument();
  CQuantityUnits* units = doc ? doc->Units() : nullptr;
  CDC* target = m_printing ? m_printDC : &m_memDC;
  const std::uint32_t flags = doc ? doc->m_nPlanDrawFlags : 0;
  SelectFont(font, m_printing ? RGB(0, 0, 0) : _complementarycolor(m_backgroundColor));
  wchar_t buffer[64];
  for (const RoadKeyPoint& k : points) {
    int x = 0, y = 0;
    if (!WorldToWindow(k.point.east, k.point.north, x, y))
      continue;
    if (m_printing)
      target->StretchBlt(x - static_cast<int>(printOffset), y - static_cast<int>(printOffset),
                         static_cast<int>(printSide), static_cast<int>(printSide), &m_dotMarkerDC, 0, 0, 3, 3, SRCCOPY);
    else
      m_memDC.BitBlt(x - 1, y - 1, 3, 3, &m_dotMarkerDC, 0, 0, SRCCOPY);
    // Without the station texts flag or without units the marker stands alone.
    if (!(flags & qj3draw_StationTexts) || !units)
      continue;
    const CString station = units->FormatStationing(k.station, units->HDistPrecision(), buffer, 64);
    CString text;
    // With the type, code 1 gives "PC " before the station; without it the station stands alone.
    // The cast is needed because Format takes variable arguments and expects a plain string
    // pointer there.
    text.Format(withType ? KeyPointLabelText(k.code) : L"%s", static_cast<LPCWSTR>(station));
    const int o = m_printing ? static_cast<int>(printTextOffset) : 2;
    CRect box(x + o, y + o, x + o + 1, y + o + 1);
    target->DrawText(text, &box, DT_NOCLIP);
  }
  DeselectFont();
}

void CQJ3PlanView::DrawNorthArrow()
{
  if (!m_printing || !m_printDC)
    return;
  CDC* dc = m_printDC;
  const int dpi = dc->GetDeviceCaps(LOGPIXELSX);
  // Half of a hundredth of an inch: 1.5 at 300 dpi, cut to 1. At 96 dpi the result would be 0, so
  // it is raised to 1.
  const int width = std::max(1, static_cast<int>(dpi * 0.01 / 2));
  CPen pen(PS_SOLID, width, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  // With a hollow brush the ring and the arrow are outlines only, and the map beneath them stays
  // visible.
  CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
  const int half = dpi / 2, fifth = dpi / 5;
  // The centre lies half an inch in from the top right corner of the map; the ring around it has a
  // radius of a fifth of an inch.
  const CPoint centre(m_printMapRect.right - half, m_printMapRect.top + half);
  dc->Ellipse(centre.x - fifth, centre.y - fifth, centre.x + fifth, centre.y + fifth);
  const CString label = velmora::ResourceString(IDS_NORTH_ARROW_LABEL);
  if (!label.IsEmpty()) {
    CFont font;
    font.CreatePointFont(120, L"MS Sans Serif", dc);
    CFont* oldFont = dc->SelectObject(&font);
    dc->SetTextColor(RGB(0, 0, 0));
    CRect box(centre.x - fifth, centre.y + fifth, centre.x + fifth, centre.y + 2 * fifth);
    dc->DrawText(label, &box, DT_CENTER | DT_NOCLIP);
    dc->SelectObject(oldFont);
  }
  // The arrow is turned by the calibration's default rotation, in radians. With y growing
  // downwards, a point (0, -20) moves to (20 sin a, -20 cos a), so a positive angle leans it to
  // the right.
  const double a = GetDocument() ? GetDocument()->Project()->Transformation().DefaultRotation() : 0.0;
  POINT outline[7];
  for (int i = 0; i < 7; ++i) {
    const double x = m_northArrow[i].x, y = m_northArrow[i].y;
    const double rx = x * std::cos(a) - y * std::sin(a), ry = x * std::sin(a) + y * std::cos(a);
    // The outline is kept in hundredths of an inch around the centre: 20 becomes 120 pixels at 600
    // dpi. lround rounds negative coordinates evenly too, where a cast would pull them towards the
    // centre.
    outline[i].x = centre.x + static_cast<int>(std::lround(rx * dpi / 100.0));
    outline[i].y = centre.y + static_cast<int>(std::lround(ry * dpi / 100.0));
  }
  dc->Polygon(outline, 7);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

// The bar is always one inch long on paper, and the label tells what distance that inch covers.
// Without units the bar is drawn unlabelled.
void CQJ3PlanView::DrawPrintScaleBar()
{
  if (!m_printing || !m_printDC)
    return;
  CDC* dc = m_printDC;
  const int dpi = dc->GetDeviceCaps(LOGPIXELSX);
  CPen pen(PS_SOLID, std::max(1, static_cast<int>(dpi * 0.01 / 2)), RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  const CPoint o(m_printMapRect.left + dpi / 4, m_printMapRect.top + dpi / 4);
  auto in = [dpi](double inches) { return static_cast<int>(inches * dpi); };
  dc->MoveTo(o.x, o.y + in(0.10));
  dc->LineTo(o.x, o.y + in(0.21));
  dc->MoveTo(o.x, o.y + in(0.15));
  dc->LineTo(o.x + in(1), o.y + in(0.15));
  dc->MoveTo(o.x + in(1), o.y + in(0.10));
  dc->LineTo(o.x + in(1), o.y + in(0.21));
  dc->SelectObject(oldPen);
  CQJ3Doc* doc = GetDocument();
  if (doc && doc->Units()) {
    // One inch in printer pixels divided by pixels per world unit: 600 dpi at 12 pixels per metre
    // is 50 m, shown without decimals.
    const double d = dpi / m_printScale;
    wchar_t buffer[64];
    CFont font;
    font.CreatePointFont(120, L"MS Sans Serif", dc);
    CFont* oldFont = dc->SelectObject(&font);
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkMode(TRANSPARENT);
    CRect box(o.x, o.y + in(0.15), o.x + in(1), o.y + in(0.15) + 1);
    dc->DrawText(doc->Units()->FormatHDistance(d, ScaleBarDecimals(d), buffer, 64), -1, &box, DT_CENTER | DT_NOCLIP);
    dc->SelectObject(oldFont);
  }
}

// The counterpart for the screen: a bar of 100 pixels, from x = 10 to x = 110, in the complement
// of the background so that it stands out.
void CQJ3PlanView::DrawScreenScaleBar()
{
  const COLORREF colour = _complementarycolor(m_backgroundColor);
  CPen pen(PS_SOLID, 1, colour);
  CPen* oldPen = m_memDC.SelectObject(&pen);
  m_memDC.MoveTo(10, 10);
  m_memDC.LineTo(10, 21);
  m_memDC.MoveTo(10, 15);
  m_memDC.LineTo(110, 15);
  m_memDC.MoveTo(110, 10);
  m_memDC.LineTo(110, 21);
  m_memDC.SelectObject(oldPen);
  CQJ3Doc* doc = GetDocument();
  if (!doc || !doc->Units())
    return;
  // The distance covered by 100 pixels: at 4 pixels per metre 25 m without decimals, at 40 it is
  // 2.5 m with one, at 200 it is 0.5 m with two.
  const double d = 100.0 / m_scale;
  wchar_t buffer[64];
  CFont font;
  font.CreatePointFont(120, L"MS Sans Serif", &m_memDC);
  CFont* oldFont = m_memDC.SelectObject(&font);
  m_memDC.SetTextColor(colour);
  const int oldMode = m_memDC.SetBkMode(TRANSPARENT);
  CRect box(10, 15, 110, 16);
  m_memDC.DrawText(doc->Units()->FormatHDistance(d, ScaleBarDecimals(d), buffer, 64), -1, &box, DT_CENTER | DT_NOCLIP);
  // m_memDC outlives this call, so the background mode is put back, and the old font returns
  // before the local one is destroyed.
  m_memDC.SetBkMode(oldMode);
  m_memDC.SelectObject(oldFont);
}
