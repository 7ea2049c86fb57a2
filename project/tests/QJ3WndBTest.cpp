#include "project/planwnd/QJ3WndB.h"
#include "project/tests/PlanWndTestSupport.h"
#include "project/tests/QJ3FileBytes.h"

#include "platform/mfc/Afx.h"
#include "project/QJ3File.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

class TestQJ3Wnd : public CQJ3WndB {
public:
  bool MakeBuffer(int width, int height)
  {
    HDC screen = ::GetDC(nullptr);
    const bool made = CreateBackBuffer(screen, width, height, 32);
    ::ReleaseDC(nullptr, screen);
    return made;
  }
  std::uint32_t Pixel(int x, int y) const { return reinterpret_cast<std::uint32_t*>(m_pDIBRows[y])[x]; }
};

class QJ3Wnd : public planwndtest::HeadlessFixture {
protected:
  void SetUp() override
  {
    HeadlessFixture::SetUp();
    ASSERT_TRUE(wnd.MakeBuffer(200, 200));
  }
  std::uint16_t Layer(const wchar_t* name, std::uint16_t state)
  {
    const std::uint16_t layer = project.CreateNewLayer(CString(name), 1, nullptr, nullptr);
    project.SetLayerState(layer, state);
    return layer;
  }
  std::uint16_t Polyline(std::uint16_t layer, std::initializer_list<geo_nee> points, bool closed,
                         double lastBulge = 0)
  {
    const std::uint16_t p = project.CreateNewPLine(layer, 0, closed ? qjfile_PLClosed : 0, 1);
    int i = 0;
    const int n = static_cast<int>(points.size());
    for (const geo_nee& v : points)
      project.AddPLineVertex(layer, p, v, ++i == n ? lastBulge : 0);
    return p;
  }
  // Renders at 2 pixels a metre with (north 25, east 25) at the window centre.
  void Render(std::uint64_t layers) { wnd.SetView(25, 25, 0, 2, layers); }
  CQJ3File project;
  TestQJ3Wnd wnd;
};

// Every polyline's flags word, then every vertex's, in record order.
std::vector<std::uint16_t> AllFlags(const CQJ3File& project)
{
  std::vector<std::uint16_t> flags;
  for (std::uint16_t l = 0; l < project.NumberOfLayers(); ++l)
    for (std::uint16_t p = 0; p < project.NumberOfPLines(l, 1); ++p) {
      flags.push_back(project.PLineFlags(l, p));
      for (std::uint16_t v = 0; v < project.PLineVCount(l, p); ++v)
        flags.push_back(project.PLineVertexFlags(l, p, v));
    }
  return flags;
}

constexpr std::uint64_t kLinesAndLabels = planwnd_LayerLinework | planwnd_LayerLabels;

// In view of Render: a square closed by an arc, and a closed polyline with its own colour,
// selected; far outside it, one more polyline.
class QJ3WndMarks : public QJ3Wnd {
protected:
  void SetUp() override
  {
    QJ3Wnd::SetUp();
    layer = Layer(L"Lines", qjfile_LayerVisible);
    near = Polyline(layer, {{20, 20, 0}, {30, 20, 0}, {30, 30, 0}, {20, 30, 0}}, true, 1.0);
    chosen = Polyline(layer, {{40, 10, 0}, {40, 40, 0}, {45, 40, 0}}, true);
    project.PLineSetColorIdx(layer, chosen, 4);
    away = Polyline(layer, {{500, 500, 0}, {510, 500, 0}}, false);
    project.AddLabel(L"Gate", layer, geo_nee{25, 25, 0}, 2.0, 0.0, 0, 0);
  }
  std::uint16_t layer = 0, near = 0, chosen = 0, away = 0;
};

// The same project in a window of its own whose render thread draws it.
class QJ3WndMarksOnThread : public QJ3WndMarks {
protected:
  void SetUp() override
  {
    QJ3WndMarks::SetUp();
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP | WS_VISIBLE,
                               CRect(0, 0, 400, 300), nullptr, 0));
    ASSERT_TRUE(threaded.Create(nullptr, L"qj3", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &owner, 1));
    threaded.SetContext(nullptr, &owner, 1);
    threaded.SetProject(&project, 0xFFFF);
    planwndtest::PumpMessages();
  }
  void TearDown() override
  {
    if (threaded.m_hWnd)
      threaded.DestroyWindow();
    owner.DestroyWindow();
    planwndtest::PumpMessages();
  }
  CWnd owner;
  planwndtest::SignallingWnd<CQJ3WndB> threaded;
};

} // namespace

