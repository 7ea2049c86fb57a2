// The time-line graph buttons on a dialog of the headless screen: their scale, the history of a
// data set, the picture (checked by pixels of the face and of the screen), the drawing thread and
// the history buttons' throttled samples.
#include "tessam/controls/TimeLineGraphButton.h"

#include "pemrin/tests/DialogTestSupport.h"
#include "tessam/GeoPoint.h"
#include "tessam/tests/data/TessamTestIds.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/GeoTypes.h"

#include <atomic>
#include <memory>
#include <optional>

namespace {

using dlgtest::Pump;

constexpr COLORREF kFace = RGB(0, 64, 0);
constexpr COLORREF kBackground = RGB(0, 0, 0);
constexpr COLORREF kBorder = RGB(90, 90, 90);
constexpr COLORREF kPen = RGB(255, 0, 0);
// The example's geometry: 1000 ms samples over 60000 ms on 122 pixels; 600 units on 62 pixels.
constexpr std::uint32_t kInterval = 1000;
constexpr std::uint32_t kSpan = 60000;
constexpr std::int32_t kRange = 600;
constexpr int kWidth = 122;
constexpr int kHeight = 62;

// A pixel of the button's face bitmap.
COLORREF FacePixel(CTimeLineGraphButton& button, int x, int y)
{
  button.LockBitmap();
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, button.Bitmap()->m_hObject);
  const COLORREF c = ::GetPixel(dc, x, y);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  button.UnlockBitmap();
  return c;
}

// Whether a pixel of the colour lies within one pixel of (x, y) of the face.
bool FaceHas(CTimeLineGraphButton& button, int x, int y, COLORREF colour)
{
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (FacePixel(button, x + dx, y + dy) == colour)
        return true;
  return false;
}

// The same on the composed screen, within two pixels (the face is stretched over the client).
bool ScreenHas(HWND hwnd, int x, int y, COLORREF colour)
{
  platform::gui::ComposeScreen();
  HDC screen = ::GetDC(nullptr);
  bool found = false;
  for (int dy = -2; dy <= 2 && !found; ++dy)
    for (int dx = -2; dx <= 2 && !found; ++dx) {
      const POINT p = dlgtest::Screen(hwnd, x + dx, y + dy);
      found = ::GetPixel(screen, p.x, p.y) == colour;
    }
  ::ReleaseDC(nullptr, screen);
  return found;
}

// A tick count the test moves by hand.
struct ManualClock {
  DWORD now = 100000;
  std::function<DWORD()> Source()
  {
    return [this] { return now; };
  }
};

class GraphButton : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    m_units.emplace();
    CQuantityUnits& u = *CQuantityUnits::Instance();
    u.SetVerticalDistance(vdist_Meters);
    u.SetDistancePrecision(prec_2dp);
    u.SetVolume(volume_CubicMeters);
    m_dialog = Open(IDD_GRAPHS);
    // The placeholder in pixels, so that the scale is the example's.
    m_dialog->GetDlgItem(IDC_GRAPH)->MoveWindow(10, 10, kWidth, kHeight);
  }
  void TearDown() override
  {
    // The dialog (and with it the button's window) goes first, so that a failed test's screenshot
    // shows the graph.
    DialogFixture::TearDown();
    m_button.reset();
    m_units.reset();
  }

  template <class Button> Button& Make()
  {
    auto button = std::make_unique<Button>(m_dialog, IDC_GRAPH, CQuantityUnits::Instance(), kInterval, kSpan, kRange,
                                           kFace, kBackground, kBorder);
    Button& b = *button;
    m_button = std::move(button);
    return b;
  }
  template <class Button> Button& MakeHistory(CGeoSurfaceIterator* surface = nullptr)
  {
    std::unique_ptr<Button> button;
    if constexpr (std::is_same_v<Button, CCutFillHistoryButton>)
      button = std::make_unique<Button>(CQuantityUnits::Instance(), surface, m_dialog, IDC_GRAPH, kInterval, kSpan,
                                        kRange, kFace, kBackground, kBorder);
    else
      button = std::make_unique<Button>(CQuantityUnits::Instance(), m_dialog, IDC_GRAPH, kInterval, kSpan, kRange,
                                        kFace, kBackground, kBorder);
    Button& b = *button;
    m_button = std::move(button);
    return b;
  }

  dlgtest::CSampleDlg* m_dialog = nullptr;
  std::unique_ptr<CTimeLineGraphButton> m_button;

