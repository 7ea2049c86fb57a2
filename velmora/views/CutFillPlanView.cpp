/*
 * Draws a cut/fill surface as a plan, on screen or on one printed page, and handles its options,
 * zooming, status panes and title block. BuildPlotData prepares contours, shader, grid points and
 * a fresh selection from the document's TIN; RenderCutFillPlot then draws them into the memory
 * bitmap or the printer's device context, as m_printing says. A change of view goes through
 * SetView, which renders at once and invalidates the window. BuildPlotData must therefore run
 * before SetView whenever the surface, a draw flag or an interval changes. Draw flags, intervals
 * and the scale bar switch are kept in the registry between views.
 */
#include "velmora/views/CutFillPlanView.h"

#include "pemrin/PrintTitleBlock.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/WaitCursor.h"
#include "velmora/AppSettings.h"
#include "velmora/MainFrame.h"
#include "velmora/ProgressBar.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/dialogs/CutFillViewOptionsDlg.h"
#include "velmora/dialogs/DisplayUnitsDlg.h"
#include "velmora/dialogs/PrinterSetupDlg.h"
#include "velmora/resources/CutFillOptionsResource.h"
#include "velmora/resources/CutFillResource.h"
#include "velmora/resources/PlanViewEditResource.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/resources/PlanViewResource.h"
#include "velmora/resources/PlanViewToolsResource.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/views/CutFillDoc.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

IMPLEMENT_DYNCREATE(CCutFillPlanView, CPlanView)

namespace {

// These names are the registry values shared by ReadSettings and WriteSettings. Renaming one makes
// the setting a user has already saved unreachable, and the member then keeps its default.
const wchar_t kDrawFlagsValue[] = L"Cut/fill draw flags";
const wchar_t kContourIntervalValue[] = L"Cut/fill contour interval";
const wchar_t kGridIntervalValue[] = L"Cut/fill grid interval";
const wchar_t kScaleBarValue[] = L"Cut/fill display scale bar?";

// The nine bands from the deepest fill to the deepest cut (red, green, blue).
constexpr unsigned char kBands[9][3] = {{0, 0, 175},   {0, 0, 255},   {0, 143, 255}, {0, 255, 255}, {0, 255, 0},
                                        {255, 255, 0}, {255, 143, 0}, {255, 0, 0},   {175, 0, 0}};

// Returns null when the application object is of another type or has no settings, so callers test
// the result and use a default of their own.
CAppSettings* CutFillSettings()
{
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  return app ? app->Settings() : nullptr;
}

// Prefers the application's units and falls back on the shared instance, so a view can still
// format quantities when the application has none.
CQuantityUnits* CutFillUnits()
{
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  if (app && app->Units())
    return app->Units();
  return CQuantityUnits::Instance();
}

// Decimals of a scale bar's length: 0 above 10, 1 above 1, else 2.
int CutFillScaleBarDecimals(double metres)
{
  // The limits themselves fall to the finer side: 10 is shown with one decimal and 1 with two,
  // while 25 has none.
  return metres > 10 ? 0 : metres > 1 ? 1 : 2;
}

// A binary value of exactly `size` bytes (at most 16), copied to `data` when it is there.
bool ReadBinaryValue(HKEY key, const wchar_t* name, void* data, DWORD size)
{
  // A stored value longer than the buffer makes the query fail, so it is refused and never cut
  // short. On every failure `data` is left untouched.
  unsigned char buffer[16] = {};
  DWORD type = 0, got = sizeof(buffer);
  if (size > sizeof(buffer) ||
      ::RegQueryValueExW(key, name, nullptr, &type, buffer, &got) != ERROR_SUCCESS || type != REG_BINARY ||
      got != size)
    return false;
  std::memcpy(data, buffer, size);
  return true;
}

} // namespace

// ----- Colour bands ------------------------------------------------------------------------------

COLORREF CCutFillPlanView::CutFillBandColour(double value, double interval, unsigned /*flags*/)
{
  // The shader's bands: one interval wide, bounded by the contour values (the solid-regions flag
  // does not move them, so the print and the contours agree with the screen).
  const double i = interval;
  // The small addition lifts a value that rounding left just under a band limit into the band
  // above it. Without it a contour at 3 * interval could take the colour of the band below.
  const double w = value + 1e-10;
  int band = 0; // index into kBands
  // The limits are tested from the top down, so the first match is the highest band reached. With
  // an interval of 0.5, 0.7 is at least 0.5 but below 1.0 and gets band 5; -0.2 is at least -0.5
  // and gets band 3; exactly 0 gets band 4. Anything from 2.0 up shares band 8, and anything well
  // below -1.5 shares band 0.
  if (w >= 4 * i)
    band = 8;
  else if (w >= 3 * i)
    band = 7;
  else if (w >= 2 * i)
    band = 6;
  else if (w >= i)
    band = 5;
  else if (w >= 0)
    band = 4;
  else if (w >= -i)
    band = 3;
  else if (w >= -2 * i)
    band = 2;
  else if (w >= -3 * i)
    band = 1;
  else
    band = 0;
  return RGB(kBands[band][0], kBands[band][1], kBands[band][2]);
}

// Hands out the same table that CutFillBandColour reads and BuildPlotData gives to the shader, so
// a changed colour reaches all of them together.
const unsigned char (*CCutFillPlanView::ShaderTable())[3]
{
  return kBands;
}

// Turns away zero, negative, infinite and NaN intervals. The fallback is returned unchecked, so
// the caller must pass one that is itself usable.
double CCutFillPlanView::SaneInterval(double value, double fallback)
{
  return std::isfinite(value) && value > 0 ? value : fallback;
}

// ----- Life cycle --------------------------------------------------------------------------------

CCutFillPlanView::CCutFillPlanView()
{
  // The units pointer may be null; the code that formats text with it tests it first.
  m_units = CutFillUnits();
  // GEO_UNSET marks a corner of the zoom box as not yet given; OnLButtonUp ignores the box while
  // either corner has it.
  m_rectCorner1 = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  m_rectCorner2 = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  // Values that are absent or malformed in the registry leave the members at the defaults they
  // were built with.
  ReadSettings();
  if (const CAppSettings* settings = CutFillSettings())
    SetBackgroundColor(settings->mapBackgroundColor);
}

// OnScaleBar does not save its change, so the scale bar switch reaches the registry here or with
// the next ApplyOptions.
CCutFillPlanView::~CCutFillPlanView()
{
  WriteSettings();
}

// The cast is checked at run time: a view without a document, or attached to a document of another
// type, gets null.
C3DCutFillDoc* CCutFillPlanView::GetDocument() const
{
  return dynamic_cast<C3DCutFillDoc*>(m_pDocument);
}

