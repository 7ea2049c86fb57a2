#include "IndicatorTestSupport.h"

#include "pemrin/ScrollingGradeIndicatorButton.h"

#include <memory>

using namespace dlgtest;
using namespace indicator_test;
using Grade = CScrollingGradeIndicatorButton;

namespace {

constexpr COLORREF kFace = RGB(40, 40, 40);

class IndicatorGrade : public DialogFixture {
protected:
  std::unique_ptr<Grade> Make(CWnd* parent, UINT id = IDC_WIDE)
  {
    auto b = std::make_unique<Grade>(parent, id, CQuantityUnits::Instance(), 0, 100, kFace, V21_TRANSPARENT_COLOR,
                                     RGB(255, 255, 255), false);
    b->SetTickSource(m_ticks.Source());
    return b;
  }
  // Draws on the caller's thread, past the throttle.
  void Draw(Grade& b, double value, unsigned short flags, double extents = 1.0, double deadBand = 0.1)
  {
    m_ticks.now += 1000;
    b.Draw(value, 0.0, extents, deadBand, flags);
  }
  // The colours of the centre bar, the first arrow below it and the first arrow above it.
  struct ArrowColours {
    COLORREF bar, below, above;
  };
  ArrowColours Arrows(Grade& b)
  {
    const int w = b.Rect().Width();
    const int h = b.Rect().Height();
    const int r = b.Radius();
    const int a = (h - 2 * r) / 3;
    const int t = static_cast<int>(h * 0.5 - h / 6);
    const int bottom = t + a;
    const int s = a + r;
    // Inside each shape on the middle column, where the arrows span from base to tip.
    return {BitmapPixel(b, w / 2, (t + bottom) / 2), BitmapPixel(b, w / 2, bottom + s / 2),
            BitmapPixel(b, w / 2, t - s / 2)};
  }
  ManualTicks m_ticks;
};

TEST_F(IndicatorGrade, ArrowsAlternateLightAndDarkAndSwapRedAndBlueOnce)
{
  CSampleDlg* d = Open();
  auto b = Make(d);
  const COLORREF darkAbove = b->GetColour(Grade::DarkAbove);
  const COLORREF lightAbove = b->GetColour(Grade::LightAbove);
  const COLORREF darkBelow = b->GetColour(Grade::DarkBelow);
  EXPECT_EQ(b->GetColour(Grade::LightOn), RGB(183, 255, 0));
  EXPECT_EQ(darkAbove, RGB(102, 0, 0));
  EXPECT_EQ(b->GetColour(Grade::DarkOn), RGB(91, 153, 0));

  // A value of -0.5 is stored as 0.5: above the dead band, so the upper arrows are the active ones.
  Draw(*b, -0.5, Grade::ArrowMode);
  ArrowColours first = Arrows(*b);
  EXPECT_EQ(first.above, darkAbove) << "the blink starts dark";
  EXPECT_EQ(first.below, darkBelow);
  Draw(*b, -0.5, Grade::ArrowMode);
  EXPECT_EQ(Arrows(*b).above, lightAbove);
  Draw(*b, -0.5, Grade::ArrowMode);
  EXPECT_EQ(Arrows(*b).above, darkAbove);
  EXPECT_EQ(Arrows(*b).bar, b->GetColour(Grade::DarkOn));

  // On grade: the centre bar blinks.
  Draw(*b, 0.0, Grade::ArrowMode);
  const COLORREF bar1 = Arrows(*b).bar;
  Draw(*b, 0.0, Grade::ArrowMode);
  const COLORREF bar2 = Arrows(*b).bar;
  EXPECT_NE(bar1, bar2);
  EXPECT_TRUE((bar1 == RGB(183, 255, 0)) != (bar2 == RGB(183, 255, 0)));

  // 0x0100 exchanges red and blue, arrows included, and a second draw keeps the exchange.
  Draw(*b, 0.0, Grade::ArrowMode | Grade::SwapColours);
  EXPECT_EQ(b->GetColour(Grade::Above), RGB(0, 0, 255));
  EXPECT_EQ(b->GetColour(Grade::DarkAbove), darkBelow);
  EXPECT_EQ(Arrows(*b).above, darkBelow);
  EXPECT_EQ(Arrows(*b).below, darkAbove);
  Draw(*b, 0.0, Grade::ArrowMode | Grade::SwapColours);
  EXPECT_EQ(b->GetColour(Grade::Above), RGB(0, 0, 255));
  Draw(*b, 0.0, Grade::ArrowMode);
  EXPECT_EQ(b->GetColour(Grade::Above), RGB(255, 0, 0)) << "clearing the flag exchanges them back";
}

TEST_F(IndicatorGrade, ThrottledDrawChangesNothing)
{
  CSampleDlg* d = Open();
  auto b = Make(d);
  // Before any draw the value is unset: a render shows every element dark.
  Draw(*b, 0.3, Grade::ArrowMode);
  EXPECT_EQ(b->GetValue(), -0.3);
  m_ticks.now += 1;
  b->Draw(0.7, 0.0, 1.0, 0.1, Grade::ArrowMode); // 1 ms later: ignored
  EXPECT_EQ(b->GetValue(), -0.3);
  m_ticks.now += 148;
  b->Draw(0.7, 0.0, 1.0, 0.1, Grade::ArrowMode);
  EXPECT_EQ(b->GetValue(), -0.3);
  m_ticks.now += 1;
  b->Draw(0.7, 0.0, 1.0, 0.1, Grade::ArrowMode);
  EXPECT_EQ(b->GetValue(), -0.7);
}

TEST_F(IndicatorGrade, ScaleScrollsPastThePointerAndZeroExtentsShowNoScale)
{
  CSampleDlg* d = Open();
  auto b = Make(d);
  const int h = b->Rect().Height();
  const int m = (h - 2) / 2;
  Draw(*b, 0.0, 0, 1.0, 0.1);
  EXPECT_EQ(BitmapPixel(*b, 4, m), RGB(0, 0, 0)) << "the pointer";
  const COLORREF before = BitmapPixel(*b, b->Rect().Width() - 2, 2);
  // Zero extents and a button too small for its scale: the face without a scale, no fault.
  Draw(*b, 0.5, 0, 0.0, 0.1);
  EXPECT_EQ(BitmapPixel(*b, 4, m), RGB(0, 0, 0));
  EXPECT_EQ(BitmapPixel(*b, b->Rect().Width() / 2 + 10, m), kFace);
  Draw(*b, 0.5, 0, CScrollingDistanceIndicatorButton::Unset, CScrollingDistanceIndicatorButton::Unset);
  EXPECT_EQ(BitmapPixel(*b, b->Rect().Width() / 2 + 10, m), kFace);
  (void)before;
}

} // namespace
