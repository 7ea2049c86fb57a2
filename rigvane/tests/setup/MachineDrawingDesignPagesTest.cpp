// The machine drawing design pages in a running setup wizard on a headless screen, moved between
// with real clicks on the wizard's Next and Back: each page lays its drawing board over its frame
// while active (titled, with the points of interest and its view's drawing), writes the drawing
// back on every departure (creating the record when the file has none of that view), and leaves
// the other views' drawings alone. A triangle clicked onto the plan board lands in the file in
// metres.
#include "pemrin/XMLMachineFile.h"
#include "rigvane/tests/setup/SetupTestSupport.h"
#include "rigvane/views/MachineDrawingDesignPages.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

XMLPolygon2D Polygon(std::vector<XMLPolygon2D::Point> points, BYTE red, BYTE green, BYTE blue)
{
  XMLPolygon2D polygon;
  polygon.Points = std::move(points);
  polygon.Color.Red = red;
  polygon.Color.Green = green;
  polygon.Color.Blue = blue;
  return polygon;
}

XMLPolygonDrawing Drawing(int view, std::vector<XMLPolygon2D> polygons)
{
  XMLPolygonDrawing drawing;
  drawing.View = view;
  drawing.Polygons = std::move(polygons);
  return drawing;
}

// The two default points of interest: name, string id, above, ahead, right.
const std::vector<XMLOffset3D> kEdges = {{L"Left Edge", 0, 0.0, 1.0, -1.5}, {L"Right Edge", 0, 0.25, 1.0, 1.5}};

// Drawings that survive the file's six decimals exactly.
const XMLPolygonDrawing kPlan =
    Drawing(0, {Polygon({{-1.5, 2.0}, {1.5, 2.0}, {1.5, -2.25}, {-1.5, 2.0}}, 200, 10, 10)});
const XMLPolygonDrawing kProfile = Drawing(1, {Polygon({{0.0, 0.0}, {2.5, 0.5}, {2.5, 1.75}, {0.0, 0.0}}, 0, 0, 255),
                                               Polygon({{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, -0.5}}, 1, 2, 3)});
const XMLPolygonDrawing kSection = Drawing(2, {Polygon({{-2.0, 0.0}, {2.0, 0.0}, {0.0, 3.0}, {-2.0, 0.0}}, 9, 99, 199)});