// Null when there is no document or the document has no TIN. The document is asked on each call,
// so the view does not hold on to a surface that has been replaced.
CGeoCutFillTIN* CCutFillPlanView::Tin() const
{
  C3DCutFillDoc* doc = GetDocument();
  return doc ? doc->Tin() : nullptr;
}

void CCutFillPlanView::ReadSettings()
{
  HKEY key = nullptr;
  // With no key, as before anything was saved, the members keep their defaults.
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, CQJ3Doc::SettingsKeyName(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return;
  std::uint32_t flags = 0, scaleBar = 0;
  double contour = 0, grid = 0;
  // Each value is read on its own, so one bad entry does not cost the others.
  if (ReadBinaryValue(key, kDrawFlagsValue, &flags, sizeof(flags)))
    m_drawFlags = flags;
  // A stored interval has the right size yet may still hold 0 or NaN, which the size test in
  // ReadBinaryValue cannot see; SaneInterval then gives the default.
  if (ReadBinaryValue(key, kContourIntervalValue, &contour, sizeof(contour)))
    m_contourInterval = SaneInterval(contour, kDefaultContourInterval);
  if (ReadBinaryValue(key, kGridIntervalValue, &grid, sizeof(grid)))
    m_gridInterval = SaneInterval(grid, kDefaultGridInterval);
  if (ReadBinaryValue(key, kScaleBarValue, &scaleBar, sizeof(scaleBar)))
    m_showScaleBar = scaleBar;
  ::RegCloseKey(key);
}

void CCutFillPlanView::WriteSettings() const
{
  HKEY key = nullptr;
  // This opens the key but does not create it: when the key does not exist, nothing is saved and
  // no error is reported.
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, CQJ3Doc::SettingsKeyName(), 0, KEY_WRITE, &key) != ERROR_SUCCESS)
    return;
  // Copied into a 32-bit variable so that exactly four bytes are stored. ReadSettings refuses a
  // value of any other size.
  const std::uint32_t flags = m_drawFlags;
  ::RegSetValueExW(key, kDrawFlagsValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&flags), sizeof(flags));
  ::RegSetValueExW(key, kContourIntervalValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&m_contourInterval),
                   sizeof(m_contourInterval));
  ::RegSetValueExW(key, kGridIntervalValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&m_gridInterval),
                   sizeof(m_gridInterval));
  ::RegSetValueExW(key, kScaleBarValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&m_showScaleBar),
                   sizeof(m_showScaleBar));
  ::RegCloseKey(key);
}

// ----- Plot data ---------------------------------------------------------------------------------

void CCutFillPlanView::BuildPlotData()
{
  // Without a TIN the earlier plot data stays as it was; RenderCutFillPlot also stops when there
  // is no TIN.
  CGeoCutFillTIN* tin = Tin();
  if (!tin)
    return;
  CWaitCursor wait;
  // A selection is bound to one quadtree, so the old one is dropped first. If the TIN has no tree
  // the pointer stays null, and triangles, contours and boundary edges are not drawn; the grid
  // does not depend on it.
  m_tinSelection.reset();
  if (TinQuadTree* tree = tin->GetTinQuadTree())
    m_tinSelection = std::make_unique<TinQuadTree::Selection>(*tree);
  // The intervals were checked when read; checked again so that nothing else can hand the
  // builders a value they cannot step by.
  m_contourInterval = SaneInterval(m_contourInterval, kDefaultContourInterval);
  m_gridInterval = SaneInterval(m_gridInterval, kDefaultGridInterval);
  // Contours and shader are set up when either flag is on. With an interval of 0.5 and elevations
  // from -1.2 to 0.8, the mapping below runs from -1.7 to 1.3.
  if (m_drawFlags & (cutfill_Contours | cutfill_SolidRegions)) {
    tin->AllowContourBuilding(1);
    tin->BuildContours(m_contourInterval, 0);
    // The 9 is the number of rows in kBands, and 4 is the index CutFillBandColour gives to values
    // from 0 up to one interval. Both must follow if the table is changed.
    m_shader.SetGenericColourTable(kBands, 9, 4);
    // The shader's table covers the bands from the one nearest to the smallest value, so a
    // smallest value in the lower half of its band would be painted one band too high: the
    // mapping reaches one interval beyond both extremes, which leaves every value in its band.
    m_shader.ConfigureMapping(static_cast<float>(tin->MinElevation() - m_contourInterval),
                              static_cast<float>(tin->MaxElevation() + m_contourInterval),
                              static_cast<float>(m_contourInterval), 0.0f);
  }
  // Grid points are generated only while the grid is shown, so switching it on needs a new
  // BuildPlotData and not just a redraw.
  if (m_drawFlags & cutfill_Grid) {
    CProgressBar progress(L"Generating grid points...", 50, 100);
    tin->BuildGrid(m_gridInterval, &progress);
  }
  // The new selection has not selected anything yet. This makes the next render select even if the
  // visible rectangle has not moved.
  m_selectAnew = true;
}

// Rebuilds everything drawn from the document. A hint of 1 also fits the plot to the window; any
// other hint keeps the centre and scale.
void CCutFillPlanView::OnUpdate(CView*, LPARAM lHint, CObject*)
{
  if (C3DCutFillDoc* doc = GetDocument())
    m_tinIterator.SetTIN(doc->Tin());
  {
    CWaitCursor wait;
    BuildPlotData();
  }
  // A zoom box half drawn on the old surface is forgotten.
  m_rectCorner1 = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  m_rectCorner2 = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  if (lHint == 1)
    ZoomToTinExtents();
  // Renders with the rebuilt data, also when the view itself has not changed. The rotation goes
  // back to 0.
  SetView(m_centre, m_scale, 0);
}

// Takes over the choices of the options page, saves them, and rebuilds and redraws the plot.
void CCutFillPlanView::ApplyOptions(bool boundaries, bool breakLines, bool contours, bool solid, bool grid,
                                    double contourInterval, double gridInterval)
{
  // Sets or clears a whole group of bits at once. Contours and grid each own two bits that are
  // switched together; clearing only one would leave, for example, grid labels enabled while the
  // grid is off.
  const auto set = [this](unsigned bits, bool on) { m_drawFlags = on ? m_drawFlags | bits : m_drawFlags & ~bits; };
  set(cutfill_Boundary, boundaries);
  set(cutfill_BreakLines, breakLines);
  set(cutfill_Contours | cutfill_ContoursPair, contours);
  set(cutfill_SolidRegions, solid);
  set(cutfill_Grid | cutfill_GridLabels, grid);
  // The page refuses an interval that is not positive only while it is used: an unused one
  // that is empty or 0 keeps what the plot had.
  m_contourInterval = SaneInterval(contourInterval, m_contourInterval);
  // The present interval is the fallback: with 5 in force, a page value of 0 leaves it at 5.
  m_gridInterval = SaneInterval(gridInterval, m_gridInterval);
  // Saved before the rebuild, so the choice is already stored while a large surface is still being
  // worked on.
  WriteSettings();
  {
    CWaitCursor wait;
    BuildPlotData();
  }
  SetView(m_centre, m_scale, 0);
}

