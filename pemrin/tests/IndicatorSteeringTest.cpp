#include "IndicatorTestSupport.h"

#include "pemrin/ScrollingSteeringIndicatorButton.h"

#include <memory>

using namespace dlgtest;
using namespace indicator_test;
using Steering = CScrollingSteeringIndicatorButton;

namespace {

constexpr COLORREF kFace = RGB(40, 40, 40);
constexpr COLORREF kOff = RGB(255, 0, 0);
constexpr COLORREF kOn = RGB(153, 255, 0);
constexpr COLORREF kNear = RGB(255, 255, 0);

class IndicatorSteering : public DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    CSampleDlg* d = Open(IDD_INDICATORS);
    m_b = std::make_unique<Steering>(d, IDC_LONG_INDICATOR, CQuantityUnits::Instance(), 0, 100, kFace,
                                     V21_TRANSPARENT_COLOR, RGB(255, 255, 255));
    m_b->SetTickSource(m_ticks.Source());
  }
  void TearDown() override
  {
    m_b.reset();
    DialogFixture::TearDown();
  }
  // One metre shown over the button's width.
  void Draw(double value, double deadBand, double deadBand2, double offset = 0.0)
  {
    m_ticks.now += 1000;
    m_b->Draw(value, offset, 1.0, deadBand, deadBand2, 0);
  }
  int W() { return m_b->Rect().Width(); }
  // A row below the minor ticks, above the labels and the pointer.
  int Row() { return m_b->Rect().Height() / 3 - 3; }
  COLORREF At(int x) { return BitmapPixel(*m_b, x, Row()); }
  // The run of colour c on the zone row around column x.
  std::pair<int, int> Run(int x, COLORREF c) { return RunAround(*m_b, x, Row(), c); }

  std::unique_ptr<Steering> m_b;
  ManualTicks m_ticks;
};

TEST_F(IndicatorSteering, ZonesCentreUnderThePointerAndClampToTheButton)
{
  const int m = (W() - 2) / 2;
  const double perMetre = W() - 2; // one metre over the button
  // 0.1 m on target (15 columns each side), 0.3 m near target (45 each side); the columns probed
  // stay clear of the major ticks every 0.1 m.
  Draw(0.0, 0.1, 0.3);
  for (int side : {-1, 1}) {
    EXPECT_EQ(At(m + side * 5), kOn) << side;
    EXPECT_EQ(At(m + side * 25), kNear) << side;
    EXPECT_EQ(At(m + side * 55), kOff) << side;
  }

  // A near-target zone wider than the button fills it from column 0 to w - 2.
  Draw(0.0, 0.1, 5.0);
  EXPECT_EQ(At(2), kNear);
  EXPECT_EQ(At(W() - 5), kNear);
  // Narrower than the dead band it hides under the on-target zone.
  Draw(0.0, 0.2, 0.1);
  EXPECT_EQ(At(m + 25), kOn);
  EXPECT_EQ(At(m + 35), kOff);

  // A value of 0.25 m moves the zones a quarter of the button away from the pointer.
  Draw(0.25, 0.1, 0.3);
  const int centre = m - static_cast<int>(0.25 * perMetre);
  EXPECT_EQ(At(centre + 5), kOn);
  EXPECT_EQ(At(centre - 5), kOn);
  EXPECT_EQ(At(centre + 25), kNear);
  EXPECT_EQ(At(m + 5), kOff) << "the pointer is off target now";
}

TEST_F(IndicatorSteering, UnsetValueShowsTheFaceAndTheScaleWithoutZones)
{
  m_ticks.now += 1000;
  m_b->Draw(CScrollingDistanceIndicatorButton::Unset, 0.0, 1.0, 0.1, 0.3, 0);
  EXPECT_EQ(At((W() - 2) / 2 + 30), kFace);
  EXPECT_EQ(At(5), kFace);
  // The scale's ticks stand along the top edge.
  int white = 0;
  for (int x = 0; x < W() - 2; ++x)
    white += BitmapPixel(*m_b, x, 2) == RGB(255, 255, 255);
  EXPECT_GT(white, 10);
  // Zero extents: no scale to place the value on, no fault.
  Draw(0.3, 0.1, 0.3);
  m_ticks.now += 1000;
  m_b->Draw(0.3, 0.0, 0.0, 0.1, 0.3, 0);
  EXPECT_EQ(At(5), kFace);
  EXPECT_EQ(m_b->GetFlags(), 0.0) << "Draw leaves the stored flags";
  m_b->SetDeadBand2(0.7);
  EXPECT_EQ(m_b->GetDeadBand2(), 0.7);
}

} // namespace