// A running setup wizard whose pages are the three drawing pages, on an in-memory machine file.
class DrawingPagesTest : public setuptest::SetupWizardFixture {
protected:
  void SetUp() override
  {
    SetupWizardFixture::SetUp();
    file = MachineFile(L"Custom Machine", L"Rig 1");
  }
  // Shows the wizard on page `first` (0 plan, 1 profile, 2 section).
  void Start(int first)
  {
    StartWizard();
    Sheet()->RemovePage(0); // the name and type page: these tests start on the drawing pages
    for (CMachineDrawingDesignDlg* page : Pages()) {
      Sheet()->AddPage(page);
      CRigvanePage::m_pages.push_back(page);
    }
    Sheet()->SetActivePage(first);
    OpenModeless();
    Sheet()->SetWizardButtons(Pages()[static_cast<size_t>(first)]->WizardButtons());
    dlgtest::Pump();
  }
  std::array<CMachineDrawingDesignDlg*, 3> Pages() { return {&plan, &profile, &section}; }
  static std::wstring SheetTitle()
  {
    wchar_t text[128] = {};
    ::GetWindowTextW(SheetWindow(), text, 128);
    return text;
  }
  // The file's drawing of `view`, if it has one.
  std::optional<XMLPolygonDrawing> Stored(int view)
  {
    XMLPolygonDrawing drawing;
    drawing.View = view;
    if (!file->ExtractRecord(drawing))
      return std::nullopt;
    return drawing;
  }
  void Store(const XMLPolygonDrawing& drawing) { ASSERT_TRUE(file->CreateRecord(drawing)); }
  static RECT FrameOf(CMachineDrawingDesignDlg& page)
  {
    RECT r{};
    HWND frame = nullptr;
    for (HWND w = ::GetWindow(page.m_hWnd, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
      if (::GetDlgCtrlID(w) == static_cast<int>(CMachineDrawingDesignDlg::kBoardPlaceholder) &&
          w != page.Board().m_hWnd)
        frame = w;
    if (frame) {
      ::GetWindowRect(frame, &r);
      ::MapWindowPoints(nullptr, page.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    }
    return r;
  }

  CMachinePlanviewDesignDlg plan;
  CMachineProfileviewDesignDlg profile;
  CMachineSectionviewDesignDlg section;
};

TEST_F(DrawingPagesTest, EachPageShowsItsBoardOverItsFrameTitledWithThePointsOfInterest)
{
  for (const XMLOffset3D& point : kEdges)
    ASSERT_TRUE(file->CreateRecord(point));
  const struct {
    const wchar_t* title;
    const wchar_t* boardName;
    int view;
  } expected[] = {
      {L"Machine plan view", L"PlanViewDesign", 0},
      {L"Machine profile view", L"ProfileViewDesign", 1},
      {L"Machine section view", L"SectionViewDesign", 2},
  };
  Start(0);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    CMachineDrawingDesignDlg& page = *Pages()[static_cast<size_t>(i)];
    ASSERT_EQ(Sheet()->GetActivePage(), &page);
    CPolyWnd& board = page.Board();
    ASSERT_TRUE(::IsWindow(board.GetSafeHwnd()));
    EXPECT_EQ(SheetTitle(), expected[i].title);
    wchar_t name[64] = {};
    ::GetWindowTextW(board.m_hWnd, name, 64);
    EXPECT_STREQ(name, expected[i].boardName);
    EXPECT_EQ(::GetDlgCtrlID(board.m_hWnd), 14293);
    EXPECT_EQ(::GetParent(board.m_hWnd), page.m_hWnd);
    EXPECT_TRUE(::IsWindowVisible(board.m_hWnd));
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(board.m_hWnd, GWL_STYLE));
    EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
    RECT place{};
    ::GetWindowRect(board.m_hWnd, &place);
    ::MapWindowPoints(nullptr, page.m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    const RECT frame = FrameOf(page);
    EXPECT_GT(frame.right - frame.left, 0);
    EXPECT_TRUE(::EqualRect(&place, &frame)) << "the board lies over the frame";
    EXPECT_EQ(board.ViewKind(), expected[i].view);
    EXPECT_EQ(board.Offsets(), kEdges);
    Press(ID_WIZNEXT);
    if (i < 2) {
      EXPECT_EQ(page.Board().GetSafeHwnd(), nullptr) << "the board goes with its page";
    }
  }
}

TEST_F(DrawingPagesTest, AMissingDrawingOpensEmptyAndIsCreatedOnLeavingEitherWay)
{
  // Next from the plan page, Back from the profile page: both departures write.
  Start(0);
  EXPECT_TRUE(plan.Board().Polygons().empty());
  EXPECT_TRUE(plan.Board().Offsets().empty()) << "no points of interest: no reference points";
  EXPECT_FALSE(Stored(0));
  Press(ID_WIZNEXT);
  ASSERT_EQ(Sheet()->GetActivePage(), &profile);
  ASSERT_TRUE(Stored(0));
  EXPECT_EQ(*Stored(0), Drawing(0, {}));
  EXPECT_FALSE(Stored(1)) << "written when left, not when shown";
  EXPECT_FALSE(Stored(2));
  Press(ID_WIZBACK);
  ASSERT_EQ(Sheet()->GetActivePage(), &plan);
  ASSERT_TRUE(Stored(1));
  EXPECT_EQ(*Stored(1), Drawing(1, {}));
  EXPECT_FALSE(Stored(2));
  // A second departure modifies the record instead of adding another (a modified drawing is
  // written anew at the end).
  Press(ID_WIZNEXT);
  EXPECT_EQ(file->SelectTextNodes(L"//PolygonDrawing/View"), CString(L"10")) << "one record per view";
}

TEST_F(DrawingPagesTest, TheProfilePageLoadsItsOwnDrawingAndNeverTouchesThePlanOrSection)
{
  Store(kPlan);
  Store(kProfile);
  Store(kSection);
  Start(1);
  ASSERT_EQ(Sheet()->GetActivePage(), &profile);
  XMLPolygonDrawing shown;
  profile.Board().GetDrawing(shown);
  EXPECT_EQ(shown, kProfile) << "the board shows the profile drawing in metres";
  // A square added on the board by clicks, then the page is left by Next and by Back.
  HWND board = profile.Board().m_hWnd;
  RECT client{};
  ::GetClientRect(board, &client);
  const int cx = client.right / 2, cy = client.bottom / 2;
  for (const POINT& p : {POINT{cx - 60, cy - 40}, POINT{cx + 40, cy - 40}, POINT{cx + 40, cy + 30},
                         POINT{cx - 60, cy + 30}, POINT{cx - 58, cy - 38}})
    dlgtest::Click(board, p.x, p.y);
  ASSERT_EQ(profile.Board().Polygons().size(), 3u);
  // Next: the profile page has left, the section page has not yet.
  Press(ID_WIZNEXT);
  ASSERT_EQ(Sheet()->GetActivePage(), &section);
  ASSERT_TRUE(Stored(0));
  EXPECT_EQ(*Stored(0), kPlan);
  ASSERT_TRUE(Stored(2));
  EXPECT_EQ(*Stored(2), kSection);
  ASSERT_TRUE(Stored(1));
  const XMLPolygonDrawing written = *Stored(1);
  ASSERT_EQ(written.Polygons.size(), 3u);
  EXPECT_EQ(written.Polygons[0], kProfile.Polygons[0]);
  EXPECT_EQ(written.Polygons[1], kProfile.Polygons[1]);
  const std::vector<XMLPolygon2D::Point> square = {{-1.2, 0.8}, {0.8, 0.8}, {0.8, -0.6}, {-1.2, -0.6}, {-1.2, 0.8}};
  ASSERT_EQ(written.Polygons[2].Points.size(), square.size());
  for (size_t i = 0; i < square.size(); ++i) {
    EXPECT_NEAR(written.Polygons[2].Points[i].X, square[i].X, 1e-9) << i;
    EXPECT_NEAR(written.Polygons[2].Points[i].Y, square[i].Y, 1e-9) << i;
  }
}

TEST_F(DrawingPagesTest, ReturningToAPageShowsWhatWasDrawnThereAndLeavingUnchangedKeepsTheRecord)
{
  Store(kSection);
  Start(2);
  const std::optional<XMLPolygonDrawing> before = Stored(2);
  ASSERT_TRUE(before);
  HWND board = section.Board().m_hWnd;
  RECT client{};
  ::GetClientRect(board, &client);
  const int cx = client.right / 2, cy = client.bottom / 2;
  for (const POINT& p : {POINT{cx, cy - 50}, POINT{cx + 50, cy + 25}, POINT{cx - 50, cy + 25}, POINT{cx + 2, cy - 48}})
    dlgtest::Click(board, p.x, p.y);
  Press(ID_WIZBACK);
  ASSERT_EQ(Sheet()->GetActivePage(), &profile);
  Press(ID_WIZNEXT);
  ASSERT_EQ(Sheet()->GetActivePage(), &section);
  ASSERT_TRUE(::IsWindow(section.Board().GetSafeHwnd())) << "a new board on every activation";
  ASSERT_EQ(section.Board().Polygons().size(), 2u);
  XMLPolygonDrawing shown;
  section.Board().GetDrawing(shown);
  EXPECT_EQ(shown, *Stored(2)) << "the board shows the file's drawing";
  const XMLPolygonDrawing afterDrawing = *Stored(2);
  // Left without a change: the record holds the same values.
  Press(ID_WIZBACK);
  ASSERT_TRUE(Stored(2));
  EXPECT_EQ(*Stored(2), afterDrawing);
  EXPECT_EQ(Stored(2)->Polygons[0], before->Polygons[0]);
}

TEST_F(DrawingPagesTest, ATriangleClickedOnThePlanBoardIsStoredInMetresFromTheBoardCentre)
{
  Start(0);
  HWND board = plan.Board().m_hWnd;
  RECT client{};
  ::GetClientRect(board, &client);
  const int cx = client.right / 2, cy = client.bottom / 2;
  // 50 pixels a metre at the starting zoom; x to the right, y up in the file->
  const POINT a{cx - 50, cy + 25}, b{cx + 75, cy + 25}, c{cx, cy - 50};
  for (const POINT& p : {a, b, c, POINT{a.x + 3, a.y - 3}})
    dlgtest::Click(board, p.x, p.y);
  Press(ID_WIZNEXT);
  ASSERT_TRUE(Stored(0));
  const XMLPolygonDrawing stored = *Stored(0);
  ASSERT_EQ(stored.Polygons.size(), 1u);
  const std::vector<XMLPolygon2D::Point> expected = {{-1.0, -0.5}, {1.5, -0.5}, {0.0, 1.0}, {-1.0, -0.5}};
  EXPECT_EQ(stored.Polygons[0].Points, expected) << "closing repeats the first corner";
}

TEST_F(DrawingPagesTest, AStoredPolygonWithAnAbsurdCornerIsRefusedAndNotWrittenBack)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const XMLPolygon2D good = kPlan.Polygons[0];
  Store(Drawing(0, {Polygon({{0.0, 0.0}, {nan, 1.0}, {1.0, 1.0}, {0.0, 0.0}}, 1, 1, 1), good,
                    Polygon({{0.0, 0.0}, {1.0, 1e300}, {1.0, 0.0}, {0.0, 0.0}}, 2, 2, 2),
                    Polygon({{0.0, 0.0}, {-1000.5, 0.0}, {0.0, 1.0}, {0.0, 0.0}}, 3, 3, 3),
                    Polygon({{0.0, 0.0}, {-1000.0, 0.0}, {0.0, 1000.0}, {0.0, 0.0}}, 4, 4, 4)}));
  Start(0);
  EXPECT_EQ(plan.RefusedPolygons(), 3);
  ASSERT_EQ(plan.Board().Polygons().size(), 2u);
  plan.Board().UpdateWindow(); // paints what it holds
  Press(ID_WIZNEXT);
  ASSERT_TRUE(Stored(0));
  EXPECT_EQ(*Stored(0), Drawing(0, {good, Polygon({{0.0, 0.0}, {-1000.0, 0.0}, {0.0, 1000.0}, {0.0, 0.0}}, 4, 4, 4)}))
      << "the farthest corner a machine may have is kept";
}

} // namespace
