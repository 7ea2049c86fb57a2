// The project plan view of a project opened in the program's main frame on a headless screen,
// driven by real mouse messages: a view of a chosen size looking at a chosen place, presses,
// moves and releases at world points, and the commands and their update handlers of the view.
// The redraw timer never runs by itself (its period is an hour).
#pragma once

#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "velmora/QJ3Doc.h"
#include "velmora/tests/FrameTestSupport.h"
#include "velmora/views/QJ3PlanView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace velmora::test {

// A TIN over the square 0..side (east and north) of two triangles at one elevation.
inline CGeoTIN* SquareTin(double side, double elevation)
{
  auto* tin = new CGeoTIN;
  const double corners[] = {0, 0, elevation, side, 0, elevation, side, side, elevation, 0, side, elevation};
  const int triangles[] = {0, 1, 2, 0, 2, 3};
  tin->SetBasicTINData(corners, 4, triangles, 2, nullptr);
  return tin;
}

class PlanViewMouseApp : public CWinAppEx {
public:
  PlanViewMouseApp() : CWinAppEx(TRUE) {}
};

class PlanViewMouseFixture : public FrameFixture {
protected:
  std::unique_ptr<CWinAppEx> MakeApp() override { return std::make_unique<PlanViewMouseApp>(); }
  // Metres and square metres for the tests' texts; the unit system is given back as it was.
  void SetUp() override
  {
    m_period = CQJ3PlanView::s_redrawPeriodMs;
    CQJ3PlanView::s_redrawPeriodMs = 3600 * 1000;
    CQuantityUnits& units = *CQuantityUnits::Instance();
    m_distance = units.HorizontalDistance();
    m_vertical = units.VerticalDistance();
    m_area = units.Area();
    units.SetHorizontalDistance(hdist_Meters);
    units.SetVerticalDistance(vdist_Meters);
    units.SetArea(area_SquareMeters);
    FrameFixture::SetUp();
  }
  void TearDown() override
  {
    FrameFixture::TearDown();
    CQuantityUnits& units = *CQuantityUnits::Instance();
    units.SetHorizontalDistance(m_distance);
    units.SetVerticalDistance(m_vertical);
    units.SetArea(m_area);
    CQJ3PlanView::s_redrawPeriodMs = m_period;
  }

  // Writes the project and opens it; its plan view, w x h pixels, centred on (east, north) at
  // `scale` pixels per metre.
  CQJ3PlanView* Show(CQJ3File& project, const char* name, int w, int h, double east, double north,
                     double scale)
  {
    const std::filesystem::path file = Folder() / name;
    if (!project.Write(Wide(file), nullptr))
      return nullptr;
    CDocument* doc = AfxGetDocManager()->OpenDocumentFile(Wide(file));
    if (!doc)
      return nullptr;
    PumpMessages();
    POSITION pos = doc->GetFirstViewPosition();
    auto* view = dynamic_cast<CQJ3PlanView*>(doc->GetNextView(pos));
    if (!view)
      return nullptr;
    // The view's border takes a little of the window: the client area is made w x h.
    view->MoveWindow(0, 0, w, h);
    CRect client;
    view->GetClientRect(&client);
    view->MoveWindow(0, 0, 2 * w - client.Width(), 2 * h - client.Height());
    view->SetView(geo_nee{north, east, 0}, scale, 0);
    return view;
  }
  static CQJ3Doc& Doc(CQJ3PlanView* view) { return *view->GetDocument(); }
  // Chooses a tool and the cursor mode it works in.
  static void UseTool(CQJ3PlanView* view, int tool, planview_CursorMode mode)
  {
    view->SetCursorMode(mode);
    view->m_mouseState = tool;
  }
  // Shows or hides the TIN triangles (which also lets a click pick them).
  static void ShowTriangles(CQJ3PlanView* view, bool shown)
  {
    std::uint32_t& flags = Doc(view).m_nPlanDrawFlags;
    flags = shown ? flags | qj3display_TinTriangles : flags & ~qj3display_TinTriangles;
  }
  static CQJ3File& Project(CQJ3PlanView* view) { return *view->GetDocument()->Project(); }

  // The window pixel of a world point.
  static CPoint At(CQJ3PlanView* view, double east, double north)
  {
    int x = 0, y = 0;
    view->WorldToWindow(east, north, x, y);
    return CPoint(x, y);
  }
  static LPARAM Pos(CPoint p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }
  static void Press(CQJ3PlanView* view, CPoint p, UINT keys = 0)
  {
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, Pos(p));
  }
  static void Move(CQJ3PlanView* view, CPoint p, UINT keys = 0)
  {
    view->SendMessage(WM_MOUSEMOVE, keys, Pos(p));
  }
  static void Release(CQJ3PlanView* view, CPoint p, UINT keys = 0)
  {
    view->SendMessage(WM_LBUTTONUP, keys, Pos(p));
  }
  // Press at a, drag to b with the button held, release at b.
  static void Drag(CQJ3PlanView* view, CPoint a, CPoint b)
  {
    Press(view, a);
    Move(view, b, MK_LBUTTON);
    Release(view, b);
  }
  // A mouse comes to the point before it presses there.
  static void Click(CQJ3PlanView* view, CPoint p)
  {
    Move(view, p);
    Press(view, p);
    Release(view, p);
  }
  static void Command(CQJ3PlanView* view, UINT id) { view->SendMessage(WM_COMMAND, id, 0); }
  static bool Enabled(CQJ3PlanView* view, UINT id)
  {
    RecordingCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(view, TRUE);
    return ui.enabled;
  }

  UINT m_period = 33;
  units_HorizontalDistance m_distance = hdist_Meters;
  units_VerticalDistance m_vertical = vdist_Meters;
  units_Area m_area = area_SquareMeters;
};

} // namespace velmora::test