private:
  std::optional<dlgtest::KeptUnits> m_units;
};

// Nine old samples of 100 and a newest one of 200 in the set "A" (width-1 pen).
void NewestDiffers(CTimeLineGraphButton& b)
{
  b.AddNamedDataSet(L"A", 0, PS_SOLID, 1, kPen);
  for (int i = 0; i < 9; ++i)
    b.UpdateDataSet(L"A", 100);
  b.UpdateDataSet(L"A", 200);
}

} // namespace

TEST_F(GraphButton, ScaleOfTheButtonSize)
{
  CTimeLineGraphButton& b = Make<CTimeLineGraphButton>();
  EXPECT_EQ(b.MillisecondsPerPixel(), 500.0);
  EXPECT_EQ(b.VisibleCount(), 60u);
  EXPECT_EQ(b.Capacity(), 72u);
  EXPECT_EQ(b.UnitsPerPixel(), 10.0);
  EXPECT_EQ(b.Pixels2Milliseconds(7), 3500u);
  EXPECT_EQ(b.Milliseconds2Pixels(3999), 7);
  EXPECT_EQ(b.Pixels2YValue(-3), -30);
  EXPECT_EQ(b.YValue2Pixels(-39), -3);
  EXPECT_EQ(::GetWindowTextLengthW(b.m_hWnd), 4);

  b.AddNamedDataSet(L"A", 0, PS_SOLID, 1, kPen);
  b.UpdateDataSet(L"A", 5);
  b.UpdateTimeSpan(30000);
  EXPECT_EQ(b.MillisecondsPerPixel(), 250.0);
  EXPECT_EQ(b.VisibleCount(), 30u);
  EXPECT_EQ(b.Capacity(), 36u);
  EXPECT_EQ(b.SampleCount(L"A"), 0);
}

TEST_F(GraphButton, FullHistoryKeepsTheNewestVisibleSamples)
{
  CTimeLineGraphButton& b = Make<CTimeLineGraphButton>();
  b.AddNamedDataSet(L"A", 1000, PS_SOLID, 1, kPen);
  for (int v = 1; v <= 72; ++v)
    b.UpdateDataSet(L"A", 1000 + v);
  EXPECT_EQ(b.SampleCount(L"A"), 72);
  b.UpdateDataSet(L"A", 1073);
  EXPECT_EQ(b.SampleCount(L"A"), 60);
  EXPECT_EQ(b.GetYAxisValue(L"A", 0), 1073);
  EXPECT_EQ(b.GetYAxisValue(L"A", 999), 1073);
  EXPECT_EQ(b.GetYAxisValue(L"A", 1000), 1072);
  EXPECT_EQ(b.GetYAxisValue(L"A", 59000), 1014);
  EXPECT_EQ(b.GetYAxisValue(L"A", 60000), CTimeLineGraphButton::kNoValue);
  EXPECT_EQ(b.GetYAxisValue(L"none", 0), CTimeLineGraphButton::kNoValue);
  b.UpdateDataSet(L"none", 3); // no such set: nothing

  b.Reset();
  EXPECT_EQ(b.SampleCount(L"A"), 0);
  EXPECT_EQ(b.GetYAxisValue(L"A", 0), CTimeLineGraphButton::kNoValue);
  b.UpdateDataSet(L"A", 999);
  EXPECT_EQ(b.GetYAxisValue(L"A", 0), 999);
}