// A closed avoidance polyline is hatched east-west every 10 m from its centroid both ways; each
// hatch line runs from one side of the area to the other.
TEST_F(QJ3Wnd, AvoidanceAreasAreHatchedEveryTenMetres)
{
  const std::uint16_t layer = Layer(L"Keep out", qjfile_LayerVisible | qjfile_LayerAvoidance);
  Polyline(layer, {{0, 0, 0}, {30, 0, 0}, {30, 30, 0}, {0, 30, 0}}, true);
  // A diamond whose side vertices lie on a hatch line, and an open polyline (not an area).
  Polyline(layer, {{100, 115, 0}, {115, 130, 0}, {130, 115, 0}, {115, 100, 0}}, true);
  Polyline(layer, {{0, 200, 0}, {50, 250, 0}}, false);
  wnd.SetProject(&project, 0xFFFF);
  int square = 0, diamond = 0;
  for (const auto& h : wnd.AvoidanceHatch()) {
    EXPECT_NEAR(h.a.north, h.b.north, 1e-6); // east-west
    if (h.a.east < 50) {
      ++square;
      EXPECT_NEAR(std::fabs(h.b.east - h.a.east), 30, 1e-6);
      EXPECT_NEAR(std::fmod(h.a.north, 10), 5, 1e-6);
    } else {
      ++diamond;
      const double halfWidth = 15 - std::fabs(h.a.north - 115);
      EXPECT_NEAR(std::fabs(h.b.east - h.a.east), 2 * halfWidth, 1e-6);
    }
  }
  EXPECT_EQ(square, 3);
  EXPECT_GE(diamond, 3);
  // A hidden avoidance layer is not hatched.
  project.SetLayerState(layer, qjfile_LayerAvoidance);
  wnd.SetProject(&project, 0xFFFF);
  EXPECT_TRUE(wnd.AvoidanceHatch().empty());
}

// Avoidance polylines are drawn 4 pixels wide by the avoidance layer whatever the mask says;
// other polylines only with the polyline layer.
TEST_F(QJ3Wnd, AvoidancePolylinesAreDrawnWideAndAlways)
{
  const std::uint16_t avoid = Layer(L"Avoid", qjfile_LayerVisible | qjfile_LayerAvoidance);
  const std::uint16_t lines = Layer(L"Lines", qjfile_LayerVisible);
  Polyline(avoid, {{10, 10, 0}, {10, 40, 0}}, false); // row 130, columns 70 .. 130
  Polyline(lines, {{40, 10, 0}, {40, 40, 0}}, false); // row 70
  wnd.SetProject(&project, 0xFFFF);
  Render(0);
  EXPECT_NE(wnd.Pixel(100, 130), 0u);
  EXPECT_NE(wnd.Pixel(100, 131), 0u);
  EXPECT_NE(wnd.Pixel(100, 129), 0u);
  EXPECT_EQ(wnd.Pixel(100, 70), 0u);
  Render(planwnd_LayerLinework);
  EXPECT_NE(wnd.Pixel(100, 70), 0u);
  EXPECT_EQ(wnd.Pixel(100, 71), 0u); // one pixel wide
}

// An arc on the last vertex closes the polyline only when it is closed.
TEST_F(QJ3Wnd, ClosingArcOnlyForClosedPolylines)
{
  const std::uint16_t layer = Layer(L"Lines", qjfile_LayerVisible);
  // A square 20 .. 30 both ways (columns and rows 90 .. 110); its closing side, the south one
  // from (20,30) back to (20,20), is a half circle reaching 5 m beyond it.
  Polyline(layer, {{20, 20, 0}, {30, 20, 0}, {30, 30, 0}, {20, 30, 0}}, false, 1.0);
  wnd.SetProject(&project, 0xFFFF);
  Render(planwnd_LayerLinework);
  auto arcPixels = [&] {
    int n = 0;
    for (int y = 95; y <= 125; ++y)
      for (int x = 92; x <= 108; ++x)
        n += y != 110 && wnd.Pixel(x, y) != 0;
    return n;
  };
  EXPECT_EQ(arcPixels(), 0);
  project.ClosePLine(layer, 0);
  Render(planwnd_LayerLinework);
  EXPECT_GT(arcPixels(), 10);
}