void CCutFillPlanView::OnPlotOptions()
{
  // Both pages share one sheet without an Apply button, so the plot is rebuilt once, when the
  // sheet is closed with OK.
  CPropertySheet sheet(velmora::ResourceString(IDS_CFV_VIEW_OPTIONS), AfxGetMainWnd());
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  CCutFillViewOptionsDlg options(m_units);
  // The page holds its switches as 0 or 1, so each flag is reduced to that instead of passing the
  // raw bit. ApplyOptions receives them back as booleans.
  options.m_showBoundaries = (m_drawFlags & cutfill_Boundary) ? 1 : 0;
  options.m_showBreakLines = (m_drawFlags & cutfill_BreakLines) ? 1 : 0;
  options.m_showContours = (m_drawFlags & cutfill_Contours) ? 1 : 0;
  options.m_showSolid = (m_drawFlags & cutfill_SolidRegions) ? 1 : 0;
  options.m_showGrid = (m_drawFlags & cutfill_Grid) ? 1 : 0;
  options.m_colourInterval.m_value = m_contourInterval;
  options.m_gridInterval.m_value = m_gridInterval;
  CDisplayUnitsDlg units(m_units);
  sheet.AddPage(&options);
  sheet.AddPage(&units);
  // On any other answer nothing of the options page is taken over, and the plot is neither rebuilt
  // nor saved.
  if (sheet.DoModal() != IDOK)
    return;
  ApplyOptions(options.m_showBoundaries != 0, options.m_showBreakLines != 0, options.m_showContours != 0,
               options.m_showSolid != 0, options.m_showGrid != 0, options.m_colourInterval.m_value,
               options.m_gridInterval.m_value);
}

// The plot's project options: the display-units page alone (the plot has no project to link);
// on OK every view of the plot, and of every other open document, shows the new units.
void CCutFillPlanView::OnProjectOptions()
{
  CPropertySheet sheet(velmora::ResourceString(IDS_PROJECT_OPTIONS), AfxGetMainWnd());
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  CDisplayUnitsDlg units(m_units);
  sheet.AddPage(&units);
  if (sheet.DoModal() != IDOK)
    return;
  // A null sender makes UpdateAllViews include this view too. The hint of 0 keeps the zoom.
  CDocument* document = GetDocument();
  if (document)
    document->UpdateAllViews(nullptr, 0);
  CQJ3Doc::ApplyDisplayUnitsToOpenDocuments(document);
}

// The printer set-up on the application's print settings; the plot has no project description,
// so the title block's comment is the dialog's own.
void CCutFillPlanView::OnFilePrintSetup()
{
  // The dialog works directly on the application's settings, so without them there is nothing to
  // set up.
  CMyVelmoraApp* app = GetTheApp();
  if (!app || !app->Settings())
    return;
  CPrinterSetupDlg dialog(*app->Settings(), nullptr);
  const INT_PTR answer = dialog.DoModal();
  // This plot is refreshed whatever the answer, even after Cancel; the other documents are
  // refreshed only after OK.
  CDocument* document = GetDocument();
  if (document)
    document->UpdateAllViews(nullptr, 0);
  // The font sizes are the program's: every open document's views draw in them.
  if (answer == IDOK)
    CQJ3Doc::UpdateOpenDocuments(document, 0);
}

void CCutFillPlanView::OnInitialUpdate()
{
  CPlanView::OnInitialUpdate();
  // The hint of 0 builds the plot data without fitting. The fit follows as a step of its own, and
  // it also pushes the first entry of the zoom history.
  OnUpdate(nullptr, 0, nullptr);
  ZoomToTinExtents();
}

BOOL CCutFillPlanView::PreTranslateMessage(MSG* pMsg)
{
  return CPlanView::PreTranslateMessage(pMsg);
}

// ----- View and zoom -----------------------------------------------------------------------------

void CCutFillPlanView::SetView(const geo_nee& centre, double scale, double rotation)
{
  // While printing, only the scale is taken, into m_printScale; the centre and rotation passed in
  // are ignored, and the screen's own view stays unchanged.
  if (m_printing)
    m_printScale = scale;
  else
    CPlanView::SetView(centre, scale, rotation);
  // The picture is rendered here and not when the window is painted. Invalidating without erasing
  // then lets the finished picture replace the old one without a flash of background.
  RenderCutFillPlot();
  if (m_hWnd)
    Invalidate(FALSE);
}

void CCutFillPlanView::UpdateScreenCaps()
{
  // The base class goes first because the buffer rows, width and height read below must be the
  // current ones.
  CPlanView::UpdateScreenCaps();
  const int bits = BufferBits();
  // The shader writes straight into the buffer rows, so it needs their new addresses whenever the
  // buffer changes. An 800 by 600 window gives a target of 801 by 601; with no rows the target is
  // empty and null.
  m_shader.SetRenderTarget(CutFillTriShader::RenderTarget{bits, m_rows.empty() ? 0 : m_width + 1,
                                                          m_rows.empty() ? 0 : m_height + 1,
                                                          m_rows.empty() ? nullptr : m_rows.data()});
}

// Must be called before the view changes, since it stores the present centre and scale. The two
// queues are pushed and popped together, so that equal positions belong to the same view; at the
// limit the oldest view is dropped.
void CCutFillPlanView::PushZoomHistory()
{
  while (m_zoomHistoryScales.size() >= kZoomHistoryLimit) {
    m_zoomHistoryScales.pop_front();
    m_zoomHistoryCentres.pop_front();
  }
  m_zoomHistoryScales.push_back(m_scale);
  m_zoomHistoryCentres.push_back(m_centre);
}

