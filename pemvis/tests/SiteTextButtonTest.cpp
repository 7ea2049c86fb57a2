// The site text panel on the headless screen: its items, the lines a machine view's hook fills,
// the blanking of a poor position, the corner it stacks its lines in, the throttle with its
// put-off render, and setters from a worker thread.
#include "pemvis/SiteTextButton.h"
#include "pemrin/ControlFonts.h"
#include "pemvis/tests/FixedUnits.h"
#include "pemvis/tests/SensorTestSupport.h"

#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace sensortest;

// A machine view's panel: its hook copies the values the test gives.
class CTestSiteText : public CSiteTextButton {
public:
  CTestSiteText(CWnd* parent, UINT id, ButtonPosition position)
      : CSiteTextButton(parent, id, RGB(0, 0, 0), position)
  {
  }
  // Runs inside the hook on the panel's own m_values. An empty function is allowed and means the
  // hook supplies nothing, which the second render of LinesComeFromTheHookAtEachRender relies on.
  std::function<void(SiteTextValues&)> fill;
  // Counted even when fill is empty, so it tells how many times the hook ran, not whether values
  // arrived.
  std::atomic<int> hookCalls{0};
  CString Line(SiteTextItemID id) { return FormatSiteTextString(id); }

protected:
  void GetNavigationValuesFromMachine() override
  {
    ++hookCalls;
    if (fill)
      fill(m_values);
  }
};

class SiteTextPanel : public SensorFixture {
protected:
  std::unique_ptr<CTestSiteText> Make(ButtonPosition position = 0, int w = 260, int h = 120)
  {
    auto p = std::make_unique<CTestSiteText>(Host(), Placeholder(10, 10, w, h), position);
    // Set before the first Pump, so a render which that pump dispatches is already timed by the
    // test's clock. The source captures m_clock by address, so the panel must be destroyed before
    // the fixture; a local unique_ptr in the test body does that.
    p->SetTickSource(m_clock.Source());
    Pump();
    return p;
  }
  // Successive calls in a test pass times at least 1000 ms apart, to get past the throttle. The
  // function returns void because ASSERT_TRUE needs it; a timeout leaves this function but not the
  // calling test.
  void RenderAt(CTestSiteText& p, DWORD at)
  {
    m_clock.Set(at);
    // Read before Update, so a render that happens inside the call itself is counted too.
    const int before = p.RenderCount();
    p.Update();
    ASSERT_TRUE(PumpUntil([&] { return p.RenderCount() > before; }));
  }
  // Pixels of the face that are not the transparency key.
  static int Ink(CSiteTextButton& p)
  {
    int n = 0;
    const CRect r = p.Rect();
    // The scan stops two pixels short of the item's rectangle in both directions: a 260 x 120
    // rectangle is read as 258 x 118. The bottom-right test uses the same bounds for the face.
    for (int y = 0; y < r.Height() - 2; ++y)
      for (int x = 0; x < r.Width() - 2; ++x)
        n += BitmapPixel(p, x, y) != V21_TRANSPARENT_COLOR ? 1 : 0;
    return n;
  }
  // The opposite signs make item 6 show a cut and a fill. The sensor text is left alone, which is
  // why item 27 reads "Disconnected" in the tests that use these values unchanged.
  static void Guidance(SiteTextValues& v)
  {
    v.pointName = L"P7";
    v.station = 1234.5;
    v.cutFill = 0.25;
    v.surfaceCutFill = -0.5;
    v.east = 510.0;
  }

  TestClock m_clock{500000};
  pemvistest::FixedUnits m_units;
};

} // namespace