TEST_F(GraphButton, NewestSampleAtTheLeftAndDrawingStopsAtAMissingSample)
{
  CTimeLineGraphButton& b = Make<CTimeLineGraphButton>();
  NewestDiffers(b);
  b.Draw(0, 0);
  // y = 30 - value / 10; x = age / 500.
  EXPECT_TRUE(FaceHas(b, 0, 10, kPen)) << "the newest sample at the left edge";
  EXPECT_EQ(FacePixel(b, 10, 20), kPen);
  EXPECT_EQ(FacePixel(b, 16, 20), kPen);
  EXPECT_FALSE(FaceHas(b, 30, 20, kPen)) << "nothing past the oldest sample";
  EXPECT_FALSE(FaceHas(b, 110, 20, kPen));
  EXPECT_EQ(FacePixel(b, 60, 45), kFace);
  EXPECT_EQ(FacePixel(b, 0, 40), _complementarycolor(kFace)) << "the frame";
  Pump();
  EXPECT_TRUE(ScreenHas(b.m_hWnd, 10, 20, kPen)) << "the face is shown";
  EXPECT_FALSE(ScreenHas(b.m_hWnd, 60, 20, kPen));

  // The centre value moves the curve: centre 100 puts the old samples at mid-height.
  b.Draw(100, 0);
  EXPECT_EQ(FacePixel(b, 10, 30), kPen);
  EXPECT_NE(FacePixel(b, 10, 20), kPen);
}

TEST_F(GraphButton, VolumeRateGraphDrawsTheNewestAtTheRight)
{
  CTimeVolRateGraphButton& b = Make<CTimeVolRateGraphButton>();
  NewestDiffers(b);
  b.Draw(0, 0);
  // x = 120 - age / 500: the newest at 120 (past the face), the oldest at 102.
  EXPECT_EQ(FacePixel(b, 110, 20), kPen);
  EXPECT_EQ(FacePixel(b, 104, 20), kPen);
  EXPECT_TRUE(FaceHas(b, 119, 15, kPen)) << "the rise toward the newest sample";
  EXPECT_FALSE(FaceHas(b, 90, 20, kPen));
  EXPECT_FALSE(FaceHas(b, 10, 20, kPen));
  EXPECT_EQ(b.GetRateValue(L"A", 0), 200);
  EXPECT_EQ(b.CubesPerHour2Pixels(50), 5);
}

TEST_F(GraphButton, DistanceGraphDrawsAScaleOfVerticalDistances)
{
  CTimeDistGraphButton& b = Make<CTimeDistGraphButton>();
  b.Draw(0, 0);
  EXPECT_EQ(b.CentreMillimetres(), 0);
  // 10 mm per pixel over 60 pixels: 0.6 m from -0.3 to 0.3 in steps of 0.1 m.
  const COLORREF white = RGB(255, 255, 255);
  for (int y : {0, 10, 20, 30, 40, 50}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(FacePixel(b, 5, y), white);
  }
  EXPECT_NE(FacePixel(b, 5, 25), white);
  EXPECT_NE(FacePixel(b, 12, 30), white) << "ticks are 10 pixels long";
  // The label of the tick at mid-height ("0.00m") stands right of it.
  int label = 0;
  for (int y = 24; y <= 36; ++y)
    for (int x = 13; x < 60; ++x)
      label += FacePixel(b, x, y) != kFace;
  EXPECT_GT(label, 10);
}