void CCutFillPlanView::ZoomToTinExtents()
{
  PushZoomHistory();
  CGeoCutFillTIN* tin = Tin();
  // Without points the view goes to the origin at scale 100, so it still has a usable scale.
  geo_nee centre{0, 0, 0};
  double scale = 100;
  if (tin && tin->NumberOfPoints() > 0) {
    centre.north = (tin->MinNorthing() + tin->MaxNorthing()) / 2;
    centre.east = (tin->MinEasting() + tin->MaxEasting()) / 2;
    const double dN = tin->MaxNorthing() - tin->MinNorthing();
    const double dE = tin->MaxEasting() - tin->MinEasting();
    // A surface under one unit in both directions would be magnified enormously, or divided by
    // zero, so it gets a fixed scale.
    if (dN < 1 && dE < 1) {
      scale = 100;
    } else {
      // A direction without extent leaves the other to decide.
      const double byWidth = dE > 0 ? m_width / dE : HUGE_VAL;
      const double byHeight = dN > 0 ? m_height / dN : HUGE_VAL;
      // The smaller scale makes both directions fit, and 0.95 leaves a border. In an 800 by 600
      // window, a surface 400 wide and 200 high gives 2 and 3, so the scale is 1.9.
      scale = 0.95 * std::min(byWidth, byHeight);
      // A window with no width or height yields 0; the negated comparison also catches NaN.
      if (!(scale > 0) || !std::isfinite(scale))
        scale = 100;
    }
  }
  SetView(centre, scale, 0);
}

void CCutFillPlanView::OnZoomExtents()
{
  ZoomToTinExtents();
}

void CCutFillPlanView::OnZoomIn()
{
  PushZoomHistory();
  ZoomIn();
}

void CCutFillPlanView::OnZoomOut()
{
  PushZoomHistory();
  ZoomOut();
}

void CCutFillPlanView::OnZoomWindow()
{
  // OnLButtonUp puts the saved mode back once a box has been zoomed to.
  m_zoomSavedMode = m_cursorMode;
  m_cursorMode = planview_ZoomWindow;
}

void CCutFillPlanView::OnZoomPrevious()
{
  // The last entry is never used up. In a new view it is the one pushed by OnInitialUpdate's fit,
  // before the plot had been fitted to the window.
  if (m_zoomHistoryScales.size() <= 1)
    return;
  const geo_nee centre = m_zoomHistoryCentres.back();
  const double scale = m_zoomHistoryScales.back();
  m_zoomHistoryCentres.pop_back();
  m_zoomHistoryScales.pop_back();
  // Does not push the view it leaves, so repeated calls walk further back and there is no way
  // forward again.
  SetView(centre, scale, m_rotation);
}

void CCutFillPlanView::OnUpdateZoomPrevious(CCmdUI* pCmdUI)
{
  // The same test as in OnZoomPrevious, so the command is greyed exactly when it would do nothing.
  pCmdUI->Enable(m_zoomHistoryScales.size() > 1);
}

void CCutFillPlanView::OnPan()
{
  m_cursorMode = planview_Pan;
}

void CCutFillPlanView::OnUpdatePan(CCmdUI* pCmdUI)
{
  pCmdUI->SetCheck(m_cursorMode == planview_Pan);
}

void CCutFillPlanView::OnUpdateEnabled(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(TRUE);
}

void CCutFillPlanView::OnUpdateDisabled(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(FALSE);
}

void CCutFillPlanView::OnScaleBar()
{
  m_showScaleBar = m_showScaleBar ? 0 : 1;
  // Setting the unchanged view again renders the plot with or without the bar; no plot data has to
  // be rebuilt.
  SetView(m_centre, m_scale, m_rotation);
}

void CCutFillPlanView::OnUpdateScaleBar(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(m_showScaleBar != 0);
}

void CCutFillPlanView::OnBackgroundColor()
{
  CAppSettings* settings = CutFillSettings();
  CColorDialog dialog(settings ? settings->mapBackgroundColor : m_backgroundColor, CC_ANYCOLOR | CC_PREVENTFULLOPEN,
                      this);
  if (dialog.DoModal() != IDOK)
    return;
  // Kept in the application's settings too, from which the constructor of a later plot view takes
  // its background.
  if (settings)
    settings->mapBackgroundColor = dialog.GetColor();
  SetBackgroundColor(dialog.GetColor());
  SetView(m_centre, m_scale, m_rotation);
}

void CCutFillPlanView::OnSize(UINT nType, int cx, int cy)
{
  CPlanView::OnSize(nType, cx, cy);
  // A minimised window reports a size of 0, and early size messages arrive before any scale is
  // set; neither can be rendered.
  if (cx != 0 && cy != 0 && m_scale != GEO_UNSET)
    SetView(m_centre, m_scale, m_rotation);
}

void CCutFillPlanView::OnLButtonUp(UINT nFlags, CPoint point)
{
  CPlanView::OnLButtonUp(nFlags, point);
  // Acts only in zoom-window mode with both corners given; in other modes the release is left to
  // the base class.
  if (m_cursorMode != planview_ZoomWindow || m_rectCorner1.north == GEO_UNSET || m_rectCorner1.east == GEO_UNSET ||
      m_rectCorner2.north == GEO_UNSET || m_rectCorner2.east == GEO_UNSET)
    return;
  const double scale = m_printing ? m_printScale : m_scale;
  const double dN = m_rectCorner2.north - m_rectCorner1.north;
  const double dE = m_rectCorner2.east - m_rectCorner1.east;
  // The box must be at least 4 pixels wide. At 2 pixels per unit, that is 2 units.
  if (std::fabs(dE) < 4 / scale)
    return; // too small a window: nothing happens and the mode stays
  PushZoomHistory();
  geo_nee centre{(m_rectCorner1.north + m_rectCorner2.north) / 2, (m_rectCorner1.east + m_rectCorner2.east) / 2,
                 m_centre.elev};
  // The longer side of the box decides the scale: a box 200 wide and 100 high in a window 800 wide
  // gives 4 pixels per unit. The width test above also rules out division by zero, because a box
  // without height takes the branch that divides by the width.
  const double next = std::fabs(dN) < std::fabs(dE) ? m_width / std::fabs(dE) : m_height / std::fabs(dN);
  m_cursorMode = m_zoomSavedMode;
  m_rectCorner1 = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  m_rectCorner2 = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  SetView(centre, next, m_rotation);
}

// ----- Cursor and status panes -------------------------------------------------------------------

const wchar_t* CCutFillPlanView::CursorNameFor(planview_CursorMode mode)
{
  switch (mode) {
  case planview_Pan:
    return L"PAN_CURSOR";
  case planview_Select:
  case planview_ZoomWindow:
  case planview_Polygon:
    return L"SEL_CURSOR";
  default:
    return nullptr;
  }
}

BOOL CCutFillPlanView::OnSetCursor(CWnd*, UINT, UINT)
{
  if (const wchar_t* name = CursorNameFor(m_cursorMode))
    m_prevCursor = ::SetCursor(::LoadCursorW(AfxGetInstanceHandle(), name));
  // TRUE ends the cursor handling, so Windows does not put the class cursor back. For a mode
  // without a name the present cursor simply stays.
  return TRUE;
}

