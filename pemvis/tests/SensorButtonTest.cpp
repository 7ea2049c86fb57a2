// The sensor button base on the headless screen: size flags, render requests posted from a
// worker thread, the 150 ms throttle with its put-off render, the warning text's turns, the
// pictures at their places, and the tile without a sensor.
#include "pemvis/tests/SensorTestSupport.h"

#include <thread>
#include <vector>

namespace {

using namespace sensortest;

// A sensor button whose render shows the comms fault in red with the warning text in turns with
// the content (the AUTO badge), and that counts the renders asked of it.
class CProbeButton : public CSensorButton {
public:
  CProbeButton(CWnd* parent, UINT id) : CSensorButton(parent, id) {}
  bool IsElevation() override { return true; }
  bool IsSlope() override { return false; }

  std::atomic<int> asked{0};
  // Returns before the render cycle, so nothing is drawn and the throttle plays no part: `asked`
  // then matches the number of requests handled.
  bool countOnly = false;
  // Runs inside the drawing step, which lets a test act while a render is under way.
  std::function<void()> duringRender;
  bool keyedCorner = false;
  // Filled in the drawing step on the window's thread, which is also the thread that runs the
  // tests, so they read it without a lock.
  std::vector<std::pair<DWORD, bool>> turns; // (tick, warning text shown) of each drawn render

protected:
  void RenderButton() override
  {
    // Counts throttled attempts too, unlike RenderCount(), which rises when a render is drawn. The
    // difference between the two shows that a render was put off.
    ++asked;
    if (countOnly)
      return;
    RenderCycle(
        {},
        [this](const SensorButtonState& s, DWORD now) {
          // The colour step notes the fault and the drawing step later asks ShowsText() with the
          // same `now`, so the turn is up to date before it is read.
          m_warning.Note(!s.comms, now);
          return s.comms ? SENSOR_COLOR_OK : SENSOR_COLOR_FAULT;
        },
        [this](CDC& dc, const SensorButtonState& s, DWORD now) {
          if (duringRender)
            duringRender();
          // What a rounded face leaves in its corners (the suite's button radius is 0).
          if (keyedCorner)
            dc.FillSolidRect(0, 0, 6, 6, BackgroundColor());
          const bool text = m_warning.ShowsText(now);
          turns.emplace_back(now, text);
          if (text)
            DrawWarningText(dc, L"GPS receiver not connected !");
          else
            DrawAutoBadge(dc, SensorAutoBadgeFor(s, false));
        });
  }
};

class SensorButton : public SensorFixture {
protected:
  // Does not pump messages, so tests that count requests call Pump() first to clear whatever
  // creation left in the queue.
  std::unique_ptr<CProbeButton> Make(int w, int h, int x = 10, int y = 10)
  {
    auto b = std::make_unique<CProbeButton>(Host(), Placeholder(x, y, w, h));
    b->SetTickSource(m_clock.Source());
    return b;
  }
  TestClock m_clock;
};

TEST_F(SensorButton, HeightAboveFiftyPixelsMakesItLarge)
{
  struct Case {
    int height;
    bool large;
  };
  // 50 and 51 sit on either side of the limit: exactly 50 pixels is still small.
  for (const Case c : {Case{30, false}, Case{50, false}, Case{51, true}, Case{120, true}}) {
    auto b = Make(60, c.height);
    EXPECT_EQ(b->IsLarge(), c.large) << c.height;
    EXPECT_EQ(b->State().large, c.large) << c.height;
  }
}

TEST_F(SensorButton, WideOnlyWhenLargeAndWiderThanHalfTheParent)
{
  const int half = HostClientWidth() / 2;
  struct Case {
    int width;
    int height;
    bool wide;
  };
  // Exactly half is not wide, one pixel more is, and the last row shows that width alone is not
  // enough when the height keeps the button small.
  for (const Case c : {Case{half, 60, false}, Case{half + 1, 60, true}, Case{half + 1, 50, false}}) {
    auto b = Make(c.width, c.height, 0, 0);
    EXPECT_EQ(b->IsWide(), c.wide) << c.width << "x" << c.height;
  }
}

TEST_F(SensorButton, SetSizeFlipsLargeButLeavesWideAndPostsNothing)
{
  auto b = Make(HostClientWidth() / 2 + 1, 60, 0, 0);
  b->countOnly = true;
  Pump();
  const int before = b->asked.load();
  // True asks for the small form and false for the large one. The wide flag keeps its value from
  // creation, so a button can be wide without being large until it is created again.
  b->SetSize(true);
  EXPECT_FALSE(b->IsLarge());
  EXPECT_TRUE(b->IsWide());
  b->SetSize(false);
  EXPECT_TRUE(b->IsLarge());
  Pump();
  EXPECT_EQ(b->asked.load(), before);
}

// Setters run on a worker thread, as a sensor's read thread calls them; the window's thread
// handles what they posted.
TEST_F(SensorButton, SettersPostOnlyWhereTheyChangeTheFace)
{
  struct Case {
    const char* name;
    std::function<void(CSensorButton&)> call;
    // The number of render requests expected. One for two equal calls means the setter posts on a
    // change; two, as for UpdateCommsStatus, means it posts on every call; zero means it just
    // stores.
    int posts;
  };
  const std::vector<Case> cases = {
      {"UpdateAuto twice", [](CSensorButton& b) { b.UpdateAuto(true); b.UpdateAuto(true); }, 1},
      {"UpdateAutoBad twice", [](CSensorButton& b) { b.UpdateAutoBad(true); b.UpdateAutoBad(true); }, 1},
      {"UpdateDisplayAuto", [](CSensorButton& b) { b.UpdateDisplayAuto(true); b.UpdateDisplayAuto(false); }, 0},
      {"UpdateRelativePositionValid unchanged", [](CSensorButton& b) { b.UpdateRelativePositionValid(true); }, 0},
      {"UpdateRelativePositionValid changed", [](CSensorButton& b) { b.UpdateRelativePositionValid(false); }, 1},
      {"UpdateCommsStatus", [](CSensorButton& b) { b.UpdateCommsStatus(true); b.UpdateCommsStatus(true); }, 2},
      {"UpdateSimulator", [](CSensorButton& b) { b.UpdateSimulator(true); }, 1},
      {"SetWithinDesignArea", [](CSensorButton& b) { b.SetWithinDesignArea(true); }, 1},
      {"UpdateWithinAvoidanceArea", [](CSensorButton& b) { b.UpdateWithinAvoidanceArea(true); }, 1},
      {"UpdateDogboneCalibrated", [](CSensorButton& b) { b.UpdateDogboneCalibrated(false); }, 1},
      {"UpdateSecondarySensorsOnline", [](CSensorButton& b) { b.UpdateSecondarySensorsOnline(false); }, 1},
      {"UpdateControllerConnected", [](CSensorButton& b) { b.UpdateControllerConnected(false); }, 1},
      {"UpdateKomatsuExcavatorConnected", [](CSensorButton& b) { b.UpdateKomatsuExcavatorConnected(false); }, 1},
      {"UpdateLiebherrConnected", [](CSensorButton& b) { b.UpdateLiebherrConnected(false); }, 1},
      {"UpdateSlopeOffset", [](CSensorButton& b) { b.UpdateSlopeOffset(0.5); }, 1},
      {"UpdateCustomFloatValue", [](CSensorButton& b) { b.UpdateCustomFloatValue(7, 1.0); }, 1},
      {"SetActive", [](CSensorButton& b) { b.SetActive(true); }, 0},
      {"Set2DMode", [](CSensorButton& b) { b.Set2DMode(true); }, 0},
      {"site client", [](CSensorButton& b) {
         b.UpdateSiteClientActive(true);
         b.UpdateSiteClientConnected(true);
         b.UpdateSiteClientMail(true);
       }, 0},
      {"SetIsYalbrin", [](CSensorButton& b) { b.SetIsYalbrin(true); }, 0},
  };
  for (const Case& c : cases) {
    auto b = Make(80, 40);
    b->countOnly = true;
    // Clears requests from creation, so `asked` starts at zero for the row.
    Pump();
    std::thread worker([&] { c.call(*b); });
    // The worker is finished before the queue is pumped, so its requests are all waiting there,
    // and the count shows that they are not merged into one.
    worker.join();
    Pump();
    EXPECT_EQ(b->asked.load(), c.posts) << c.name;
  }
}

TEST_F(SensorButton, SettersStoreWhatQueriesAndRendersRead)
{
  auto b = Make(80, 40);
  b->countOnly = true;
  std::thread worker([&] {
    b->SetActive(true);
    b->Set2DMode(true);
    b->UpdateCustomFloatValue(3, 1.5);
    b->UpdateCustomFloatValue(3, 2.5);
    b->UpdateCustomFloatValue(9, -1.0);
    b->UpdateSlopeOffset(0.25);
    b->UpdateSiteClientMail(true);
  });
  worker.join();
  // Read without pumping messages: the setters store at once, and only drawing waits for the
  // window's thread.
  EXPECT_TRUE(b->Active());
  EXPECT_TRUE(b->Is2DMode());
  const SensorButtonState s = b->State();
  // A second write to index 3 replaces 1.5 by 2.5, and the unrelated index 9 gets an entry of its
  // own.
  EXPECT_EQ(s.customFloatValues, (std::map<UINT, double>{{3, 2.5}, {9, -1.0}}));
  EXPECT_EQ(s.slopeOffset, 0.25);
  EXPECT_TRUE(s.siteClientMail);
  // Not set by the worker: relative position and dogbone count as good until a sensor says
  // otherwise.
  EXPECT_TRUE(s.relativePositionValid);
  EXPECT_TRUE(s.dogboneCalibrated);
}

TEST_F(SensorButton, ThrottleTable)
{
  struct Case {
    DWORD last;
    DWORD now;
    bool throttled;
  };
  // A render is held back for times strictly between last and last + 150. Near the wrap of the
  // 32-bit tick the sum overflows (0xFFFFFFF0 + 150 = 0x86), so neither 0xFFFFFFF5 nor 5 is held
  // back: the wrap can let an extra render through but cannot block one. A clock that steps back
  // draws as well.
  for (const Case c : {Case{1000, 1000, false}, Case{1000, 1001, true}, Case{1000, 1149, true},
                       Case{1000, 1150, false}, Case{1000, 999, false}, Case{0xFFFFFFF0u, 0xFFFFFFF5u, false},
                       Case{0xFFFFFFF0u, 5, false}, Case{0, 100, true}})
    EXPECT_EQ(SensorRenderThrottled(c.last, c.now), c.throttled) << c.last << " " << c.now;
}

// Two changes 100 ms apart: the first draws at once, the second is put off to the end of the
// 150 ms window and drawn then, without any further request.
TEST_F(SensorButton, RequestInsideTheWindowIsDrawnAtItsEnd)
{
  auto b = Make(120, 60);
  m_clock.Set(200000);
  b->UpdateCommsStatus(true);
  ASSERT_TRUE(PumpUntil([&] { return b->RenderCount() == 1; }));
  EXPECT_EQ(BitmapPixel(*b, 50, 20), SENSOR_COLOR_OK);

  m_clock.Set(200100);
  std::thread([&] { b->UpdateCommsStatus(false); }).join();
  // Waits until the request has been handled, not just posted; otherwise the unchanged count below
  // would prove nothing.
  ASSERT_TRUE(PumpUntil([&] { return b->asked.load() >= 2; }));
  EXPECT_EQ(b->RenderCount(), 1u);
  EXPECT_EQ(BitmapPixel(*b, 50, 20), SENSOR_COLOR_OK);

  // Exactly 150 ms after the drawn render, the first tick at which the throttle lets go.
  m_clock.Set(200150);
  ASSERT_TRUE(PumpUntil([&] { return b->RenderCount() == 2; }));
  EXPECT_EQ(BitmapPixel(*b, 50, 20), SENSOR_COLOR_FAULT);
  // Gives a surplus request the chance to draw, so the count of 2 means that just one render was
  // put off.
  Pump();
  EXPECT_EQ(b->RenderCount(), 2u);
}

TEST_F(SensorButton, RequestsInsideOneWindowGiveOnePutOffRender)
{
  auto b = Make(120, 60);
  m_clock.Set(300000);
  b->Update();
  ASSERT_TRUE(PumpUntil([&] { return b->RenderCount() == 1; }));
  m_clock.Set(300040);
  b->Update();
  b->Update();
  // Three attempts, the drawn one and the two at 300040, must have been handled before the clock
  // moves on.
  ASSERT_TRUE(PumpUntil([&] { return b->asked.load() >= 3; }));
  m_clock.Set(300200);
  ASSERT_TRUE(PumpUntil([&] { return b->RenderCount() == 2; }));
  Pump();
  // Both requests inside the window end in a single drawing, which shows the state as it is by
  // then.
  EXPECT_EQ(b->RenderCount(), 2u);
}

TEST_F(SensorButton, WarningTextTakesTurnsWithTheContent)
{
  // Renders every 100 ms through a 10 s fault: text from 0 to 2 s, content to about 4 s, text
  // again to about 6 s, and so on.
  SensorWarning w;
  std::vector<bool> text;
  for (DWORD t = 0; t <= 10000; t += 100) {
    // Notes first and asks second with the same time, in the order in which a render does it.
    w.Note(true, 50000 + t);
    text.push_back(w.ShowsText(50000 + t));
  }
  struct Case {
    DWORD at;
    bool text;
  };
  // With steps of 100 ms the first note more than 4000 ms after the start comes at 4100 and begins
  // a new turn. So 6000 is 1900 ms into it and still text, while 6100 is exactly 2000 ms into it
  // and is content.
  for (const Case c : {Case{0, true}, Case{1900, true}, Case{2000, false}, Case{3000, false}, Case{4000, false},
                       Case{4200, true}, Case{5000, true}, Case{6000, true}, Case{6100, false}, Case{7000, false},
                       Case{8300, true}, Case{9000, true}, Case{10000, true}})
    EXPECT_EQ(text[c.at / 100], c.text) << c.at;
  // Without a fault there is no text, whatever is left of the current turn.
  w.Note(false, 70000);
  EXPECT_FALSE(w.ShowsText(70000));
}

TEST_F(SensorButton, WarningTurnsOnTheFaceOfAFaultLastingTenSeconds)
{
  auto b = Make(200, 60);
  const DWORD start = 400000;
  // Steps of 200 ms clear the throttle, and UpdateCommsStatus() posts even for an unchanged value,
  // so each step gets a render.
  for (DWORD t = 0; t <= 10000; t += 200) {
    m_clock.Set(start + t);
    const unsigned before = b->RenderCount();
    std::thread([&] { b->UpdateCommsStatus(false); }).join();
    ASSERT_TRUE(PumpUntil([&] { return b->RenderCount() > before; }));
  }
  auto shownAt = [&](DWORD t) {
    for (const auto& [tick, text] : b->turns)
      if (tick == start + t)
        return text;
    ADD_FAILURE() << "no render at " << t;
    return false;
  };
  // The second turn starts at 4200 and the third at 8400, so 5000 is 800 ms and 10000 is 1600 ms
  // into a turn.
  for (DWORD t : {0u, 1000u, 1800u, 5000u, 9000u, 10000u})
    EXPECT_TRUE(shownAt(t)) << t;
  for (DWORD t : {2000u, 3000u, 4000u, 7000u})
    EXPECT_FALSE(shownAt(t)) << t;
}

TEST_F(SensorButton, FaceCornersBadgeAndWarningPixels)
{
  const int w = 200;
  const int h = 80;
  auto b = Make(w, h);
  b->keyedCorner = true;
  b->UpdateDisplayAuto(true);
  m_clock.Set(500000);
  b->UpdateAuto(true);
  b->UpdateCommsStatus(true);
  // The two setters may be drawn together or one after the other, so this waits for at least one
  // render and not for an exact count.
  ASSERT_TRUE(PumpUntil([&] { return b->RenderCount() >= 1 && b->State().comms; }));
  // Another render a second later, outside the throttle, is sure to have both the link and the
  // AUTO flag in it.
  m_clock.Advance(1000);
  b->Update();
  ASSERT_TRUE(PumpUntil([&] { return b->RenderCount() >= 2; }));

  // The state colour inside the face, the transparency key in its corner.
  EXPECT_EQ(BitmapPixel(*b, w / 2, h / 2), SENSOR_COLOR_OK);
  EXPECT_EQ(BitmapPixel(*b, 0, 0), V21_TRANSPARENT_COLOR);
  // On the screen the corner shows the dialog behind the button.
  const COLORREF corner = dlgtest::ClientPixel(b->GetSafeHwnd(), 0, 0);
  EXPECT_NE(corner, V21_TRANSPARENT_COLOR);
  // The button sits at (10, 10) in the host, so (5, 5) is bare dialog background to compare with.
  EXPECT_EQ(corner, dlgtest::ClientPixel(m_host->GetSafeHwnd(), 5, 5));
  EXPECT_EQ(dlgtest::ClientPixel(b->GetSafeHwnd(), w / 2, h / 2), SENSOR_COLOR_OK);

  // The AUTO badge's yellow where the badge sits, (W - w - 7, H - h - 7).
  CBitmap badge;
  ASSERT_TRUE(badge.LoadBitmap(IDB_SENSOR_AUTO));
  BITMAP bm{};
  badge.GetBitmap(&bm);
  EXPECT_EQ(bm.bmWidth, 41);
  EXPECT_EQ(bm.bmHeight, 17);
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CBitmap* old = mem.SelectObject(&badge);
  int yellow = 0;
  for (int y = 0; y < bm.bmHeight; ++y)
    for (int x = 0; x < bm.bmWidth; ++x)
      if (mem.GetPixel(x, y) == RGB(255, 255, 0)) {
        ++yellow;
        EXPECT_EQ(BitmapPixel(*b, w - 41 - 7 + x, h - 17 - 7 + y), RGB(255, 255, 0)) << x << "," << y;
      }
  // The badge has to leave the device context before either is destroyed, since GDI does not
  // delete a bitmap that is still selected.
  mem.SelectObject(old);
  EXPECT_GT(yellow, 20);

  // A fault: the warning text's pixels in its rectangle on a red face.
  m_clock.Advance(1000);
  b->UpdateCommsStatus(false);
  // Waits for a render that showed the text; counting renders would not tell whether the fault was
  // in the drawn state.
  ASSERT_TRUE(PumpUntil([&] { return !b->turns.empty() && b->turns.back().second; }));
  int textPixels = 0;
  for (int y = 0; y < h - 2; ++y)
    for (int x = 15; x < w - 2; ++x) {
      const COLORREF c = BitmapPixel(*b, x, y);
      if (c == RGB(0, 0, 0))
        ++textPixels;
    }
  EXPECT_GT(textPixels, 30);
  // x = 8 lies left of the text rectangle, which starts at 15, so this pixel has the face colour
  // even while the text shows.
  EXPECT_EQ(BitmapPixel(*b, 8, h / 2), SENSOR_COLOR_FAULT);
}

TEST_F(SensorButton, BadgeChoiceTable)
{
  struct Case {
    bool display, on, bad, testBad;
    SensorAutoBadge badge;
  };
  // The bad badge needs all four flags. Without the display flag there is no badge at all, with
  // AUTO off it is blank, and a bad state that the caller does not test for shows as plain AUTO.
  for (const Case c : {Case{false, true, true, true, SensorAutoBadge::None},
                       Case{true, true, true, true, SensorAutoBadge::AutoBad},
                       Case{true, true, true, false, SensorAutoBadge::Auto},
                       Case{true, false, true, false, SensorAutoBadge::Blank},
                       Case{true, false, false, true, SensorAutoBadge::Blank},
                       Case{true, true, false, true, SensorAutoBadge::Auto}}) {
    SensorButtonState s;
    s.displayAuto = c.display;
    s.autoOn = c.on;
    s.autoBad = c.bad;
    EXPECT_EQ(SensorAutoBadgeFor(s, c.testBad), c.badge);
  }
  SensorButtonState s;
  EXPECT_EQ(SensorSiteIconFor(s), SensorSiteIcon::None);
  // Active without a connection gives the disconnected icon; the flags add up from check to check.
  s.siteClientActive = true;
  EXPECT_EQ(SensorSiteIconFor(s), SensorSiteIcon::Disconnected);
  s.siteClientConnected = true;
  EXPECT_EQ(SensorSiteIconFor(s), SensorSiteIcon::Connected);
}

// A request made while a render runs (which may have copied the state before the change it
// announces) is posted when the render ends, not dropped.
TEST_F(SensorButton, RequestDuringARenderIsPostedAfterIt)
{
  auto b = Make(120, 60);
  m_clock.Set(600000);
  b->duringRender = [&] {
    b->duringRender = nullptr;
    EXPECT_TRUE(b->IsRendering());
    b->Update();
  };
  b->Update();
  // Looks at attempts and not at drawings: the clock stands still, so the second attempt falls
  // into the throttle window of the first.
  ASSERT_TRUE(PumpUntil([&] { return b->asked.load() >= 2; }));
  EXPECT_FALSE(b->IsRendering());
}

TEST_F(SensorButton, WithoutADialogItemNoWindowAndSettersOnlyStore)
{
  // The dialog has no item with this id, so no window is created and there is nothing a request
  // could be posted to.
  CProbeButton b(Host(), 29999);
  EXPECT_EQ(b.GetSafeHwnd(), nullptr);
  b.UpdateCommsStatus(true);
  b.UpdateAuto(true);
  b.Update();
  Pump();
  EXPECT_EQ(b.asked.load(), 0);
  EXPECT_TRUE(b.State().comms);
  EXPECT_TRUE(b.State().autoOn);
}

TEST_F(SensorButton, ReCreateMovesTheButtonAndKeepsItsState)
{
  auto b = Make(80, 60);
  b->countOnly = true;
  b->UpdateCommsStatus(true);
  b->SetSize(true);
  Pump();
  const int asked = b->asked.load();
  const HWND first = b->GetSafeHwnd();
  const UINT other = Placeholder(100, 100, 90, 30);
  // Size flags are worked out again from the new placeholder, 30 pixels high and so small, while
  // the sensor state carries over.
  b->ReCreate(Host(), other);
  EXPECT_NE(b->GetSafeHwnd(), first);
  EXPECT_EQ(b->Rect().Width(), 90);
  EXPECT_FALSE(b->IsLarge());
  EXPECT_TRUE(b->State().comms);
  std::thread([&] { b->UpdateSimulator(true); }).join();
  Pump();
  // One more than before: the setter's request reached the new window, and the move itself asked
  // for none.
  EXPECT_EQ(b->asked.load(), asked + 1);
}

TEST_F(SensorButton, IdentifierAndMountPointAreTheMachinesAndOutliveARebuild)
{
  auto b = Make(80, 60);
  b->countOnly = true;
  EXPECT_TRUE(b->Identifier().IsEmpty());
  Pump();
  const int asked = b->asked.load();
  b->SetIdentifier(L"ImplementCrossSlope");
  b->SetMountPoint(SMP_IMPLEMENT_MIDDLE);
  b->ReCreate(Host(), Placeholder(100, 100, 90, 30));
  Pump();
  EXPECT_EQ(b->Identifier(), CString(L"ImplementCrossSlope"));
  EXPECT_EQ(b->MountPoint(), SMP_IMPLEMENT_MIDDLE);
  // They are not part of the face: setting them asks for no render.
  EXPECT_EQ(b->asked.load(), asked);
}

TEST_F(SensorButton, RazorivTextsNameTheLibrarysStrings)
{
  // Deriving from the probe lets Check() call the text id functions from inside the class.
  struct Texts : CProbeButton {
    using CProbeButton::CProbeButton;
    void Check()
    {
      EXPECT_EQ(RazorivNotReadyID(), 19583u);
      // The body's text shares the id of the general not-ready text.
      EXPECT_EQ(RazorivBodyNotReadyID(), 19583u);
      EXPECT_EQ(RazorivNotConnectedID(), 19584u);
      EXPECT_EQ(RazorivInitializingID(), 19582u);
    }
  };
  Texts t(Host(), Placeholder(0, 0, 40, 40));
  t.Check();
  CString s;
  ASSERT_TRUE(s.LoadString(19583));
  EXPECT_EQ(s, L"System not ready");
  ASSERT_TRUE(s.LoadString(19584));
  EXPECT_EQ(s, L"IMU sensor not connected");
  ASSERT_TRUE(s.LoadString(19582));
  EXPECT_EQ(s, L"System initializing");
}

TEST_F(SensorButton, NoSensorButtonKeepsItsRedFace)
{
  CNoSensorButton b(Host(), Placeholder(10, 100, 100, 60));
  EXPECT_FALSE(b.IsElevation());
  EXPECT_FALSE(b.IsSlope());
  // Read before any message is pumped, so the face is already painted when the constructor
  // returns.
  EXPECT_EQ(BitmapPixel(b, 50, 30), SENSOR_COLOR_FAULT);
  std::thread([&] {
    b.UpdateCommsStatus(true);
    b.UpdateAuto(true);
  }).join();
  Pump();
  EXPECT_EQ(BitmapPixel(b, 50, 30), SENSOR_COLOR_FAULT);
  // A reported link would turn an ordinary sensor button green; here no render runs at all, and
  // the red stays.
  EXPECT_EQ(b.RenderCount(), 0u);
}

// Sensor threads keep setting while the window's thread renders: the state copy and the flags
// are the only meeting points (run under the thread sanitizer).
TEST_F(SensorButton, SettersFromAThreadWhileRendering)
{
  auto b = Make(200, 60);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 400; ++i) {
      b->UpdateCommsStatus(i % 2 == 0);
      b->UpdateAuto(i % 3 == 0);
      b->UpdateCustomFloatValue(static_cast<UINT>(i % 5), i);
      b->SetSize(i % 7 == 0);
      b->SetIsYalbrin(i % 2 == 1);
      b->Update();
    }
    // Fixes the final state, because the last round of the loop, i = 399, leaves the link off just
    // by its odd number.
    b->UpdateCommsStatus(false);
    done.store(true);
  });
  // One message at a time, so the pump keeps pace with a worker that never stops posting.
  MSG m;
  while (!done.load()) {
    if (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
    // Advances the clock by 10 ms per round, so about one round in fifteen leaves the throttle
    // window and real drawing overlaps with the setters.
    m_clock.Advance(10);
  }
  worker.join();
  m_clock.Advance(1000);
  const unsigned before = b->RenderCount();
  b->Update();
  ASSERT_TRUE(PumpUntil([&] { return b->RenderCount() > before; }));
  // Left of the warning text's rectangle, so the pixel is red whether this render shows the text
  // or the content.
  EXPECT_EQ(BitmapPixel(*b, 8, 30), SENSOR_COLOR_FAULT);
}

} // namespace