TEST_F(GraphButton, DrawingThreadRendersOnAPulse)
{
  CTimeLineGraphButton& b = Make<CTimeLineGraphButton>();
  NewestDiffers(b);
  HANDLE rendered = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
  b.SetRenderedEvent(rendered);
  // A pulse reaches the thread only while it waits: pulse until a picture comes.
  bool drawn = false;
  for (int attempt = 0; attempt < 200 && !drawn; ++attempt) {
    b.Draw(100, CTimeLineGraphButton::kDrawOnThread);
    drawn = ::WaitForSingleObject(rendered, 50) == WAIT_OBJECT_0;
  }
  ASSERT_TRUE(drawn);
  // The thread drew with the centre value given: the old samples at mid-height.
  EXPECT_EQ(FacePixel(b, 10, 30), kPen);
  EXPECT_EQ(b.CentreValue(), 100);
  b.SetRenderedEvent(nullptr);
  ::CloseHandle(rendered);
}

TEST_F(GraphButton, DestroyingAButtonEndsItsThread)
{
  CTimeLineGraphButton& b = Make<CTimeDistGraphButton>();
  NewestDiffers(b);
  HANDLE thread = nullptr;
  ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), b.DrawingThread(), ::GetCurrentProcess(), &thread, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
  EXPECT_EQ(::WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
  // Pulses keep the thread drawing while the button goes.
  for (int i = 0; i < 50; ++i)
    b.Draw(i, CTimeLineGraphButton::kDrawOnThread);
  m_button.reset();
  EXPECT_EQ(::WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
  ::CloseHandle(thread);
}

namespace {

// Holds the drawing thread at its first sample read of a rendering, inside the curves and so
// under the graph's lock, until the test lets it go.
struct SampleGate {
  SampleGate()
      : reading(::CreateEvent(nullptr, TRUE, FALSE, nullptr)),
        go(::CreateEvent(nullptr, TRUE, FALSE, nullptr))
  {
  }
  ~SampleGate()
  {
    ::CloseHandle(reading);
    ::CloseHandle(go);
  }
  void Pass()
  {
    if (armed.exchange(false)) {
      ::SetEvent(reading);
      ::WaitForSingleObject(go, INFINITE);
    }
  }
  std::atomic<bool> armed{true};
  HANDLE reading;
  HANDLE go;
};

class GatedRateGraph : public CTimeVolRateGraphButton {
public:
  using CTimeVolRateGraphButton::CTimeVolRateGraphButton;
  ~GatedRateGraph() override
  {
    ::SetEvent(gate.go);
    StopDrawingThread();
  }
  std::int32_t GetRateValue(const wchar_t* name, std::uint32_t age) override
  {
    gate.Pass();
    return CTimeVolRateGraphButton::GetRateValue(name, age);
  }
  SampleGate gate;
};

class GatedDistGraph : public CTimeDistGraphButton {
public:
  using CTimeDistGraphButton::CTimeDistGraphButton;
  ~GatedDistGraph() override
  {
    ::SetEvent(gate.go);
    StopDrawingThread();
  }
  std::int32_t GetDistValue(const wchar_t* name, std::uint32_t age) override
  {
    gate.Pass();
    return CTimeDistGraphButton::GetDistValue(name, age);
  }
  SampleGate gate;
};

} // namespace

// The window thread changes the time span (the site task page's range) while the drawing thread
// renders: the change waits for the curves, and the scale drawn after them must read the graph's
// scale under the same lock (the thread sanitizer build reports the race otherwise).
template <class Graph> void ChangeSpanWhileTheThreadDraws(Graph& b)
{
  NewestDiffers(b);
  HANDLE rendered = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
  b.SetRenderedEvent(rendered);
  bool reading = false;
  for (int attempt = 0; attempt < 200 && !reading; ++attempt) {
    b.Draw(0, CTimeLineGraphButton::kDrawOnThread);
    reading = ::WaitForSingleObject(b.gate.reading, 50) == WAIT_OBJECT_0;
  }
  ASSERT_TRUE(reading);
  ::SetEvent(b.gate.go);
  b.UpdateTimeSpan(2 * kSpan);
  EXPECT_EQ(::WaitForSingleObject(rendered, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(b.MillisecondsPerPixel(), 1000.0);
  b.SetRenderedEvent(nullptr);
  ::CloseHandle(rendered);
}

TEST_F(GraphButton, RateGraphSpanChangesWhileItsThreadDraws)
{
  ChangeSpanWhileTheThreadDraws(Make<GatedRateGraph>());
}

TEST_F(GraphButton, DistanceGraphSpanChangesWhileItsThreadDraws)
{
  ChangeSpanWhileTheThreadDraws(Make<GatedDistGraph>());
}

TEST_F(GraphButton, CutFillHistoryTakesOneSamplePerOneAndAHalfIntervals)
{
  CCutFillHistoryButton& b = MakeHistory<CCutFillHistoryButton>();
  ManualClock clock;
  b.SetTickSource(clock.Source());
  b.Draw(250, 0); // centre 0.25 m

  b.UpdateCutFill(0.5, 0.1);
  EXPECT_EQ(b.SampleCount(L"Default"), 0) << "too soon after construction";
  clock.now += 1500;
  b.UpdateCutFill(0.5, 0.1);
  clock.now += 1499;
  b.UpdateCutFill(9.0, 9.0); // within 1.5 intervals of the last: ignored
  EXPECT_EQ(b.SampleCount(L"Default"), 1);
  EXPECT_EQ(b.GetDistValue(L"Default", 0), 250);
  EXPECT_EQ(b.GetDistValue(L"SorvikData", 0), -150);

  clock.now += 1;
  b.UpdateCutFill(-0.0125, GEO_UNSET);
  EXPECT_EQ(b.GetDistValue(L"Default", 0), -262);
  EXPECT_EQ(b.SampleCount(L"SorvikData"), 0) << "an unset second value empties its history";

  // Filled to its capacity of 72, a history keeps its newest visible count (60) before the next.
  for (int i = 0; i < 70; ++i) {
    clock.now += 1500;
    b.UpdateCutFill(0.25 + 0.25 * i, 0.0); // 250 i mm from the centre
  }
  ASSERT_EQ(b.SampleCount(L"Default"), 72);
  EXPECT_EQ(b.GetDistValue(L"Default", 0), 17250);
  clock.now += 1500;
  b.UpdateCutFill(0.25, 0.0);
  EXPECT_EQ(b.SampleCount(L"Default"), 61);
  EXPECT_EQ(b.GetDistValue(L"Default", 0), 0);
  EXPECT_EQ(b.GetDistValue(L"Default", 1000), 17250);
  EXPECT_EQ(b.GetDistValue(L"Default", 60000), 2500);
  EXPECT_EQ(b.GetDistValue(L"Default", 61000), CTimeLineGraphButton::kNoValue);
}

TEST_F(GraphButton, ElevationHistoryFromItsPositionSource)
{
  CElevationHistoryButton& b = MakeHistory<CElevationHistoryButton>();
  ManualClock clock;
  b.SetTickSource(clock.Source());
  clock.now += 1500;
  b.OnPositionUpdate(0, 0);
  EXPECT_EQ(b.SampleCount(L"Default"), 0) << "no position source: no sample";

  CGeoPoint position(10, 20, GEO_UNSET);
  b.SetPositionSource([&] { return position; });
  clock.now += 1500;
  b.OnPositionUpdate(0, 0);
  EXPECT_EQ(b.SampleCount(L"Default"), 0) << "a position without elevation";
  position.SetGrid(10, 20, 12.3456);
  clock.now += 1500;
  b.OnPositionUpdate(0, 0);
  EXPECT_EQ(b.GetDistValue(L"Default", 0), 12345);
  b.OnPositionUpdate(0, 0); // too soon
  EXPECT_EQ(b.SampleCount(L"Default"), 1);

  EXPECT_EQ(b.OnCommsClosed(0, 0), 0);
  EXPECT_EQ(b.SampleCount(L"Default"), 0);
}