// An empty text means there is nothing to show: no units, or no cursor position yet.
CString CCutFillPlanView::PaneText(UINT pane)
{
  CString text;
  if (!m_units || m_cursorWorld.north == GEO_UNSET)
    return text;
  geo_nee at = m_cursorWorld;
  switch (pane) {
  case ID_INDICATOR_VIEW_1:
    m_units->FormatXOrdinate(at, text, 1, 1);
    break;
  case ID_INDICATOR_VIEW_2:
    m_units->FormatYOrdinate(at, text, 1, 1);
    break;
  case ID_INDICATOR_VIEW_3: {
    // The elevation is that of the surface under the cursor, so the pane stays blank where the
    // iterator has no TIN or reports one of the two values tested below.
    if (!m_tinIterator.CutFillTIN())
      break;
    CGeoPoint point(at);
    const double value = m_tinIterator.Elevation(point);
    if (value == GEO_UNSET || value == 5e-309)
      break;
    at.elev = value;
    m_units->FormatZOrdinate(at, text, 1, 1);
    break;
  }
  // The message map also sends ID_INDICATOR_VIEW_4 here, and that pane is kept blank.
  default:
    break;
  }
  return text;
}

void CCutFillPlanView::OnUpdatePane(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(TRUE);
  pCmdUI->SetText(PaneText(pCmdUI->m_nID));
}

std::uint32_t CCutFillPlanView::BufferPixel(int x, int y) const
{
  // The limits are inclusive because the buffer is one pixel wider and higher than the window: at
  // a width of 800, x may be 800. The 0 returned for a position outside cannot be told from a
  // black pixel.
  if (m_rows.empty() || x < 0 || y < 0 || x > m_width || y > m_height)
    return 0;
  // A 16-bit buffer gives its raw pixel, not widened to 24-bit colour. Otherwise the unused top
  // byte is masked off so that pixels can be compared.
  if (BufferBits() == 16)
    return reinterpret_cast<const std::uint16_t*>(m_rows[static_cast<size_t>(y)])[x];
  return reinterpret_cast<const std::uint32_t*>(m_rows[static_cast<size_t>(y)])[x] & 0xFFFFFF;
}

// ----- Drawing -----------------------------------------------------------------------------------

bool CCutFillPlanView::DocumentIsActive() const
{
  // True if the active frame has any document at all; it need not be this view's.
  CMainFrame* main = GetMainFrame();
  CFrameWnd* active = main ? main->GetActiveFrame() : nullptr;
  return active && active->GetActiveDocument() != nullptr;
}