// Point labels: the name, then the description after a comma; a description alone has none.
TEST_F(QJ3Wnd, PointLabelsJoinNameAndDescription)
{
  const std::uint16_t layer = Layer(L"Points", qjfile_LayerVisible);
  CGeoPoint at(geo_nee{25, 25, 0});
  std::vector<CString> codes;
  ASSERT_TRUE(project.AddPoint(L"P1", L"DESC", at, layer, qjfile_PtGrid, 0, 1, nullptr, &codes));
  wnd.SetProject(&project, 0xFFFF);
  auto textPixels = [&] {
    int n = 0;
    for (int y = 103; y < 120; ++y)
      for (int x = 103; x < 200; ++x)
        n += wnd.Pixel(x, y) != 0;
    return n;
  };
  Render(planwnd_LayerPoints);
  EXPECT_EQ(textPixels(), 0);
  Render(planwnd_LayerPoints | planwnd_LayerPointNamesQJ3);
  const int name = textPixels();
  Render(planwnd_LayerPoints | planwnd_LayerPointDescriptionsQJ3);
  const int description = textPixels();
  Render(planwnd_LayerPoints | planwnd_LayerPointNamesQJ3 | planwnd_LayerPointDescriptionsQJ3);
  const int both = textPixels();
  EXPECT_GT(name, 0);
  EXPECT_GT(description, 0);
  EXPECT_GT(both, name + description); // the comma between them
  EXPECT_NE(wnd.Pixel(100, 100), 0u);  // the layer's symbol
}

TEST_F(QJ3Wnd, WithoutProjectOnlyBackgroundBorderAndTexts)
{
  wnd.SetMapBkColor(RGB(0, 0, 64));
  wnd.SetBorder(1, 10);
  wnd.SetProject(nullptr, 0xFFFF);
  Render(~0ull);
  const std::uint32_t background = wnd.DevicePixel(RGB(0, 0, 64));
  EXPECT_EQ(wnd.Pixel(100, 100), background);
  EXPECT_NE(wnd.Pixel(100, 0), background); // the border's top edge
  EXPECT_EQ(wnd.ContourInterval(), 0);
}

// A draw marks what it drew in view apart from the flags: a loaded project's flags words stay as
// they were and saving it after the draw writes the very bytes it was read from.
TEST_F(QJ3WndMarks, ADrawMarksPolylinesInViewWithoutTouchingTheirFlagsOrTheSavedBytes)
{
  const qj3_test::Bytes saved = qj3_test::WriteBytes(project);
  CQJ3File loaded;
  ASSERT_EQ(1, loaded.ReadFromMemory(saved.data(), saved.size(), nullptr));
  loaded.SelectPLine(layer, chosen);
  const std::vector<std::uint16_t> before = AllFlags(loaded);
  wnd.SetProject(&loaded, 0xFFFF);
  Render(kLinesAndLabels);

  EXPECT_TRUE(loaded.PLineInView(layer, near));
  EXPECT_TRUE(loaded.PLineInView(layer, chosen));
  EXPECT_FALSE(loaded.PLineInView(layer, away));
  for (std::uint16_t v = 0; v < 4; ++v)
    EXPECT_TRUE(loaded.PLineSegInView(layer, near, v)) << v; // the last one the closing arc
  EXPECT_FALSE(loaded.PLineSegInView(layer, away, 0));
  EXPECT_EQ(AllFlags(loaded), before);
  EXPECT_TRUE(qj3_test::WriteBytes(loaded) == saved) << "a draw changed the saved file";

  // Looking elsewhere: the marks follow the last render.
  wnd.SetView(1000, 1000, 0, 2, kLinesAndLabels);
  EXPECT_FALSE(loaded.PLineInView(layer, near));
  EXPECT_FALSE(loaded.PLineSegInView(layer, near, 0));
  EXPECT_EQ(AllFlags(loaded), before);
}

// The program reads the flags without the project's lock and changes the selection while the
// render thread draws and marks the same polylines.
TEST_F(QJ3WndMarksOnThread, TheProgramReadsFlagsWhileTheRenderThreadMarksPolylines)
{
  const std::vector<std::uint16_t> unselected = AllFlags(project);
  int reads = 0;
  for (int frame = 0; frame < 20; ++frame) {
    threaded.SetView(25 + frame % 3, 25, 0, 2, kLinesAndLabels);
    do {
      ASSERT_EQ(AllFlags(project), unselected);
      project.SelectPLine(layer, near);
      ASSERT_TRUE(project.PLineFlags(layer, near) & qjfile_PLSelected);
      project.DeselectPLine(layer, near);
      ++reads;
    } while (::WaitForSingleObject(threaded.rendered, 0) != WAIT_OBJECT_0);
  }
  EXPECT_GE(reads, 20);
  EXPECT_NE(threaded.rendererThread, ::GetCurrentThreadId());
  threaded.DestroyWindow(); // joins the render thread: the last render's marks stay
  EXPECT_TRUE(project.PLineInView(layer, near));
  EXPECT_FALSE(project.PLineInView(layer, away));
}