TEST_F(SiteTextPanel, ItemsReplaceByIndexAndAppendPastTheEnd)
{
  auto p = Make();
  p->SetSiteTextItems(0, 9, 125, RGB(10, 20, 30), L"");
  p->SetSiteTextItems(1, 6, 126, V21_TRANSPARENT_COLOR, L"Courier New");
  // Index 7 is past the end of a two-item list, so the item lands at index 2 and no gap is filled.
  // The later call with index 9 lands at index 3 in the same way.
  p->SetSiteTextItems(7, 0, 200, RGB(1, 2, 3), L"");
  p->SetSiteTextItems(1, 24, 201, RGB(1, 2, 3), L"");
  p->SetSiteTextItems(9, 2, SITETEXT_NONE, RGB(1, 2, 3), L"");
  const std::vector<CSiteTextButton::Item> items = p->Items();
  ASSERT_EQ(items.size(), 4u) << "index 7 of 2 appends a third item";
  EXPECT_EQ(items[0].id, 9);
  EXPECT_EQ(items[0].sizeClass, 1) << "125";
  EXPECT_EQ(items[0].colour, RGB(10, 20, 30));
  EXPECT_EQ(items[0].face, CString(_V21ButtonFont())) << "empty face: the button face";
  EXPECT_EQ(items[1].id, 24) << "index 1 replaced";
  EXPECT_EQ(items[1].sizeClass, 4) << "201";
  EXPECT_EQ(items[2].id, 0);
  EXPECT_EQ(items[2].sizeClass, 3) << "200";
  // SITETEXT_NONE was passed as the size and is stored as 150, hence class 2. Classifying the raw
  // value would give class 4.
  EXPECT_EQ(items[3].size, 150) << "no size";
  EXPECT_EQ(items[3].sizeClass, 2);
  p->SetSiteTextItems(0, 6, 126, V21_TRANSPARENT_COLOR, L"Courier New");
  const CSiteTextButton::Item first = p->Items()[0];
  EXPECT_EQ(first.sizeClass, 2) << "126";
  EXPECT_EQ(first.colour, static_cast<COLORREF>(-1)) << "the key colour stands for the panel's text colour";
  EXPECT_EQ(first.face, L"Courier New");
  p->SetDefaultSiteTextItems();
  EXPECT_TRUE(p->Items().empty());
}

TEST_F(SiteTextPanel, LinesComeFromTheHookAtEachRender)
{
  auto p = Make();
  p->fill = [](SiteTextValues& v) {
    Guidance(v);
    v.slaughterCount = 12;
  };
  p->SetSiteTextItems(0, 0, 150, V21_TRANSPARENT_COLOR, L"");
  p->SetSiteTextItems(1, 6, 150, V21_TRANSPARENT_COLOR, L"");
  RenderAt(*p, 600000);
  EXPECT_EQ(p->Line(0), L"Pt.: P7");
  EXPECT_EQ(p->Line(6), L"Cut: 0.250m (Fill: 0.500m)") << "both cut/fills after the default items";
  // Items 26 and 27 are not in the panel's list: Line formats any id from the values the last
  // render left, whether or not it is drawn.
  EXPECT_EQ(p->Line(26), L"Slaughtered : 12");
  EXPECT_EQ(p->Line(27), L"Disconnected");
  EXPECT_EQ(p->Line(40), L"");
  CString idText;
  const CRect idExtent = p->GetIDTextExtent(&idText);
  EXPECT_EQ(idText, L"Pt.: P7");
  EXPECT_GT(idExtent.Width(), 10);
  EXPECT_GT(Ink(*p), 50) << "text drawn on the see-through face";
  EXPECT_EQ(p->GetTopItemTextExtent(), idExtent);
  EXPECT_GT(p->GetBottomItemTextExtent().top, idExtent.top);

  // The navigation values are cleared before the hook runs: a hook that supplies nothing
  // empties the lines; the slaughter count the hook set stays, as setters' values do.
  p->fill = {};
  RenderAt(*p, 601000);
  EXPECT_EQ(p->Line(0), L"");
  EXPECT_EQ(p->Line(26), L"Slaughtered : 12");
  // No render follows, so the setter must change the stored value at once for the next Line call
  // to be empty.
  p->SetSlaughterCount(SITETEXT_NONE);
  EXPECT_EQ(p->Line(26), L"");
}

TEST_F(SiteTextPanel, PoorPositionShowsOnlyTheSensorWarning)
{
  auto p = Make();
  p->fill = [](SiteTextValues& v) {
    Guidance(v);
    v.positionQualityGood = false;
    v.positionSensorText = L"Float";
  };
  p->DisplayLowQualityPositionWarning(true);
  p->SetSiteTextItems(0, 0, 150, V21_TRANSPARENT_COLOR, L"");
  p->SetSiteTextItems(1, 24, 150, V21_TRANSPARENT_COLOR, L"");
  p->SetSiteTextItems(2, 9, 150, V21_TRANSPARENT_COLOR, L"");
  RenderAt(*p, 700000);
  // Seeded with text, so the empty result proves that GetIDTextExtent overwrote the string.
  CString idText = L"x";
  p->GetIDTextExtent(&idText);
  EXPECT_EQ(idText, L"") << "the point line is blanked";
  // Three items are listed, but the first and last drawn extents coincide, so the point and
  // station lines took no room beside the warning.
  EXPECT_EQ(p->GetTopItemTextExtent(), p->GetBottomItemTextExtent()) << "one line drawn";
  EXPECT_EQ(p->Line(24), L"Float");
}