void CCutFillPlanView::RenderCutFillPlot()
{
  CGeoCutFillTIN* tin = Tin();
  if (!tin)
    return;
  // The skipped render is remembered for OnDraw to make up later. A skipped print is not, since
  // its device context will be gone by then.
  if (!DocumentIsActive()) {
    m_renderPending = !m_printing;
    return;
  }
  if (!m_printing)
    m_renderPending = false;
  CDC* target = m_printing ? m_printDC : &m_memDC;
  if (!target || !target->GetSafeHdc())
    return;
  const CAppSettings* settings = CutFillSettings();
  CFont labelFont;
  // CreatePointFont counts in tenths of a point, hence the factor: a size of 9 is passed as 90.
  // Giving it the target makes the height right for the printer's resolution as well as for the
  // screen's.
  labelFont.CreatePointFont(10 * (settings ? settings->printFontSize : 10), velmora::ResourceString(IDS_PLAN_FONT_FACE),
                            target);
  CPoint savedOrigin(0, 0);
  if (m_printing) {
    CBrush white(RGB(255, 255, 255));
    target->FillRect(&m_printRect, &white);
    // Moves the map up by half the height of the title block. The origin is put back before the
    // north arrow is drawn, which is therefore placed without this shift.
    savedOrigin = target->GetViewportOrg();
    target->SetViewportOrg(savedOrigin.x, -m_printTitleRect.Height() / 2);
  } else {
    m_memDC.FillSolidRect(&m_clientRect, m_backgroundColor);
    if (!m_rows.empty()) {
      // The buffer has one more row and column than the window.
      m_memDC.FillSolidRect(0, m_height, m_width + 1, 1, m_backgroundColor);
      m_memDC.FillSolidRect(m_width, 0, 1, m_height + 1, m_backgroundColor);
    }
  }
  const double scale = m_printing ? m_printScale : m_scale;
  const int areaWidth = m_printing ? m_printWidth : m_width;
  const int areaHeight = m_printing ? m_printHeight : m_height;

  // The visible world rectangle and the selection made for it.
  double west = HUGE_VAL, east = -HUGE_VAL, south = HUGE_VAL, north = -HUGE_VAL;
  // All four corners are converted because a rotated view can have its extremes at any of them.
  const int corners[4][2] = {{0, 0}, {areaWidth, 0}, {0, areaHeight}, {areaWidth, areaHeight}};
  for (const auto& c : corners) {
    double e = 0, n = 0;
    if (m_printing) {
      e = m_centre.east + (c[0] - m_printCentreX) / scale;
      // Window y grows downwards and northing upwards, hence the minus. At a scale of 2, a point
      // 100 pixels below the print centre lies 50 units south of it.
      n = m_centre.north - (c[1] - m_printCentreY) / scale;
    } else {
      WindowToWorld(c[0], c[1], e, n);
    }
    west = std::min(west, e);
    east = std::max(east, e);
    south = std::min(south, n);
    north = std::max(north, n);
  }
  // Ten pixels in world units, but never less than 5: a scale of 1 gives 10, and a scale of 4
  // gives 2.5, which is raised to 5. The selection reaches this far beyond the visible edges.
  const double margin = std::max(10 / scale, 5.0);
  if (m_tinSelection &&
      (m_selectAnew || std::fabs(west - m_selWest) > margin || std::fabs(east - m_selEast) > margin ||
       std::fabs(north - m_selNorth) > margin || std::fabs(south - m_selSouth) > margin)) {
    m_selWest = west - margin;
    m_selEast = east + margin;
    m_selNorth = north + margin;
    m_selSouth = south - margin;
    m_visWest = west;
    m_visEast = east;
    m_visNorth = north;
    m_visSouth = south;
    m_tinSelection->Select(m_selWest, m_selNorth, m_selEast, m_selSouth);
    m_selectAnew = false;
  }

  // Filled triangles come first so that contours, boundary, grid and scale bar lie on top. In the
  // selection's ForEach, 0 walks triangles, 1 edges and 2 contour segments.
  if (m_tinSelection && (m_drawFlags & cutfill_SolidRegions)) {
    m_tinSelection->ForEach(0, [&](std::uint32_t i) {
      const geotin_Triangle* t = tin->NthTriangle(i);
      geo_nee w[3];
      for (int k = 0; k < 3; ++k)
        w[k] = WorldToWindow(tin->NthPoint(t->point[k])->nee);
      // The screen goes through the shader, which writes into the memory buffer and cannot reach a
      // printer. On paper each triangle is filled with a single colour, chosen by the elevation of
      // its first corner.
      if (!m_printing) {
        m_shader.DrawTriangle({static_cast<float>(w[0].east), static_cast<float>(w[0].north), static_cast<float>(w[0].elev)},
                              {static_cast<float>(w[1].east), static_cast<float>(w[1].north), static_cast<float>(w[1].elev)},
                              {static_cast<float>(w[2].east), static_cast<float>(w[2].north), static_cast<float>(w[2].elev)});
      } else {
        POINT p[3];
        for (int k = 0; k < 3; ++k)
          p[k] = POINT{static_cast<LONG>(std::lround(w[k].east)), static_cast<LONG>(std::lround(w[k].north))};
        SetPolyColor(CutFillBandColour(tin->NthPoint(t->point[0])->nee.elev, m_contourInterval, m_drawFlags));
        FillConvexPolygon(p, 3, 0, 0);
      }
    });
  }

  if (m_tinSelection && (m_drawFlags & cutfill_Contours)) {
    m_tinSelection->ForEach(2, [&](std::uint32_t handle) {
      geo_nee a{}, b{};
      if (!tin->ContourSegmentEnds(handle, a, b))
        return;
      // The pen is chosen per segment because the colour follows the segment's level; each
      // SelectPen is paired with a DeselectPen before the next.
      SelectPen(PS_SOLID, 1, CutFillBandColour(a.elev, m_contourInterval, m_drawFlags));
      WorldLine(a, b);
      DeselectPen();
    });
  }

  if (m_tinSelection && (m_drawFlags & cutfill_Boundary)) {
    SelectPen(PS_SOLID, 1, m_printing ? RGB(0, 0, 0) : RGB(255, 255, 255));
    m_tinSelection->ForEach(1, [&](std::uint32_t i) {
      std::uint32_t p0 = 0, p1 = 0;
      std::uint16_t flags = 0;
      // Only edges with the lowest flag bit set are drawn; the others, and those the TIN cannot
      // return, are passed over.
      if (tin->GetEdge(i, p0, p1, flags) && (flags & 1))
        WorldLine(tin->NthPoint(p0)->nee, tin->NthPoint(p1)->nee);
    });
    DeselectPen();
  }

  if ((m_drawFlags & cutfill_Grid) && tin->NumberOfGridPoints() > 0) {
    // White stands out on the screen and on printed colour bands, but would vanish on bare paper,
    // where black is used instead.
    const COLORREF colour =
        !m_printing || (m_drawFlags & cutfill_SolidRegions) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    SelectPen(PS_SOLID, 1, colour);
    CFont* oldFont = target->SelectObject(&labelFont);
    const COLORREF oldColour = target->SetTextColor(colour);
    const int oldMode = target->SetBkMode(TRANSPARENT);
    for (std::uint32_t g = 0; g < tin->NumberOfGridPoints(); ++g) {
      const geo_nee& p = tin->GridPoint(g);
      int x = 0, y = 0;
      // A point that does not convert to a window position is skipped together with its label.
      if (!WorldToWindow(p.east, p.north, x, y))
        continue;
      CacheLine(x, y, x, y);
      if (!(m_drawFlags & cutfill_GridLabels) || !m_units)
        continue;
      wchar_t value[64] = {};
      // The number is formatted without its sign, which the letter carries instead: 1.25 is
      // labelled C and -1.25 is labelled F, both with the same figure. Exactly 0 counts as C.
      m_units->FormatVDistance(std::fabs(p.elev), m_units->VDistPrecision(), value, 64);
      CString label;
      label.Format(p.elev >= 0 ? L"C%s" : L"F%s", value);
      CRect box(x + 3, y + 1, x + 100, y + 20);
      target->DrawText(label, -1, &box, DT_NOCLIP);
    }
    target->SetBkMode(oldMode);
    target->SetTextColor(oldColour);
    target->SelectObject(oldFont);
    DeselectPen();
  }

  if (m_showScaleBar) {
    if (m_printing)
      PrintScaleBar(target);
    else
      DrawScaleBar(target);
  }
  if (m_printing) {
    // Must come before PrintNorthArrow, which positions itself from the unshifted map rectangle.
    target->SetViewportOrg(savedOrigin);
    PrintNorthArrow(target);
  }
}

void CCutFillPlanView::DrawScaleBar(CDC* dc)
{
  SelectPen(PS_SOLID, 1, RGB(255, 255, 255));
  // The bar is always 100 pixels long, from x = 10 to 110; only the length written under it
  // changes with the zoom.
  CacheLine(10, 15, 110, 15);
  CacheLine(10, 10, 10, 21);
  CacheLine(110, 10, 110, 21);
  DeselectPen();
  if (!m_units || !(m_scale > 0))
    return;
  // The 100 must match the bar's length in pixels. At 4 pixels per metre the bar stands for 25 m,
  // which is shown without decimals.
  const double metres = 100 / m_scale;
  wchar_t text[64] = {};
  m_units->FormatHDistance(metres, CutFillScaleBarDecimals(metres), text, 64);
  const COLORREF oldColour = dc->SetTextColor(RGB(255, 255, 255));
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  // The box has no height; DT_NOCLIP lets the text run out below the bar.
  CRect box(10, 15, 100, 15);
  dc->DrawText(text, -1, &box, DT_CENTER | DT_NOCLIP);
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColour);
}

void CCutFillPlanView::PrintScaleBar(CDC* dc)
{
  // A 10 mm bar in 0.1-millimetre units, its origin 2.5 mm right of and below the map's corner.
  const int oldMap = dc->SetMapMode(MM_LOMETRIC);
  // Converts a distance, not a position: subtracting the converted origin cancels any window or
  // viewport offset. The y axis of MM_LOMETRIC points up, so negative y values here end up lower
  // on the page.
  auto device = [&](int x, int y) {
    POINT p[2] = {{0, 0}, {x, y}};
    dc->LPtoDP(p, 2);
    return CPoint(p[1].x - p[0].x, p[1].y - p[0].y);
  };
  const CPoint origin = device(25, -25);
  const CPoint b1 = device(0, -15), b2 = device(100, -15), t1 = device(0, -10), t2 = device(0, -21),
               t3 = device(100, -10), t4 = device(100, -21);
  // All measures are device pixels by now, and the lines are drawn in the mode the caller had set.
  dc->SetMapMode(oldMap);
  const int ox = m_printMapRect.left + origin.x, oy = m_printMapRect.top + origin.y;
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  auto line = [&](CPoint a, CPoint b) {
    dc->MoveTo(a.x + ox, a.y + oy);
    dc->LineTo(b.x + ox, b.y + oy);
  };
  line(b1, b2);
  line(t1, t2);
  line(t3, t4);
  dc->SelectObject(oldPen);
  if (!m_units || !(m_printScale > 0))
    return;
  // Uses the bar's length after rounding to device pixels, so the label fits what is really drawn.
  // If 10 mm comes to 236 pixels and the print scale is 4.72 pixels per metre, the label says 50
  // m.
  const double metres = std::abs(b2.x - b1.x) / m_printScale;
  wchar_t text[64] = {};
  m_units->FormatHDistance(metres, CutFillScaleBarDecimals(metres), text, 64);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->SetTextColor(RGB(0, 0, 0));
  CRect box(t2.x + ox, t2.y + oy, t4.x + ox, t4.y + oy);
  dc->DrawText(text, -1, &box, DT_CENTER | DT_NOCLIP);
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
}

void CCutFillPlanView::PrintNorthArrow(CDC* dc)
{
  const int oldMap = dc->SetMapMode(MM_LOMETRIC);
  auto device = [&](int x, int y) {
    POINT p[2] = {{0, 0}, {x, y}};
    dc->LPtoDP(p, 2);
    return CPoint(p[1].x - p[0].x, p[1].y - p[0].y);
  };
  // The centre lies 5 mm in from the map's right edge and 5 mm below its top; the circle's radius
  // is 2 mm.
  const CPoint offset = device(-50, -50);
  const CPoint radius = device(20, -20);
  // The arrow's corners in tenths of a millimetre from the centre, y upwards: the tip is 1.5 mm
  // above and the foot 1.3 mm below, so it stays inside the circle.
  const POINT outline[7] = {{0, 15}, {11, 4}, {6, 4}, {6, -13}, {-6, -13}, {-6, 4}, {-11, 4}};
  CPoint arrow[7];
  for (int k = 0; k < 7; ++k)
    arrow[k] = device(outline[k].x, outline[k].y);
  dc->SetMapMode(oldMap);
  const CPoint centre(m_printMapRect.right + offset.x, m_printMapRect.top + offset.y);
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  // The empty brush leaves the map visible through the circle and the arrow.
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  dc->Ellipse(centre.x - radius.x, centre.y - radius.y, centre.x + radius.x, centre.y + radius.y);
  POINT points[7];
  for (int k = 0; k < 7; ++k)
    points[k] = POINT{centre.x + arrow[k].x, centre.y + arrow[k].y};
  dc->Polygon(points, 7);
  const CString label = velmora::ResourceString(IDS_NORTH_ARROW_LABEL);
  // The label goes into a strip one radius high, directly under the circle; an empty resource
  // string leaves it out.
  if (!label.IsEmpty()) {
    CRect box(centre.x - radius.x, centre.y + radius.y, centre.x + radius.x, centre.y + 2 * radius.y);
    dc->DrawText(label, -1, &box, DT_CENTER | DT_NOCLIP);
  }
  if (oldBrush)
    dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

// ----- Printing ----------------------------------------------------------------------------------

CString CCutFillPlanView::TitleLine1(const CGeoCutFillTIN& tin, const CQuantityUnits& units)
{
  wchar_t balanced[64] = {}, cut[64] = {}, fill[64] = {};
  const double b = tin.BalancedVolume();
  // The volume is printed without a sign, and the word in brackets tells which side is in excess:
  // 50 gives Cut, -50 gives Fill.
  units.FormatVolume(std::fabs(b), 0, balanced, 64);
  units.FormatVolume(tin.CutVolume(), 0, cut, 64);
  const double absFill = std::fabs(tin.FillVolume());
  units.FormatVolume(absFill, 0, fill, 64);
  CString part;
  CString line = L"Balanced : ";
  part.Format(L"%s (%s)", balanced, b > 0 ? L"Cut" : L"Fill");
  line += part;
  line += L", Cut: ";
  line += cut;
  line += L", Fill: ";
  line += fill;
  // Almost no fill would make the ratio huge or divide by zero, so 0.00 is printed then. A cut of
  // 150 against a fill of 100 gives 1.50.
  part.Format(L"%0.2f", absFill <= 0.0001 ? 0.0 : tin.CutVolume() / absFill);
  line += L", Ratio: ";
  line += part;
  return line;
}

CString CCutFillPlanView::TitleLine2(const CGeoCutFillTIN& tin, const CQuantityUnits& units)
{
  wchar_t area[64] = {}, low[64] = {}, high[64] = {};
  units.FormatArea(tin.Area(), 0, area, 64);
  const double lo = tin.MinElevation();
  const double hi = tin.MaxElevation();
  units.FormatVDistance(std::fabs(lo), 1, low, 64);
  units.FormatVDistance(std::fabs(hi), 1, high, 64);
  CString line, part;
  line.Format(L"Total area : %s", area);
  // The signs are replaced by words: a range from -2.3 to 1.1 shows 2.3 marked Fill and 1.1 marked
  // Cut.
  part.Format(L"Cut/fill : %s (%s) - %s (%s)", low, lo > 0 ? L"Cut" : L"Fill", high, hi > 0 ? L"Cut" : L"Fill");
  line += L", ";
  line += part;
  return line;
}

BOOL CCutFillPlanView::OnPreparePrinting(CPrintInfo* pInfo)
{
  // The plot is fitted to a single page, so preview and print dialog offer just that one.
  pInfo->m_nNumPreviewPages = 1;
  pInfo->SetMaxPage(1);
  const BOOL ok = DoPreparePrinting(pInfo);
  // Outside preview a failure includes the user cancelling the print dialog, which needs no
  // message.
  if (!ok && pInfo->m_bPreview)
    AfxMessageBox(velmora::ResourceString(IDS_PV_PRINTER_SETUP_PROBLEM), MB_ICONEXCLAMATION);
  return ok;
}

void CCutFillPlanView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
  // CView::OnPrint calls OnDraw, and the flag sends it down the printing path even when the device
  // is not a raster printer.
  m_inPrint = true;
  CView::OnPrint(pDC, pInfo);
  m_inPrint = false;
  // Renders the screen's picture again with the view's own centre and scale.
  SetView(m_centre, m_scale, m_rotation);
}