TEST_F(SiteTextPanel, BottomRightPanelStacksItsListUpwards)
{
  auto p = Make(5);
  p->fill = Guidance;
  p->SetSiteTextItems(0, 0, 150, V21_TRANSPARENT_COLOR, L"");
  p->SetSiteTextItems(1, 9, 150, V21_TRANSPARENT_COLOR, L"");
  RenderAt(*p, 800000);
  // A null string pointer is accepted when just the extent is wanted.
  const CRect idExtent = p->GetIDTextExtent(nullptr);
  const CRect lowest = p->GetTopItemTextExtent(); // drawn first: the last item, at the bottom
  EXPECT_LT(idExtent.top, lowest.top) << "the first item above the last";
  // The lowest line may end at most one line height plus a pixel above the face's bottom. With a
  // 120-pixel item and a 15-pixel line, its bottom must be at 102 or lower.
  EXPECT_GE(lowest.bottom, p->Rect().Height() - 2 - lowest.Height() - 1);
  EXPECT_LE(lowest.right, p->Rect().Width() - 2) << "right-aligned inside the face";
  EXPECT_GT(lowest.left, p->Rect().Width() / 3);
}

TEST_F(SiteTextPanel, EmptyListDrawsOnceAfterTheDefaultItems)
{
  auto p = Make();
  p->fill = Guidance;
  p->SetSiteTextItems(0, 0, 150, V21_TRANSPARENT_COLOR, L"");
  RenderAt(*p, 900000);
  // Ink must be present first; otherwise the zero count after the list is emptied would not show
  // that the old text was erased.
  ASSERT_GT(Ink(*p), 0);
  p->SetDefaultSiteTextItems();
  RenderAt(*p, 901000);
  EXPECT_EQ(Ink(*p), 0) << "an empty face";
}

TEST_F(SiteTextPanel, RequestInsideTheThrottleIsRenderedAtItsEnd)
{
  auto p = Make();
  RenderAt(*p, 1000000);
  const int hooks = p->hookCalls.load();
  const int renders = p->RenderCount();
  p->fill = Guidance;
  p->SetSiteTextItems(0, 0, 150, V21_TRANSPARENT_COLOR, L"");
  // The clock stays at 1000100 until the end of the test, so the put-off render has to arrive
  // without the tick source moving on.
  m_clock.Set(1000100);
  p->Update();
  Pump();
  EXPECT_EQ(p->hookCalls.load(), hooks) << "100 ms later: held back";
  ASSERT_TRUE(PumpUntil([&] { return p->RenderCount() > renders; })) << "drawn when the window ends";
  // One more hook call for the whole held-back period: the item change and the Update share a
  // single render.
  EXPECT_EQ(p->hookCalls.load(), hooks + 1);
  EXPECT_EQ(p->Line(0), L"Pt.: P7");
}

TEST_F(SiteTextPanel, SettersFromAWorkerThreadWhileTheWindowRenders)
{
  auto p = Make(2);
  p->fill = Guidance;
  // Indices 0 to 5 append ids 0, 5, 10, 15, 20 and 27 with sizes 100 to 250, so the renders mix
  // several size classes.
  for (int i = 0; i < 6; ++i)
    p->SetSiteTextItems(i, i == 5 ? 27 : i * 5, 100 + 30 * i, V21_TRANSPARENT_COLOR, L"");
  std::atomic<bool> done{false};
  std::thread sensor([&] {
    for (int i = 0; i < 300; ++i) {
      p->SetTrackingStatus(i % 5);
      p->SetBatteryLowStatus(i % 2 == 0);
      p->SetTiltOverStatus(i % 3 == 0);
      p->SetEquipmentHeight(0.01 * i);
      p->SetMaxRMSValues(0.02, 0.03);
      p->DisplayTotalstationInformation(i % 4 == 0);
      p->SetCustomMsg(i % 2 ? L"odd" : L"even");
      // The first pass appends at index 6 and later passes replace that item, so the list ends
      // with seven items however often this runs.
      p->SetSiteTextItems(6, 33, 150, V21_TRANSPARENT_COLOR, L"");
      p->SetTextColor(RGB(i % 256, 0, 0));
      p->Update();
    }
    done = true;
  });
  DWORD at = 1100000;
  while (!done.load()) {
    // Time moves 50 ms per pass, so the throttle keeps opening and renders fall between the
    // worker's calls. Pumping has to stay on this thread, which owns the window.
    m_clock.Set(at += 50);
    Pump();
  }
  // The worker holds p by reference, so it is joined before p can go out of scope. Its last pass
  // has i = 299, which is odd and fixes the message expected below.
  sensor.join();
  RenderAt(*p, at + 1000);
  EXPECT_EQ(p->Line(33), L"odd") << "the last message set";
  EXPECT_EQ(p->Items().size(), 7u);
}