void CCutFillPlanView::OnDraw(CDC* pDC)
{
  if (!pDC)
    return;
  if (!m_inPrint && pDC->GetDeviceCaps(TECHNOLOGY) != DT_RASPRINTER) {
    // A plot asked for while no document was active is drawn once one is.
    if (m_renderPending)
      RenderCutFillPlot();
    CPlanView::OnDraw(pDC);
    return;
  }
  CPrintTitleBlock block(pDC);
  // The margins have to be set before the two rectangles are asked for, and the same block later
  // prints the title into the space it reported.
  block.SetMargins(10);
  block.GetMapRect(m_printMapRect);
  block.GetTitleRect(m_printTitleRect);
  const int oldMode = pDC->SetMapMode(MM_LOMETRIC);
  // The rectangles are converted to device pixels, in which the map is drawn. As MM_LOMETRIC
  // counts upwards, top and bottom can come out swapped, so both rectangles are normalised before
  // their heights are used.
  pDC->LPtoDP(&m_printMapRect);
  pDC->LPtoDP(&m_printTitleRect);
  pDC->SetMapMode(oldMode);
  m_printMapRect.NormalizeRect();
  m_printTitleRect.NormalizeRect();
  pDC->IntersectClipRect(&m_printMapRect);
  // From here to ExitPrintingMode, RenderCutFillPlot draws on the page. The mode must be entered
  // before the print view is set and left before anything renders for the screen again.
  EnterPrintingMode(pDC);
  // Enlarges the window's view by the largest factor that still fits the map rectangle: a window
  // of 800 by 600 on a map of 4000 by 6000 pixels gives 5 and 10, so 5 is used. A window without
  // size prints at the screen's scale.
  const double fit = m_width > 0 && m_height > 0
                         ? std::min(static_cast<double>(m_printMapRect.Height()) / m_height,
                                    static_cast<double>(m_printMapRect.Width()) / m_width)
                         : 1.0;
  SetPrintView(m_centre, m_scale * fit, m_rotation);
  RenderCutFillPlot();
  ExitPrintingMode();
  // Lifts the clipping to the map, which would otherwise cut off a title block outside it.
  pDC->SelectClipRgn(nullptr);

  CString line1, line2;
  // Without a TIN or units the two lines stay empty, and the title block is still printed.
  if (CGeoCutFillTIN* tin = Tin(); tin && m_units) {
    line1 = TitleLine1(*tin, *m_units);
    line2 = TitleLine2(*tin, *m_units);
  }
  // The saved state undoes the mapping mode, pen and brush selected for the title block in one
  // step.
  const int saved = pDC->SaveDC();
  pDC->SetMapMode(MM_LOMETRIC);
  pDC->SelectStockObject(BLACK_PEN);
  pDC->SelectStockObject(HOLLOW_BRUSH);
  const CAppSettings* settings = CutFillSettings();
  C3DCutFillDoc* doc = GetDocument();
  const CString path = doc ? doc->GetPathName() : CString();
  block.SetStrings(settings ? static_cast<LPCWSTR>(settings->printTitleCompany) : L"", line1, line2, path);
  block.SetCommentString(settings ? static_cast<LPCWSTR>(settings->printTitleComment) : L"");
  block.SetFontSize(static_cast<unsigned short>(settings ? settings->printFontSize : 10));
  block.PrintTitleBlock(0);
  pDC->RestoreDC(saved);
}

// ----- Message map -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCutFillPlanView, CPlanView)
ON_WM_SETCURSOR()
ON_WM_SIZE()
ON_WM_LBUTTONUP()
ON_COMMAND(ID_ZOOM_EXTENTS, &CCutFillPlanView::OnZoomExtents)
ON_COMMAND(ID_MENU_ZOOM_IN, &CCutFillPlanView::OnZoomIn)
ON_COMMAND(ID_ZOOM_IN, &CCutFillPlanView::OnZoomIn)
ON_COMMAND(ID_MENU_ZOOM_OUT, &CCutFillPlanView::OnZoomOut)
ON_COMMAND(ID_ZOOM_OUT, &CCutFillPlanView::OnZoomOut)
ON_UPDATE_COMMAND_UI(ID_MENU_ZOOM_IN, &CCutFillPlanView::OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_ZOOM_IN, &CCutFillPlanView::OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_MENU_ZOOM_OUT, &CCutFillPlanView::OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_ZOOM_OUT, &CCutFillPlanView::OnUpdateEnabled)
ON_COMMAND(ID_ZOOM_WINDOW, &CCutFillPlanView::OnZoomWindow)
ON_UPDATE_COMMAND_UI(ID_ZOOM_WINDOW, &CCutFillPlanView::OnUpdateEnabled)
ON_COMMAND(ID_ZOOM_PREVIOUS, &CCutFillPlanView::OnZoomPrevious)
ON_UPDATE_COMMAND_UI(ID_ZOOM_PREVIOUS, &CCutFillPlanView::OnUpdateZoomPrevious)
ON_COMMAND(ID_PAN, &CCutFillPlanView::OnPan)
ON_UPDATE_COMMAND_UI(ID_PAN, &CCutFillPlanView::OnUpdatePan)
ON_UPDATE_COMMAND_UI(ID_SELECT, &CCutFillPlanView::OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(ID_SELECT_POLYGON, &CCutFillPlanView::OnUpdateDisabled)
ON_COMMAND(ID_MENU_SCALE_BAR, &CCutFillPlanView::OnScaleBar)
ON_UPDATE_COMMAND_UI(ID_MENU_SCALE_BAR, &CCutFillPlanView::OnUpdateScaleBar)
ON_COMMAND(ID_CUTFILL_PLOT_OPTIONS, &CCutFillPlanView::OnPlotOptions)
ON_UPDATE_COMMAND_UI(ID_CUTFILL_PLOT_OPTIONS, &CCutFillPlanView::OnUpdateEnabled)
ON_COMMAND(ID_PROJECT_OPTIONS, &CCutFillPlanView::OnProjectOptions)
ON_UPDATE_COMMAND_UI(ID_PROJECT_OPTIONS, &CCutFillPlanView::OnUpdateEnabled)
ON_COMMAND(ID_FILE_PRINT_SETUP, &CCutFillPlanView::OnFilePrintSetup)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_SETUP, &CCutFillPlanView::OnUpdateEnabled)
ON_COMMAND(ID_BACKGROUND_COLOR, &CCutFillPlanView::OnBackgroundColor)
ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview)
ON_UPDATE_COMMAND_UI_RANGE(ID_INDICATOR_VIEW_1, ID_INDICATOR_VIEW_4, &CCutFillPlanView::OnUpdatePane)
END_MESSAGE_MAP()
